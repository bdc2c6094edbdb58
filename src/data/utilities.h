#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/geometry.h"

// Helpers the engine and the main form share: the 256-step circle, random fractions,
// rectangles, key names, command-line options, files, and the program's version strings.

// ---- Angles: 256 steps a turn, 0 along +x, 64 straight down (screen y grows downwards). ----

// Table functions: the step is taken modulo 256.
double Cos256(int32_t step);
double Sin256(int32_t step);
// Computed in floating point; the step may be fractional.
double AngleCos(double step);
double AngleSin(double step);
// Direction of (dx, dy) in steps, 0..256 (a vector along +x gives 256, not 0).
int32_t DirectionOf(double dy, double dx);
// Offset of a point turned by `step` (integer form, table functions). Throws
// std::out_of_range when the result leaves the 32-bit range.
TPoint OffsetByAngle(int32_t x0, int32_t y0, int32_t rx, int32_t ry, int32_t dx, int32_t dy, int32_t step);
TPoint OffsetByAngleF(double x0, double y0, double rx, double ry, double dx, double dy, double step);

// r drawn from 0 .. range - 1; r / divisor in the lower half of the range, else -(r / divisor).
double RandomSigned(int32_t range, double divisor);
bool RectInside(const TRect& inner, const TRect& outer);

// ---- Keys (Windows virtual-key codes, as the stored key tables hold them) ----

std::string KeyName(int32_t code);
// -1 for names that have no way back (see the table in the .cpp).
int16_t KeyCode(std::string_view name);

// ---- Command line ----

// The program's arguments without the program name; main sets them from argv.
void SetCommandLineArguments(std::vector<std::string> arguments);
void SetCommandLineArguments(int argc, const char* const* argv);
const std::vector<std::string>& CommandLineArguments();

struct TOptionMatch {
  bool Found = false;
  std::string Argument;  // the matching argument as written
  std::string Value;     // the argument after it, empty when there is none
};
// The first argument whose upper-case text contains the upper-case name; the value is the
// next argument in upper case.
TOptionMatch FindOption(std::string_view name);
// As FindOption, but the containment test is case-sensitive and the value is kept as written.
std::string FindOptionExact(std::string_view name);

// ---- Files ----

// Makes the folder the current directory (throws std::runtime_error when it does not exist)
// and lists the regular files matching the mask ("*.ig"; case-insensitive, as the data names
// files the Windows way) in directory order. With large_size > 0, files larger than it are
// put at the front.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask, int64_t large_size);
// Deletes, in the folder and all its subfolders, every file whose upper-case extension (".TMP")
// equals `extension`, or every file when it is "*.*". Errors stop that folder's walk silently;
// symbolic links are removed themselves, never followed.
void DeleteFiles(const std::string& folder, std::string_view extension);
// File name without folder and without everything from its first ".".
std::string BareName(std::string_view path);
// The text after the first `key`, up to the first ",", else ")", else ";" after it.
std::string ParamValue(std::string_view key, std::string_view text);

// Version strings of a file.
struct TVSFillFileInfo {
  int32_t Major = 0, Minor = 0, Release = 0, Build = 0;
  std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, ProductDescription,
      ProductName, ProductVersion, Comments, LegalTrademark;
};
// Only the program itself carries version strings (those of the build); false for every
// other file.
bool FillFileInfo(const std::string& file_name, TVSFillFileInfo& info);

// ---- Enciphered strings ----

// The program keeps a few strings (archive names, an option name) enciphered so they do not
// show in the binary as plain text. The cipher text is printable hexadecimal.
std::string EncipherString(std::string_view plain);
// Throws std::invalid_argument on text that EncipherString cannot have produced.
std::string DecipherString(std::string_view cipher);
