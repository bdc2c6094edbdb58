/*
 * Cuts a soundfont down to the presets a MIDI song can use, without copying its sample data.
 * PresetsOfMidi collects bank and program pairs from the song; SoundfontSubset::Make takes such a
 * set, rebuilds the preset tables in memory and lays the new file out as three adjoining pieces:
 * header with information list, sample list, preset list. Only the first and last are held as
 * bytes. Read serves any range of that layout and reopens the source by its path for the samples,
 * so the source must stay in place and unchanged while the subset is in use.
 */
#include "platform/sys/soundfont_subset.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace platform {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }
// MIDI files store chunk lengths high byte first, while soundfonts use the low-byte-first readers
// above.
uint32_t BigU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void Set16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
bool Is(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// A MIDI variable-length number; false when it runs past the end.
bool VarLen(std::span<const uint8_t> d, size_t& pos, uint32_t& value) {
  // Seven bits come from each byte, and a set high bit means another follows: 0x81 0x48 gives 1 *
  // 128 + 72 = 200. A fourth byte that still asks for more is refused.
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= d.size()) return false;
    const uint8_t b = d[pos++];
    value = value << 7 | (b & 0x7F);
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

constexpr int kDrumChannel = 9;
// Lies above the 0 to 127 that a bank change in the song can give, so drum kits never collide with
// a bank the song names.
constexpr uint16_t kDrumBank = 128;
// In a preset's generator list, the amount of this generator is the index of an instrument.
constexpr uint16_t kInstrumentGenerator = 41;

// One table of a soundfont's preset data: its records, the last one closing the list.
struct Table {
  // Not owned: points into the buffer the preset data was read into, which must outlive the table.
  const uint8_t* Data = nullptr;
  size_t Count = 0;  // records, the closing one included
  size_t Size = 0;   // bytes of one record
  const uint8_t* At(size_t i) const { return Data + i * Size; }
};

// Closes the descriptor on every way out of a scope; copying is barred so that it is closed once.
// It may hold the -1 of a failed open.
struct Fd {
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int fd;
};

// Loops because pread may return fewer bytes than asked; reaching the end of the file before
// `count` bytes is a failure.
bool ReadAt(int fd, uint64_t offset, uint8_t* out, uint64_t count) {
  while (count > 0) {
    const ssize_t n = ::pread(fd, out, count, static_cast<off_t>(offset));
    if (n <= 0) return false;
    out += n;
    offset += static_cast<uint64_t>(n);
    count -= static_cast<uint64_t>(n);
  }
  return true;
}

// Writes no padding byte, so the body must have an even size. Those passed here do, because every
// table's record size is even.
void AppendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
  out.insert(out.end(), id, id + 4);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

// The records of a zone list (bags) and what they hold (generators, modulators) of the items
// kept, renumbered from 0: the shape presets and instruments share.
struct Zones {
  // Raw records, so a size divided by the record size (4 for bags and generators, 10 for
  // modulators) is the index the next record will get.
  std::vector<uint8_t> Items, Bags, Gens, Mods;
};

// Copies the kept items of `items` (bag index at `bagField`) with their bags, generators and
// modulators; `rewrite` may change a generator's amount. False when the tables disagree.
template <typename Rewrite>
bool CopyZones(const Table& items, size_t bagField, const std::vector<size_t>& kept, const Table& bags,
               const Table& gens, const Table& mods, Rewrite rewrite, Zones& out) {
  for (size_t i : kept) {
    // An item's bags end where the next item's begin, so a kept index must lie below that of the
    // closing record.
    const size_t firstBag = U16(items.At(i) + bagField);
    const size_t endBag = U16(items.At(i + 1) + bagField);
    // `endBag` may be the closing bag itself but not beyond it, since the loop reads bag b + 1 to
    // find where the lists of bag b end.
    if (firstBag > endBag || endBag >= bags.Count) return false;
    out.Items.insert(out.Items.end(), items.At(i), items.At(i) + items.Size);
    // The copied record still holds its old bag index; with 12 bytes of bags already kept, it
    // becomes 3.
    Set16(out.Items, out.Items.size() - items.Size + bagField, static_cast<uint16_t>(out.Bags.size() / 4));
    for (size_t b = firstBag; b < endBag; ++b) {
      // A bag holds two indexes, the first generator and then the first modulator.
      const size_t g0 = U16(bags.At(b)), g1 = U16(bags.At(b + 1));
      const size_t m0 = U16(bags.At(b) + 2), m1 = U16(bags.At(b + 1) + 2);
      if (g0 > g1 || g1 >= gens.Count || m0 > m1 || m1 >= mods.Count) return false;
      Put16(out.Bags, static_cast<uint16_t>(out.Gens.size() / 4));
      Put16(out.Bags, static_cast<uint16_t>(out.Mods.size() / 10));
      for (size_t g = g0; g < g1; ++g) {
        out.Gens.insert(out.Gens.end(), gens.At(g), gens.At(g) + 4);
        // The callback sees the copy in the output, given as an offset because the vector may move
        // as it grows. Returning false abandons the whole copy.
        if (!rewrite(out.Gens, out.Gens.size() - 4)) return false;
      }
      out.Mods.insert(out.Mods.end(), mods.At(m0), mods.At(m1));
    }
  }
  // The closing records: the last item points past the kept bags, the last bag past their lists.
  out.Items.insert(out.Items.end(), items.At(items.Count - 1), items.At(items.Count - 1) + items.Size);
  Set16(out.Items, out.Items.size() - items.Size + bagField, static_cast<uint16_t>(out.Bags.size() / 4));
  Put16(out.Bags, static_cast<uint16_t>(out.Gens.size() / 4));
  Put16(out.Bags, static_cast<uint16_t>(out.Mods.size() / 10));
  out.Gens.insert(out.Gens.end(), gens.At(gens.Count - 1), gens.At(gens.Count - 1) + 4);
  out.Mods.insert(out.Mods.end(), mods.At(mods.Count - 1), mods.At(mods.Count - 1) + 10);
  // The indexes above were cut to 16 bits as they were written, so a result with too many records
  // for them is rejected here.
  return out.Bags.size() / 4 <= 0xFFFF && out.Gens.size() / 4 <= 0xFFFF && out.Mods.size() / 10 <= 0xFFFF;
}

}  // namespace

