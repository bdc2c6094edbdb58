#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/bitmap_codec.h"
#include "data/streams.h"
#include "platform/sys/paths.h"
#include "platform/sys/text.h"

// The resource archive: one file holding a 16-byte header, a directory of named sections and
// the entries' bytes. The archive maps names to file offsets; readers locate an entry and
// then read its bytes straight from the archive stream with whatever reader the content needs.

// Stream errors of the readers built on the archive.
class EFLReadHeder : public EReadError {  // a layout stream whose header does not match
 public:
  using EReadError::EReadError;
};
class EFLReadTextures : public EReadError {  // a level stream whose game record names no picture set
 public:
  using EReadError::EReadError;
};
class EFLInterfacesCreat : public EReadError {  // the layout reader called without a kernel
 public:
  using EReadError::EReadError;
};

// 16-bit rotate-left-5 and XOR checksum.
uint16_t GPChecksum(const void* bytes, size_t length);
// Bucket of a name: the checksum of its exact bytes, low 8 bits.
uint8_t GPHashIndex(std::string_view name);
// Names in the data compare ignoring ASCII case (directory lookups, property and member names).
using platform::SameTextAscii;

// Long string: 4-byte signed length, then that many bytes. A length past the end of the stream
// throws EReadError before anything is allocated; a negative length reads as empty.
std::string ReadLongString(TStream& stream);
void WriteLongString(TStream& stream, std::string_view text);
// A 4-byte count, then that many long strings, appended to the list.
void ReadStringList(TStream& stream, std::vector<std::string>& list);
class TGPResource;
// Reads each entry of `section` with `read`, the stream positioned at the entry. The first that
// raises is described as "section "S", <kind> "E": why" (`kind`: "entry", "class"); empty when
// every one reads or the section is missing. Readers check an archive once this way when it is
// opened, so that a damaged file is told at once, by name, rather than failing in play.
std::string FindDamagedEntry(TGPResource& archive, std::string_view section, std::string_view kind,
                             const std::function<void(TStream&)>& read);
// The first text entry of the "Strings" section (the picture set "PixSetGP" aside) that cannot
// be read, described as above.
std::string FindDamagedString(TGPResource& archive);
// A 4-byte length and that many bytes, split into lines at CR LF, LF or CR; replaces the list.
void ReadTextList(TStream& stream, std::vector<std::string>& list);
using platform::SplitLines;
// Folder and file names join with "/" (the system's one joining rule).
using platform::JoinPath;

class TGPHashCollection;

// A file stream that also carries the format version of the level or layout stream read through it.
class TMissionStream : public TStream {
 public:
  int32_t Version = 0;

  TMissionStream() = default;
  explicit TMissionStream(std::unique_ptr<TStream> source) : source_(std::move(source)) {}
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Size() const override { return source_ ? source_->Size() : 0; }

 protected:
  std::unique_ptr<TStream> source_;
};

class TGPHashCollectionItem {
 public:
  explicit TGPHashCollectionItem(TGPHashCollection* collection) : collection_(collection) {}
  ~TGPHashCollectionItem();
  TGPHashCollectionItem(const TGPHashCollectionItem&) = delete;
  TGPHashCollectionItem& operator=(const TGPHashCollectionItem&) = delete;

  const std::string& Name() const { return name_; }
  // Re-links the item at the head of the chain of the new name's bucket.
  void SetName(std::string name);
  int32_t Bucket() const { return bucket_; }
  // Number of items behind this one in its bucket chain.
  int32_t Count() const;

  int32_t Offset = 0;
  int32_t Status = 0;
  std::unique_ptr<TGPHashCollection> SubDirectory;
  TGPHashCollectionItem* PrevInBucket = nullptr;
  TGPHashCollectionItem* NextInBucket = nullptr;

  void LoadFrom(TStream& stream);

 private:
  void Unlink();
  TGPHashCollection* collection_;
  std::string name_;
  int32_t bucket_ = 0;
  bool linked_ = false;
  friend class TGPHashCollection;
};

