/*
 * Opens archives whose directory maps names to file offsets, and builds new ones. Open checks the
 * header and loads the top-level directory. GetSection then loads a section's own directory on
 * first use, and Locate moves the archive's single stream position to an entry, where the read or
 * write that follows begins. That position is shared state, so each transfer must come straight
 * after its own Locate. TArchiveWriter works in memory and must produce the layout that the two
 * LoadFrom methods parse.
 */
#include "data/resource_archive.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kSignature[4] = {3, 'G', 'P', 'R'};
constexpr int32_t kHeaderSize = 16;
// Shared by reader and writer: an item that claims more children is marked bad, so AddEntry
// refuses to exceed it.
constexpr int32_t kMaxChildren = 65535;

}  // namespace

uint16_t GPChecksum(const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint16_t sum = 0;
  // The cast drops the bits shifted above 16, which the right shift brings back at the bottom. For
  // "AB": 0x41, then 0x0820 ^ 0x42 = 0x0862.
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint16_t>(((sum << 5) | (sum >> 11)) ^ p[i]);
  return sum;
}

uint8_t GPHashIndex(std::string_view name) {
  // The hash is case-sensitive although names compare without case. "AB" gives 0x0862 and falls in
  // bucket 0x62, "Ab" gives 0x0842 and falls in bucket 0x42, so a lookup of one does not reach the
  // other.
  return static_cast<uint8_t>(GPChecksum(name.data(), name.size()));
}

std::string ReadLongString(TStream& stream) {
  int32_t length = stream.ReadI32();
  if (length <= 0) return {};
  return stream.ReadFixedString(static_cast<size_t>(length));
}

void WriteLongString(TStream& stream, std::string_view text) {
  stream.WriteI32(static_cast<int32_t>(text.size()));
  stream.WriteBuffer(text.data(), text.size());
}

void ReadStringList(TStream& stream, std::vector<std::string>& list) {
  int32_t count = stream.ReadI32();
  // A count of zero or less appends nothing. If a string fails to read, those before it stay in
  // the list.
  for (int32_t i = 0; i < count; ++i) list.push_back(ReadLongString(stream));
}

std::string FindDamagedEntry(TGPResource& archive, std::string_view section, std::string_view kind,
                             const std::function<void(TStream&)>& read) {
  TGPHashCollection* directory = archive.GetSection(section);
  if (directory == nullptr) return "";
  for (int32_t i = 0; i < directory->ItemCount(); ++i) {
    // The loop goes by index but Locate goes by name, so of two items with the same name the one
    // loaded last is the one tested.
    const std::string& name = directory->Item(i)->Name();
    const std::string place =
        "section \"" + std::string(section) + "\", " + std::string(kind) + " \"" + name + "\": ";
    try {
      if (!archive.Locate(section, name)) return place + "the entry lies outside the file";
      read(archive);
    } catch (const std::exception& e) {
      return place + e.what();
    }
  }
  return "";
}

std::string FindDamagedString(TGPResource& archive) {
  return FindDamagedEntry(archive, "Strings", "entry", [&archive](TStream& stream) {
    // The picture set is kept among the texts but is no text.
    if (stream.Position() != archive.GetSection("Strings")->OffsetOf("PixSetGP")) ReadLongString(stream);
  });
}

void ReadTextList(TStream& stream, std::vector<std::string>& list) {
  list = SplitLines(ReadLongString(stream));
}

// ---- TMissionStream ----

size_t TMissionStream::Read(void* buffer, size_t count) {
  if (!source_) return 0;
  // The source is moved to this stream's own position before every transfer, so its previous
  // position does not matter. Only the bytes really transferred advance position_.
  source_->Seek(position_);
  size_t n = source_->Read(buffer, count);
  position_ += static_cast<int64_t>(n);
  return n;
}

size_t TMissionStream::Write(const void* buffer, size_t count) {
  if (!source_) return 0;
  source_->Seek(position_);
  size_t n = source_->Write(buffer, count);
  position_ += static_cast<int64_t>(n);
  return n;
}

// ---- TGPHashCollectionItem ----