std::set<SoundfontPreset> PresetsOfMidi(std::span<const uint8_t> d) {
  std::set<SoundfontPreset> presets;
  // Data that is no MIDI file gives an empty set, whereas a valid header without any tracks still
  // yields the starting presets below.
  if (d.size() < 14 || !Is(d.data(), "MThd")) return presets;
  // Tracks play side by side: a bank chosen in one may apply to a program change in another, so
  // every bank a channel names goes with every program it names.
  std::array<std::set<uint16_t>, 16> banks;
  std::array<std::set<uint16_t>, 16> programs;
  for (int c = 0; c < 16; ++c) {
    // A channel may play before it chooses anything, so each one starts with program 0 in its
    // default bank.
    banks[c] = {c == kDrumChannel ? kDrumBank : uint16_t{0}};
    programs[c] = {0};
  }
  size_t chunk = 8 + static_cast<size_t>(BigU32(d.data() + 4));
  while (chunk + 8 <= d.size()) {
    const size_t length = BigU32(d.data() + chunk + 4);
    // A track that claims more than the data holds is cut at the end, and the events before the
    // cut still count.
    const size_t end = std::min(d.size(), chunk + 8 + length);
    if (Is(d.data() + chunk, "MTrk")) {
      size_t pos = chunk + 8;
      uint8_t status = 0;
      uint32_t n = 0;
      // The number read here is the event's time offset, which is not needed; it is only stepped
      // over.
      while (pos < end && VarLen(d.first(end), pos, n) && pos < end) {
        // Without the high bit this is already a data byte, and the previous status applies again
        // (running status).
        if (d[pos] & 0x80) status = d[pos++];
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
          // A meta event has a type byte before its length; system messages have the length at
          // once.
          if (status == 0xFF && pos++ >= end) break;
          if (!VarLen(d.first(end), pos, n)) break;
          pos += n;
          status = 0;  // no running status across meta and system messages
          continue;
        }
        // A data byte with no status to apply gives no way to tell the event's size, so the rest
        // of the track is given up.
        if (status < 0x80) break;
        const int channel = status & 0x0F;
        const int kind = status & 0xF0;
        // Program changes and channel pressure carry one data byte, the other channel messages
        // two.
        const size_t data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        if (pos + data > end) break;
        if (kind == 0xC0) programs[channel].insert(d[pos] & 0x7F);
        // Controller 0 selects the bank. On channel 0, B0 00 08 followed by C0 05 leaves banks {0,
        // 8} and programs {0, 5}, hence four presets.
        if (kind == 0xB0 && d[pos] == 0) banks[channel].insert(d[pos + 1] & 0x7F);
        pos += data;
      }
    }
    chunk = chunk + 8 + length + (length & 1);
  }
  for (int c = 0; c < 16; ++c)
    for (uint16_t program : programs[c]) {
      for (uint16_t bank : banks[c]) presets.insert({bank, program});
      if (c == kDrumChannel) presets.insert({kDrumBank, program});
    }
  return presets;
}

