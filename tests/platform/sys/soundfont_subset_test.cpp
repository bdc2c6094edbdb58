// The instruments a MIDI file selects, and the soundfont view that keeps only those.
#include "platform/sys/soundfont_subset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF files store numbers: 0x0102 is appended as 02 01.
void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
// Name fields take 20 bytes whatever the text: "Grand" gets 15 zero bytes, a longer name is cut. A
// name of 20 characters or more would leave no closing zero for Names to stop at.
void Name(Bytes& b, const std::string& name) {
  std::string padded = name;
  padded.resize(20, '\0');
  b.insert(b.end(), padded.begin(), padded.end());
}
// The size field holds the unpadded length. A body of 5 bytes is stored with size 5 and then one
// zero, so the next chunk starts at an even offset.
Bytes Chunk(const std::string& id, const Bytes& body) {
  Bytes b(id.begin(), id.end());
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
  return b;
}
Bytes List(const std::string& type, const std::vector<Bytes>& chunks) {
  Bytes body(type.begin(), type.end());
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("LIST", body);
}
// The shift binds tighter than the or, so bytes 34 12 give 0x1234.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The instrument is written to the font unchecked, so a test can build a preset that points past
// the instrument table.
struct Preset {
  std::string name;
  uint16_t program, bank, instrument;
};