TGPHashCollectionItem::~TGPHashCollectionItem() { Unlink(); }

void TGPHashCollectionItem::Unlink() {
  // An item that was never named is in no chain, and its bucket_ of 0 must not be used to change a
  // bucket head.
  if (!linked_) return;
  if (PrevInBucket)
    PrevInBucket->NextInBucket = NextInBucket;
  else
    collection_->Buckets[static_cast<size_t>(bucket_)] = NextInBucket;
  if (NextInBucket) NextInBucket->PrevInBucket = PrevInBucket;
  PrevInBucket = NextInBucket = nullptr;
  linked_ = false;
}

void TGPHashCollectionItem::SetName(std::string name) {
  // The linked_ test matters for a new item: its name is already empty, so setting an empty name
  // would otherwise return without linking it.
  if (linked_ && name == name_) return;
  // Must come before bucket_ changes, because Unlink uses the old bucket to repair the chain head.
  Unlink();
  name_ = std::move(name);
  bucket_ = GPHashIndex(name_);
  auto& head = collection_->Buckets[static_cast<size_t>(bucket_)];
  NextInBucket = head;
  if (head) head->PrevInBucket = this;
  // New items go in front, so among names that match in one bucket the last one linked is found
  // and hides the earlier ones.
  head = this;
  linked_ = true;
}

int32_t TGPHashCollectionItem::Count() const {
  int32_t count = 0;
  for (auto* item = NextInBucket; item; item = item->NextInBucket) ++count;
  return count;
}

// Parses a name, an offset and a child count, then the children as name, offset and one more
// number. Failures end up in Status instead of being thrown, and items added before the failure
// stay in the collection.
void TGPHashCollectionItem::LoadFrom(TStream& stream) {
  // A negative name length cannot come from a writer: the directory is malformed.
  auto read_name = [&stream]() -> std::string {
    int32_t length = stream.ReadI32();
    if (length < 0) throw std::invalid_argument("negative name length");
    return stream.ReadFixedString(static_cast<size_t>(length));
  };
  try {
    SetName(read_name());
    Offset = stream.ReadI32();
    int32_t children = stream.ReadI32();
    if (children > kMaxChildren) {
      Status = TGPResource::kStatusBad;
      return;
    }
    for (int32_t i = 0; i < children && stream.Remaining() > 0; ++i) {
      // Children join the same collection as their parent, not a sub-directory. Entry names in the
      // top-level directory are therefore looked up beside section names and can hide them.
      TGPHashCollectionItem* child = collection_->Add();
      child->SetName(read_name());
      child->Offset = stream.ReadI32();
      stream.ReadI32();  // dropped
    }
    // Reaching the exact end of the stream also counts as truncated, even when every field was
    // read.
    Status = stream.Remaining() > 0 ? TGPResource::kStatusOpen : TGPResource::kStatusTruncated;
  } catch (const EReadError&) {
    Status = TGPResource::kStatusTruncated;
  } catch (const std::invalid_argument&) {
    Status = TGPResource::kStatusBad;
  }
}

// ---- TGPHashCollection ----

TGPHashCollection::~TGPHashCollection() {
  // Items unlink themselves; clearing the chains first spares that walk.
  Buckets.fill(nullptr);
  // The items are destroyed after this body. With linked_ false, Unlink returns at once and their
  // stale neighbour pointers are not followed.
  for (auto& item : items_) item->linked_ = false;
}

TGPHashCollectionItem* TGPHashCollection::Add() {
  // Each item is allocated separately, so its address survives growth of the vector. The bucket
  // chains rely on this, and so does an item's LoadFrom, which calls Add while it runs. The item
  // cannot be found until SetName links it.
  items_.push_back(std::make_unique<TGPHashCollectionItem>(this));
  return items_.back().get();
}

TGPHashCollectionItem* TGPHashCollection::FindItem(std::string_view name) const {
  for (auto* item = Buckets[GPHashIndex(name)]; item; item = item->NextInBucket)
    if (SameTextAscii(item->Name(), name)) return item;
  return nullptr;
}

int32_t TGPHashCollection::OffsetOf(std::string_view name) const {
  const auto* item = FindItem(name);
  return item ? item->Offset : -1;
}

