#pragma once
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TGPResource;
class TStream;

// One way to open a data entry. Everything the game draws or configures from its data (class
// descriptions, class records, weapon classes, pictures) is an entry of an archive section or,
// when no archive is open (a level loaded from a plain level file), a file of the same name in
// a folder. Every loader reads through the stream this gives, so the archive and the folder
// share one path and one error policy:
//
// - a missing section, entry or file gives no stream; the first time for a name it is reported
//   through the trace (TEZBROLIN_TRACE), so "why is this picture missing" has an answer;
// - reading from the stream may raise (damaged data); ReadEntry catches that, reports it once the
//   same way and gives nothing; the caller then applies its own fallback (no class, draw nothing,
//   the defaults), and a name that failed is marked by the caller so it is not looked for again.

class TEntryStream {
 public:
  TEntryStream();                           // no entry
  explicit TEntryStream(TStream& archive);  // the archive, positioned at the entry
  explicit TEntryStream(std::unique_ptr<TStream> file);
  TEntryStream(TEntryStream&&) noexcept;
  TEntryStream& operator=(TEntryStream&&) noexcept;
  ~TEntryStream();

  explicit operator bool() const { return stream_ != nullptr; }
  // Positioned at the entry's first byte.
  TStream& operator*() const { return *stream_; }

 private:
  TStream* stream_ = nullptr;
  std::unique_ptr<TStream> file_;  // the folder file, when there is no archive
};

// The resource folder beside the program (with a trailing "/"), where entries are looked for
// when no archive is open.
std::string ResourceFolder();

// With an archive: its section's entry. Without one: the file "<entry><extension>" in `folder`
// (the resource folder when empty), found ignoring case. Never throws.
TEntryStream OpenEntry(TGPResource* archive, std::string_view section, std::string_view entry,
                       std::string_view extension, std::string_view folder = {});

// Traces, once per section and entry, why the entry gives nothing.
void ReportEntryFailure(std::string_view section, std::string_view entry, std::string_view why);

// Opens the entry and reads it with `read` (a callable taking TStream&); nullopt when the entry
// is missing or reading it raises, reported once as above.
template <typename Read>
auto ReadEntry(TGPResource* archive, std::string_view section, std::string_view entry,
               std::string_view extension, Read&& read, std::string_view folder = {})
    -> std::optional<decltype(read(std::declval<TStream&>()))> {
  TEntryStream stream = OpenEntry(archive, section, entry, extension, folder);
  if (!stream) return std::nullopt;
  try {
    return read(*stream);
  } catch (const std::exception& e) {
    ReportEntryFailure(section, entry, e.what());
    return std::nullopt;
  }
}