// A soundfont whose presets each have one zone naming one instrument; instrument i has one zone
// naming sample i.
Bytes Soundfont(const std::vector<Preset>& presets, int instruments) {
  Bytes phdr, pbag, pgen, inst, ibag, igen, shdr;
  for (size_t i = 0; i < presets.size(); ++i) {
    Name(phdr, presets[i].name);
    Put16(phdr, presets[i].program);
    Put16(phdr, presets[i].bank);
    // Preset i starts at bag i because each has one zone. Its range ends where the next record's
    // bag begins, so the last preset needs the closing "EOP" record with bag number
    // presets.size().
    Put16(phdr, uint16_t(i));
    Put32(phdr, 0), Put32(phdr, 0), Put32(phdr, 0);
    Put16(pbag, uint16_t(i)), Put16(pbag, 0);
    // Generator 41 selects an instrument and, further down, 53 selects a sample. Each record is
    // four bytes, with the number at offset 0 and its amount at offset 2.
    Put16(pgen, 41), Put16(pgen, presets[i].instrument);
  }
  Name(phdr, "EOP");
  Put16(phdr, 0), Put16(phdr, 0), Put16(phdr, uint16_t(presets.size()));
  Put32(phdr, 0), Put32(phdr, 0), Put32(phdr, 0);
  Put16(pbag, uint16_t(presets.size())), Put16(pbag, 0);
  Put16(pgen, 0), Put16(pgen, 0);
  for (int i = 0; i < instruments; ++i) {
    Name(inst, "I" + std::to_string(i));
    Put16(inst, uint16_t(i));
    Put16(ibag, uint16_t(i)), Put16(ibag, 0);
    Put16(igen, 53), Put16(igen, uint16_t(i));
    Name(shdr, "S" + std::to_string(i));
    for (int k = 0; k < 5; ++k) Put32(shdr, uint32_t(k));  // start, end, loop start and end, rate
    Put16(shdr, 0);                                        // original pitch, correction
    Put16(shdr, 0), Put16(shdr, 1);                        // link, type
  }
  Name(inst, "EOI");
  Put16(inst, uint16_t(instruments));
  Put16(ibag, uint16_t(instruments)), Put16(ibag, 0);
  Put16(igen, 0), Put16(igen, 0);
  Name(shdr, "EOS");
  // A sample record has 46 bytes: the 20 of the name and these 26.
  shdr.resize(shdr.size() + 26, 0);
  // One zero record of 10 bytes serves as both modulator tables; every bag refers to modulator 0.
  const Bytes mod(10, 0);
  const Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes body = {'s', 'f', 'b', 'k'};
  for (const Bytes& part :
       {List("INFO", {Chunk("ifil", {2, 0, 1, 0})}), List("sdta", {Chunk("smpl", samples)}),
        List("pdta", {Chunk("phdr", phdr), Chunk("pbag", pbag), Chunk("pmod", mod), Chunk("pgen", pgen),
                      Chunk("inst", inst), Chunk("ibag", ibag), Chunk("imod", mod), Chunk("igen", igen),
                      Chunk("shdr", shdr)})})
    body.insert(body.end(), part.begin(), part.end());
  Bytes file = {'R', 'I', 'F', 'F'};
  // The RIFF size counts "sfbk" and the lists but not the 8 bytes of tag and size before them.
  Put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The records of one table of the view's preset data.
Bytes TableOf(const Bytes& view, const std::string& id) {
  // This takes the first match anywhere in the bytes, so no name or sample data ahead of the chunk
  // may contain the same four letters.
  const auto at = std::search(view.begin(), view.end(), id.begin(), id.end());
  if (at == view.end()) return {};
  // The upper half is widened before the shift; as an int, a value of 0x8000 or more would not fit
  // after moving up 16 bits.
  const size_t length = U16(&*at + 4) | size_t(U16(&*at + 6)) << 16;
  return Bytes(at + 8, at + 8 + std::ptrdiff_t(length));
}

// Each name is read up to its first zero byte, so the record must begin with its name field. The
// closing record's name is returned too.
std::vector<std::string> Names(const Bytes& table, size_t record) {
  std::vector<std::string> names;
  for (size_t i = 0; i + record <= table.size(); i += record)
    names.emplace_back(reinterpret_cast<const char*>(table.data() + i));
  return names;
}

class SoundfontSubsetTest : public ::testing::Test {
 protected:
  std::string Write(const Bytes& bytes) {
    // The process id keeps test programs running side by side from overwriting each other's font.
    // Within one test, a second Write replaces the first file.
    path_ = std::string(TZB_TEST_TMP) + "/font_" + std::to_string(::getpid()) + ".sf2";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path_;
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

TEST_F(SoundfontSubsetTest, KeepsTheWantedPresetsTheirFallbacksAndTheirInstrumentsRenumbered) {
  // Instrument 0 belongs to the dropped preset only; 1, 2 and 3 become 0, 1 and 2.
  const Bytes original =
      Soundfont({{"Grand", 0, 0, 3}, {"Organ", 5, 0, 0}, {"Bells", 9, 0, 2}, {"Bells 8", 9, 8, 1}}, 4);
  const auto view = SoundfontSubset::Make(Write(original), {{8, 9}});
  ASSERT_TRUE(view.has_value());
  // SoundfontPreset gives the bank first, Preset the program first: "Bells 8" with program 9 and
  // bank 8 is {8, 9}. That request brings in 0:9, 0:0 and 128:0. The last is listed although this
  // font has no such preset.
  EXPECT_EQ(view->Kept(), (std::set<SoundfontPreset>{{0, 0}, {0, 9}, {8, 9}, {128, 0}}));
  Bytes read(view->Size());
  ASSERT_TRUE(view->Read(0, read.data(), read.size()));
  // A full-size read from offset 1 would need one byte more than the view has.
  EXPECT_FALSE(view->Read(1, read.data(), read.size())) << "past the end";
  EXPECT_EQ(U16(read.data() + 4) | size_t(U16(read.data() + 6)) << 16, read.size() - 8) << "the RIFF size";

  const Bytes phdr = TableOf(read, "phdr");
  EXPECT_EQ(Names(phdr, 38), (std::vector<std::string>{"Grand", "Bells", "Bells 8", "EOP"}));
  // The bag number lies at offset 24, after the name (20), program (2) and bank (2). With "Organ"
  // gone the numbers must close up to 0, 1, 2, and 3 for "EOP".
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(U16(phdr.data() + 38 * i + 24), i) << "bag of preset " << i;
  const Bytes pgen = TableOf(read, "pgen");
  ASSERT_EQ(pgen.size(), 16u);
  // The kept presets named instruments 3, 2 and 1. Dropping instrument 0 moves each down by one.
  EXPECT_EQ((std::vector<uint16_t>{U16(&pgen[2]), U16(&pgen[6]), U16(&pgen[10])}),
            (std::vector<uint16_t>{2, 1, 0}));
  EXPECT_EQ(Names(TableOf(read, "inst"), 22), (std::vector<std::string>{"I1", "I2", "I3", "EOI"}));
  const Bytes igen = TableOf(read, "igen");
  ASSERT_EQ(igen.size(), 16u);
  // The first kept instrument is the old I1, which used sample 1. The sample headers stay whole,
  // S0 included, so this number must not shift with the instruments.
  EXPECT_EQ(U16(&igen[2]), 1) << "instruments keep their samples";
  EXPECT_EQ(TableOf(read, "shdr"), TableOf(original, "shdr"));
  EXPECT_EQ(TableOf(read, "smpl"), TableOf(original, "smpl"));
  EXPECT_EQ(TableOf(read, "ifil"), TableOf(original, "ifil"));
}

TEST_F(SoundfontSubsetTest, WhatIsNoSoundfontGivesNoView) {
  Bytes broken = Soundfont({{"Grand", 0, 0, 0}}, 1);
  EXPECT_TRUE(SoundfontSubset::Make(Write(broken), {{0, 0}}).has_value());
  // Byte 8 is the first after the RIFF tag and size, where the form type stands.
  broken[8] = 'x';  // not "sfbk"
  EXPECT_FALSE(SoundfontSubset::Make(Write(broken), {{0, 0}}).has_value());
  const Bytes pointsPastItsInstruments = Soundfont({{"Grand", 0, 0, 7}}, 1);
  EXPECT_FALSE(SoundfontSubset::Make(Write(pointsPastItsInstruments), {{0, 0}}).has_value());
  EXPECT_FALSE(SoundfontSubset::Make(path_ + ".missing", {{0, 0}}).has_value());
}

// A format 0 file with one track and 96 ticks per quarter note. Lengths here are big-endian,
// unlike those in the soundfont.
Bytes Midi(const Bytes& track) {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  const uint32_t n = uint32_t(track.size());
  b.insert(b.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

TEST(PresetsOfMidi, EveryProgramWithTheBanksOfItsChannelAndTheDrumKits) {
  const Bytes track = {0x00, 0xFF, 0x03, 0x02, 'h',  'i',         // a track name
                       0x00, 0xB0, 0x00, 0x08,                    // channel 0: bank 8
                       0x00, 0xC0, 0x05,                          // then program 5
                       0x10, 0x90, 0x40, 0x7F, 0x10, 0x40, 0x00,  // a note, its end in running status
                       0x00, 0xF0, 0x02, 0x7E, 0xF7,              // a system exclusive message
                       0x00, 0xC9, 0x10,                          // drum channel: kit 16
                       0x00, 0xFF, 0x2F, 0x00};
  const std::set<SoundfontPreset> presets = PresetsOfMidi(Midi(track));
  // Programs are paired with banks regardless of order: channel 0 gives programs 0 (its starting
  // value) and 5, each in banks 0 and 8. Channel 9 counts as bank 128. Finding kit 16 also shows
  // that running status and the system exclusive length were stepped over correctly.
  for (const SoundfontPreset p : {SoundfontPreset{0, 0}, {0, 5}, {8, 0}, {8, 5}, {128, 0}, {128, 16}})
    EXPECT_TRUE(presets.contains(p)) << p.Bank << ":" << p.Program;
  EXPECT_FALSE(presets.contains({0, 16})) << "a drum kit is no melodic program";
  EXPECT_TRUE(PresetsOfMidi(Bytes{'R', 'I', 'F', 'F'}).empty());
  const Bytes cut = Midi({0x00, 0xC0});  // the program change lost its data byte
  EXPECT_FALSE(PresetsOfMidi(cut).contains({0, 1}));
}

}  // namespace
}  // namespace platform