bool TGPHashCollection::Locate(std::string_view name, TStream& stream) const {
  int32_t offset = OffsetOf(name);
  // Any negative offset (not only the "absent" -1) names no place in the file, nor does one
  // past its end: such an entry is as good as missing. (An empty last entry lies at the end.)
  if (offset < 0 || offset > stream.Size()) return false;
  stream.Seek(offset);
  return true;
}

void TGPHashCollection::LoadFrom(TStream& stream) {
  Status = TGPResource::kStatusOpen;
  int32_t count = 0;
  try {
    count = stream.ReadI32();
  } catch (const EReadError&) {
    Status = TGPResource::kStatusTruncated;
    return;
  }
  // The count covers top-level items only. One item with two children leaves ItemCount at 3.
  for (int32_t i = 0; i < count && stream.Remaining() > 0; ++i) {
    TGPHashCollectionItem* item = Add();
    item->LoadFrom(stream);
    if (item->Status != TGPResource::kStatusOpen) {
      Status = item->Status;
      return;
    }
  }
  Status = stream.Remaining() > 0 ? TGPResource::kStatusOpen : TGPResource::kStatusTruncated;
}

int32_t TGPHashCollection::Count() const {
  return static_cast<int32_t>(std::count_if(Buckets.begin(), Buckets.end(), [](auto* b) { return b; }));
}

// ---- TGPResource ----

TGPResource::TGPResource(std::string file_name, uint16_t mode) : FileName(std::move(file_name)), Mode(mode) {
  try {
    source_ = std::make_unique<TFileStream>(FileName, mode);
  } catch (const EFOpenError&) {
    Status = kStatusCannotOpen;
    return;
  }
  Open();
}

TGPResource::TGPResource(std::unique_ptr<TStream> source, std::string file_name)
    : TMissionStream(std::move(source)), FileName(std::move(file_name)), Mode(fmOpenReadShared) {
  // Without a source, Status keeps its initial kStatusCannotOpen and Directory stays null, so
  // lookups find nothing.
  if (!source_) return;
  Open();
}

void TGPResource::Open() {
  Status = kStatusOpen;
  // Created before the header checks, so a rejected archive still has an empty directory to
  // search.
  Directory = std::make_unique<TGPHashCollection>();
  try {
    if (Mode == fmCreate) {
      Seek(0);
      WriteI32(kHeaderSize);
      WriteBuffer(kSignature, 4);
      WriteI32(0);
      WriteI32(0);
      Seek(0);
      ReadBuffer(Header.data(), Header.size());
    } else {
      Seek(0);
      ReadBuffer(Header.data(), Header.size());
      auto checksum_length = ByteReader(Header.data() + 8, 4).I32();
      auto stored = ByteReader(Header.data() + 12, 4).I32();
      if (!std::equal(kSignature, kSignature + 4, Header.begin() + 4)) {
        Status = kStatusBad;
        return;
      }
      int32_t computed = DataChecksum(checksum_length);
      // A real checksum lies in 0..65535, so -1 can only mean that no check was made.
      if (computed != -1 && computed != stored) {
        Status = kStatusBad;
        return;
      }
    }
  } catch (const std::runtime_error&) {
    // A file shorter than its header has no usable signature.
    Status = kStatusBad;
    return;
  }
  // The checksum may have moved the position, and the directory begins right after the header.
  Seek(kHeaderSize);
  Directory->LoadFrom(*this);
  Status = Directory->Status;
}

int32_t TGPResource::DataChecksum(int32_t length) {
  // Only lengths 1..31 are ever compared: the check is skipped when the position after the
  // header plus 16 reaches the length. Stored archives rely on larger lengths opening unchecked.
  if (length <= 0 || kHeaderSize + 16 <= length) return -1;
  Seek(kHeaderSize);
  std::vector<uint8_t> bytes = ReadBytes(static_cast<size_t>(length));
  return GPChecksum(bytes.data(), bytes.size());
}