class TGPHashCollection {
 public:
  TGPHashCollection() { Buckets.fill(nullptr); }
  TGPHashCollection(const TGPHashCollection&) = delete;
  TGPHashCollection& operator=(const TGPHashCollection&) = delete;
  ~TGPHashCollection();

  TGPHashCollectionItem* FindItem(std::string_view name) const;
  // The item's offset, or -1 when absent.
  int32_t OffsetOf(std::string_view name) const;
  // Positions the stream at the named item; false (stream untouched) when absent.
  bool Locate(std::string_view name, TStream& stream) const;
  // Reads a directory at the stream's position. Never throws: a directory that runs past the
  // end of the stream gives Status 1, a malformed one -1.
  void LoadFrom(TStream& stream);
  TGPHashCollectionItem* Add();
  // Number of non-empty buckets (0..256).
  int32_t Count() const;
  int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
  TGPHashCollectionItem* Item(int32_t index) const { return items_.at(static_cast<size_t>(index)).get(); }

  int32_t Status = 0;
  std::array<TGPHashCollectionItem*, 256> Buckets;

 private:
  std::vector<std::unique_ptr<TGPHashCollectionItem>> items_;
};

class TGPResource : public TMissionStream {
 public:
  static constexpr int32_t kStatusOpen = 0;
  static constexpr int32_t kStatusBad = -1;
  static constexpr int32_t kStatusCannotOpen = -2;
  static constexpr int32_t kStatusTruncated = 1;
  static constexpr size_t kSaveRecordSize = 140;

  // Opens the file with a file-open code and reads header and directory; never throws.
  TGPResource(std::string file_name, uint16_t mode);
  // Reads an archive held in another stream (memory images, the data tool, tests).
  TGPResource(std::unique_ptr<TStream> source, std::string file_name);

  std::unique_ptr<TGPHashCollection> Directory;
  std::string FileName;
  int32_t Status = kStatusCannotOpen;
  uint16_t Mode = 0;
  std::array<uint8_t, 16> Header{};

  // The section's directory, loaded on first use and cached; nullptr when absent.
  TGPHashCollection* GetSection(std::string_view section);
  // Positions the stream at an entry; false when the section or entry is missing.
  bool Locate(std::string_view section, std::string_view entry);
  std::string ReadString(std::string_view section, std::string_view entry);
  int32_t ReadInteger(std::string_view section, std::string_view entry);
  // False when missing; otherwise true, with `bitmap` holding the picture or nullptr when the
  // entry is not a readable bitmap.
  bool ReadBitmap(std::string_view section, std::string_view entry, std::unique_ptr<TBitmapImage>& bitmap);
  bool ReadRecord(std::string_view section, std::string_view entry, size_t size, void* buffer);
  bool ReadSaveRecord(std::string_view section, std::string_view entry, void* buffer);
  // Overwrites `size` bytes at an entry in place. The archive never grows: a write that would
  // reach past the end of the file throws EWriteError. False when the entry is missing.
  bool WriteRecord(std::string_view section, std::string_view entry, const void* data, size_t size);

  size_t Write(const void* buffer, size_t count) override;

 private:
  void Open();
  // Checksum of the bytes after the header, or -1 when the header asks for no check.
  int32_t DataChecksum(int32_t length);
};

// Builds an archive: sections in order, each with its entries in order, then the bytes.
class TArchiveWriter {
 public:
  struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  // Returns the section with that name, adding it at the end when new.
  Section& AddSection(std::string_view name);
  // Adds an entry; an entry of the same name in the same section is replaced. An entry whose
  // name equals a section name (ignoring case) throws std::invalid_argument: every entry name
  // also lands in the top-level table, where it would hide that section.
  void AddEntry(std::string_view section, std::string_view entry, std::vector<uint8_t> bytes);
  const std::vector<Section>& Sections() const { return sections_; }
  std::vector<uint8_t> Build() const;
  void SaveToFile(const std::string& file_name) const;

 private:
  std::vector<Section> sections_;
};
