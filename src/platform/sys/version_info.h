#pragma once
#include <cstdint>
#include <string>

// The version strings of a program file. Ours come from the build instead of a resource block.
struct TVSFillFileInfo {
  uint16_t Version[4] = {};  // major, minor, patch, build
  std::string CompanyName;
  std::string FileDescription;
  std::string FileVersion;
  std::string InternalName;
  std::string LegalCopyright;
  std::string ProductDescription;
  std::string ProductName;
  std::string ProductVersion;
  std::string Comments;
  std::string LegalTrademark;
};

namespace platform {

// Fills the record with this program's version strings; always true, the build carries them.
bool FillProgramFileInfo(TVSFillFileInfo& info);

// File name of the main resource archive, as the build names it.
const char* MainArchiveName();

}  // namespace platform