// Loading a section moves the stream, so callers must seek afterwards, as Locate does.
TGPHashCollection* TGPResource::GetSection(std::string_view section) {
  if (!Directory) return nullptr;
  TGPHashCollectionItem* item = Directory->FindItem(section);
  if (!item) return nullptr;
  if (!item->SubDirectory) {
    auto directory = std::make_unique<TGPHashCollection>();
    if (item->Offset >= 0 && item->Offset < Size()) {
      Seek(item->Offset);
      directory->LoadFrom(*this);
    } else if (item->Offset >= 0) {
      directory->Status = kStatusTruncated;  // the file ends before the directory begins
    }
    // Cached whatever its Status, so a damaged section is not read again. Its Status stays with
    // the section and does not change the archive's.
    item->SubDirectory = std::move(directory);
  }
  return item->SubDirectory.get();
}

bool TGPResource::Locate(std::string_view section, std::string_view entry) {
  TGPHashCollection* directory = GetSection(section);
  return directory && directory->Locate(entry, *this);
}

std::string TGPResource::ReadString(std::string_view section, std::string_view entry) {
  // A missing entry and an empty text give the same result; use Locate to tell them apart.
  return Locate(section, entry) ? ReadLongString(*this) : std::string();
}

int32_t TGPResource::ReadInteger(std::string_view section, std::string_view entry) {
  return Locate(section, entry) ? ReadI32() : 0;
}

bool TGPResource::ReadBitmap(std::string_view section, std::string_view entry,
                             std::unique_ptr<TBitmapImage>& bitmap) {
  // A missing entry leaves the caller's bitmap as it was; an unreadable one resets it.
  if (!Locate(section, entry)) return false;
  try {
    bitmap = std::make_unique<TBitmapImage>(ReadBitmapFile(*this));
  } catch (const std::runtime_error&) {
    bitmap.reset();
  }
  return true;
}

bool TGPResource::ReadRecord(std::string_view section, std::string_view entry, size_t size, void* buffer) {
  if (!Locate(section, entry)) return false;
  std::memset(buffer, 0, size);
  ReadBuffer(buffer, size);
  return true;
}

bool TGPResource::ReadSaveRecord(std::string_view section, std::string_view entry, void* buffer) {
  // Cleared before the lookup, so a missing entry yields zeros, whereas ReadRecord leaves the
  // buffer untouched. The buffer must hold kSaveRecordSize bytes.
  std::memset(buffer, 0, kSaveRecordSize);
  return ReadRecord(section, entry, kSaveRecordSize, buffer);
}

bool TGPResource::WriteRecord(std::string_view section, std::string_view entry, const void* data,
                              size_t size) {
  if (!Locate(section, entry)) return false;
  // The directory stores no entry lengths, so the caller must keep size within the entry's own
  // bytes; more would run into whatever follows.
  WriteBuffer(data, size);
  return true;
}

// With 100 bytes in the file and the position at 90, 10 bytes are written but 11 are refused
// whole. The position is tested first because a negative difference would turn into a huge
// unsigned one.
size_t TGPResource::Write(const void* buffer, size_t count) {
  // Settings are overwritten in place; the archive never grows, so a write that would run
  // past the end of the file is refused instead of appending.
  if (Mode != fmCreate && (position_ > Size() || static_cast<uint64_t>(Size() - position_) < count)) return 0;
  return TMissionStream::Write(buffer, count);
}

// ---- TArchiveWriter ----

namespace {
// Both tests are needed, as a lookup searches one bucket only. "AB" and "aB" share bucket 0x62 and
// collide; "AB" and "Ab" do not.
bool HidesName(std::string_view a, std::string_view b) {
  return GPHashIndex(a) == GPHashIndex(b) && SameTextAscii(a, b);
}
}  // namespace

// The returned reference lasts only until another section is added, since the vector may move its
// elements.
TArchiveWriter::Section& TArchiveWriter::AddSection(std::string_view name) {
  for (auto& section : sections_)
    if (section.name == name) return section;
  for (const auto& section : sections_)
    for (const auto& entry : section.entries)
      if (HidesName(entry.name, name))
        throw std::invalid_argument("entry \"" + entry.name + "\" would hide section \"" + std::string(name) +
                                    "\"");
  sections_.push_back(Section{std::string(name), {}});
  return sections_.back();
}