std::optional<SoundfontSubset> SoundfontSubset::Make(const std::string& path,
                                                     const std::set<SoundfontPreset>& wanted) {
  const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::nullopt;
  const off_t end = ::lseek(file.fd, 0, SEEK_END);
  uint8_t header[12];
  if (end < 12 || !ReadAt(file.fd, 0, header, 12) || !Is(header, "RIFF") || !Is(header + 8, "sfbk"))
    return std::nullopt;
  // The size field does not count its own 8 leading bytes. Bytes after the stated end are ignored,
  // and a list that runs past the real end fails below.
  const uint64_t riffEnd = std::min<uint64_t>(static_cast<uint64_t>(end), 8 + uint64_t{U32(header + 4)});
  // The three lists of a soundfont: information, sample data, preset data.
  std::map<std::string, std::pair<uint64_t, uint64_t>> lists;  // type -> offset and length of the chunk
  for (uint64_t at = 12; at + 12 <= riffEnd;) {
    uint8_t h[12];
    if (!ReadAt(file.fd, at, h, 12)) return std::nullopt;
    // Offset and length cover the chunk's own 8-byte header too, so that a list can be carried
    // over whole.
    const uint64_t length = 8 + uint64_t{U32(h + 4)};
    if (at + length > riffEnd) return std::nullopt;
    if (Is(h, "LIST")) lists[std::string(reinterpret_cast<const char*>(h + 8), 4)] = {at, length};
    at += length + (length & 1);
  }
  if (!lists.contains("INFO") || !lists.contains("sdta") || !lists.contains("pdta")) return std::nullopt;
  std::vector<uint8_t> pdta(lists["pdta"].second);
  if (!ReadAt(file.fd, lists["pdta"].first, pdta.data(), pdta.size())) return std::nullopt;

  std::map<std::string, Table> tables;
  const std::map<std::string, size_t> sizes = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10},
                                               {"pgen", 4},  {"inst", 22}, {"ibag", 4},
                                               {"imod", 10}, {"igen", 4},  {"shdr", 46}};
  // The tables start after the 12 bytes of list tag, length and list type.
  for (size_t at = 12; at + 8 <= pdta.size();) {
    const size_t length = U32(pdta.data() + at + 4);
    if (at + 8 + length > pdta.size()) return std::nullopt;
    const std::string id(reinterpret_cast<const char*>(pdta.data() + at), 4);
    if (auto size = sizes.find(id); size != sizes.end()) {
      // At least one whole record is required, as the copying below reads each table's closing
      // record unconditionally.
      if (length % size->second != 0 || length < size->second) return std::nullopt;
      tables[id] = Table{pdta.data() + at + 8, length / size->second, size->second};
    }
    at += 8 + length + (length & 1);
  }
  if (tables.size() != sizes.size()) return std::nullopt;

  SoundfontSubset view;
  view.path_ = path;
  view.kept_ = wanted;
  // Bank 0 is kept for every wanted program as a fallback where the source lacks the exact bank:
  // {8, 5} also keeps {0, 5}. Program 0 of banks 0 and 128 is added in any case.
  for (const SoundfontPreset& p : wanted) view.kept_.insert({0, p.Program});
  view.kept_.insert({0, 0});
  view.kept_.insert({kDrumBank, 0});

  const Table& phdr = tables["phdr"];
  std::vector<size_t> presets;
  std::set<size_t> instruments;
  // The closing record is left out. In a preset record the program is at byte 20, the bank at 22
  // and the bag index at 24.
  for (size_t i = 0; i + 1 < phdr.Count; ++i)
    if (view.kept_.contains({U16(phdr.At(i) + 22), U16(phdr.At(i) + 20)})) presets.push_back(i);
  const Table& inst = tables["inst"];
  Zones presetZones;
  // Runs on each preset generator as it is copied and notes the instrument it names. The old
  // number stays for now, since the new ones depend on the complete set. The closing record is not
  // a valid target.
  const auto noteInstrument = [&](std::vector<uint8_t>& gens, size_t at) {
    if (U16(gens.data() + at) != kInstrumentGenerator) return true;
    const size_t instrument = U16(gens.data() + at + 2);
    instruments.insert(instrument);
    return instrument + 1 < inst.Count;
  };
  if (!CopyZones(phdr, 24, presets, tables["pbag"], tables["pgen"], tables["pmod"], noteInstrument,
                 presetZones))
    return std::nullopt;
  // Instruments are numbered afresh in their old order; the presets' references follow.
  std::map<size_t, uint16_t> renumbered;
  // Old instruments 3, 7 and 12 become 0, 1 and 2, the positions at which CopyZones writes them
  // from the same ascending set.
  for (size_t i : instruments) renumbered.emplace(i, static_cast<uint16_t>(renumbered.size()));
  for (size_t at = 0; at < presetZones.Gens.size(); at += 4)
    if (U16(presetZones.Gens.data() + at) == kInstrumentGenerator)
      Set16(presetZones.Gens, at + 2, renumbered[U16(presetZones.Gens.data() + at + 2)]);
  Zones instrumentZones;
  const std::vector<size_t> keptInstruments(instruments.begin(), instruments.end());
  // Instrument generators are copied unchanged: the sample numbers in them stay valid because the
  // sample headers are kept whole.
  if (!CopyZones(
          inst, 20, keptInstruments, tables["ibag"], tables["igen"], tables["imod"],
          [](std::vector<uint8_t>&, size_t) { return true; }, instrumentZones))
    return std::nullopt;

  std::vector<uint8_t> body = {'p', 'd', 't', 'a'};
  AppendChunk(body, "phdr", presetZones.Items);
  AppendChunk(body, "pbag", presetZones.Bags);
  AppendChunk(body, "pmod", presetZones.Mods);
  AppendChunk(body, "pgen", presetZones.Gens);
  AppendChunk(body, "inst", instrumentZones.Items);
  AppendChunk(body, "ibag", instrumentZones.Bags);
  AppendChunk(body, "imod", instrumentZones.Mods);
  AppendChunk(body, "igen", instrumentZones.Gens);
  // Every sample header is kept, and its positions still hold because the sample data is carried
  // over uncut.
  const Table& shdr = tables["shdr"];
  AppendChunk(body, "shdr", std::vector<uint8_t>(shdr.Data, shdr.Data + shdr.Count * shdr.Size));
  std::vector<uint8_t> newPdta;
  AppendChunk(newPdta, "LIST", body);

  const auto [infoAt, infoLength] = lists["INFO"];
  const auto [sdtaAt, sdtaLength] = lists["sdta"];
  const uint64_t sdtaPadded = sdtaLength + (sdtaLength & 1);
  Piece head;
  head.Bytes = {'R', 'I', 'F', 'F'};
  // Counts everything after these first 8 bytes: the 4-byte form type and the three lists with
  // their padding.
  Put32(head.Bytes, static_cast<uint32_t>(4 + infoLength + (infoLength & 1) + sdtaPadded + newPdta.size()));
  head.Bytes.insert(head.Bytes.end(), {'s', 'f', 'b', 'k'});
  const size_t infoStart = head.Bytes.size();
  // Growing the buffer fills it with zeros, which provides the padding byte when the list's length
  // is odd.
  head.Bytes.resize(infoStart + infoLength + (infoLength & 1));
  if (!ReadAt(file.fd, infoAt, head.Bytes.data() + infoStart, infoLength)) return std::nullopt;
  // Its `Bytes` stay empty, which is how Read knows to fetch this piece from the source file.
  Piece samples;
  samples.Start = head.Bytes.size();
  samples.FileOffset = sdtaAt;
  samples.FileLength = sdtaPadded;
  Piece presetData;
  presetData.Start = samples.Start + sdtaPadded;
  presetData.Bytes = std::move(newPdta);
  view.size_ = presetData.Start + presetData.Bytes.size();
  // Read depends on this order and on each piece starting where the one before it ends.
  view.pieces_ = {std::move(head), samples, std::move(presetData)};
  return view;
}

bool SoundfontSubset::Read(uint64_t offset, uint8_t* out, uint64_t count) const {
  // Compared by subtraction because offset + count could wrap around. A range partly outside the
  // file is refused, not shortened.
  if (offset > size_ || count > size_ - offset) return false;
  // Opened only when the range touches the samples, at most once per call, and closed on return.
  std::optional<Fd> file;
  for (const Piece& piece : pieces_) {
    const uint64_t length = piece.Bytes.empty() ? piece.FileLength : piece.Bytes.size();
    if (count == 0) break;
    // Once a piece is used up, `offset` stands at the start of the next. With a head of 100 bytes,
    // reading 30 at 90 takes 10 from the head, then 20 from the start of the samples.
    if (offset >= piece.Start + length) continue;
    const uint64_t from = offset - piece.Start;
    const uint64_t n = std::min(count, length - from);
    if (!piece.Bytes.empty()) {
      std::memcpy(out, piece.Bytes.data() + from, n);
    } else {
      if (!file) file.emplace(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
      if (file->fd < 0 || !ReadAt(file->fd, piece.FileOffset + from, out, n)) return false;
    }
    out += n;
    offset += n;
    count -= n;
  }
  return count == 0;
}

}  // namespace platform