void TArchiveWriter::AddEntry(std::string_view section_name, std::string_view entry,
                              std::vector<uint8_t> bytes) {
  // Checked before AddSection, so an entry refused here does not leave a new section behind.
  for (const auto& other : sections_)
    if (HidesName(entry, other.name))
      throw std::invalid_argument("entry \"" + std::string(entry) + "\" would hide section \"" + other.name +
                                  "\"");
  Section& section = AddSection(section_name);
  for (auto& existing : section.entries)
    if (existing.name == entry) {
      // Replaced in place, so the entry keeps its position in the order. Names match by exact
      // bytes here.
      existing.bytes = std::move(bytes);
      return;
    }
  if (section.entries.size() >= kMaxChildren)
    throw std::length_error("more than 65535 entries in section \"" + section.name + "\"");
  section.entries.push_back(Entry{std::string(entry), std::move(bytes)});
}

std::vector<uint8_t> TArchiveWriter::Build() const {
  // Layout: header, top-level directory (each section with its entries repeated as children),
  // the section directories, then the entries' bytes.
  auto name_size = [](const std::string& name) { return 4 + name.size(); };
  // Sizes are added up first because the directories hold offsets to data written after them. Take
  // section "S" with entry "E" of 3 bytes: the top directory takes 4 + 13 + 13 = 30 bytes, the
  // section directory starts at 46 and takes 17, the entry starts at 63 and the archive ends at
  // 66.
  size_t top_size = 4;
  for (const auto& section : sections_) {
    top_size += name_size(section.name) + 8;
    for (const auto& entry : section.entries) top_size += name_size(entry.name) + 8;
  }
  std::vector<size_t> section_offsets;
  size_t offset = kHeaderSize + top_size;
  for (const auto& section : sections_) {
    section_offsets.push_back(offset);
    offset += 4;
    for (const auto& entry : section.entries) offset += name_size(entry.name) + 8;
  }
  std::vector<std::vector<size_t>> entry_offsets;
  for (const auto& section : sections_) {
    entry_offsets.emplace_back();
    for (const auto& entry : section.entries) {
      entry_offsets.back().push_back(offset);
      offset += entry.bytes.size();
    }
  }
  // Offsets are stored as signed 32-bit numbers, so this must pass before the casts below.
  if (offset > static_cast<size_t>(INT32_MAX)) throw std::length_error("archive larger than 2 GiB");

  ByteWriter out;
  out.I32(kHeaderSize);
  out.Bytes(kSignature, 4);
  out.I32(0);  // no checksum
  out.I32(0);
  out.I32(static_cast<int32_t>(sections_.size()));
  for (size_t s = 0; s < sections_.size(); ++s) {
    out.LongString(sections_[s].name);
    out.I32(static_cast<int32_t>(section_offsets[s]));
    out.I32(static_cast<int32_t>(sections_[s].entries.size()));
    for (size_t e = 0; e < sections_[s].entries.size(); ++e) {
      out.LongString(sections_[s].entries[e].name);
      out.I32(static_cast<int32_t>(entry_offsets[s][e]));
      // Read and dropped by the reader as the child's last number.
      out.I32(0);
    }
  }
  for (size_t s = 0; s < sections_.size(); ++s) {
    out.I32(static_cast<int32_t>(sections_[s].entries.size()));
    for (size_t e = 0; e < sections_[s].entries.size(); ++e) {
      out.LongString(sections_[s].entries[e].name);
      out.I32(static_cast<int32_t>(entry_offsets[s][e]));
      // The same zero is read here as a child count, because these entries are parsed as items.
      out.I32(0);
    }
  }
  // Must follow the order in which entry_offsets was filled, or the stored offsets point at the
  // wrong bytes.
  for (const auto& section : sections_)
    for (const auto& entry : section.entries) out.Bytes(entry.bytes);
  return out.Take();
}

// Build finishes before the file is written, so an archive that is too large throws without
// touching the file.
void TArchiveWriter::SaveToFile(const std::string& file_name) const { WriteWholeFile(file_name, Build()); }
