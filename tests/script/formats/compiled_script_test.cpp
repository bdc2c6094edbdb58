/*
 * Checks the compiled script reader against byte streams built by hand and against the writer's
 * own output. Script lays out the bytes and Read turns them into a TCompiledScript, so a test can
 * state exactly which input is accepted or thrown out. The CodeLine tests work on the word lists
 * themselves, without any stream.
 */
#include "script/formats/compiled_script.h"

#include <gtest/gtest.h>

#include "data/byte_stream.h"

namespace {

std::vector<uint8_t> Script(std::vector<std::pair<int32_t, std::vector<int32_t>>> sections,
                            const char* signature = "_CPC") {
  // Layout: four signature bytes, the section count, then for each section its event number, word
  // count and words. {{1, {1, 2, 3}}} gives 4 + 4 + 8 + 12 = 28 bytes.
  ByteWriter out;
  out.Bytes(signature, 4);
  out.I32(static_cast<int32_t>(sections.size()));
  for (const auto& [event, words] : sections) {
    out.I32(event);
    out.I32(static_cast<int32_t>(words.size()));
    for (int32_t w : words) out.I32(w);
  }
  return out.Take();
}

TCompiledScript Read(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  return ReadCompiledScript(stream);
}

}  // namespace

TEST(CompiledScript, WrittenScriptReadsBack) {
  TCompiledScript s;
  s.Lines.emplace_back("ONCREATE", TGPCodeLine({7, 1, 4, -1, 1, 12}));
  s.Lines.emplace_back("VAR", TGPCodeLine());
  TCompiledScript back = Read(WriteCompiledScript(s));
  ASSERT_EQ(back.Lines.size(), 2u);
  EXPECT_EQ(back.FindLine("ONCREATE")->Words, s.Lines[0].second.Words);
  EXPECT_EQ(back.FindLine("VAR")->Size(), 0);
  EXPECT_EQ(back.FindLine("oncreate"), nullptr);
}

TEST(CompiledScript, RepeatedSectionReplacesTheEarlierWordsInPlace) {
  // Event 11 comes twice: its words become {4}, yet it stays ahead of event 2 because the first
  // slot is reused.
  auto s = Read(Script({{11, {1, 2, 3}}, {2, {9}}, {11, {4}}}));
  ASSERT_EQ(s.Lines.size(), 2u);
  EXPECT_EQ(s.Lines[0].first, "ONCOLLISION");
  EXPECT_EQ(s.Lines[0].second.Words, std::vector<int32_t>{4});
}

TEST(CompiledScript, MalformedScriptsAreRefused) {
  EXPECT_THROW(Read(Script({}, "_CPX")), EScriptSignature);
  EXPECT_THROW(Read(Script({{14, {}}})), EReadError);
  EXPECT_THROW(Read(Script({{0, {}}})), EReadError);
  auto cut = Script({{1, {1, 2, 3}}});
  // Cuts into the last word, so the section promises three words but holds only two whole ones.
  cut.resize(cut.size() - 2);
  EXPECT_THROW(Read(cut), EReadError);
  // A huge word count is refused before anything is allocated.
  ByteWriter huge;
  huge.Bytes("_CPC", 4);
  huge.I32(1);
  huge.I32(1);
  huge.I32(0x7FFFFFFF);
  EXPECT_THROW(Read(huge.Take()), EReadError);
}

TEST(CodeLine, ReadingNeverLeavesTheLine) {
  TGPCodeLine line({10, 20});
  EXPECT_EQ(line.Peek(1), 20);
  EXPECT_EQ(line.Peek(2), 0);
  EXPECT_EQ(line.Peek(-1), 0);
  // A skip past the end is not carried out at all: IP stays at 0 instead of stopping at 2.
  line.Skip(5);
  EXPECT_EQ(line.IP, 0);
  EXPECT_EQ(line.Next(), 10);
  EXPECT_EQ(line.Next(), 20);
  EXPECT_EQ(line.Next(), 0);
  EXPECT_EQ(line.IP, 2);
}

TEST(CodeLine, InlineStringsPackFourCharactersToAWord) {
  auto words = EncodeInlineString("SELF1");
  // The length comes first, then the characters, lowest byte first: 'S' is 0x53, 'E' 0x45, 'L'
  // 0x4C, 'F' 0x46. The fifth character takes a word of its own, padded with zeros.
  EXPECT_EQ(words, (std::vector<int32_t>{5, 0x464C4553, '1'}));
  words.push_back(99);
  TGPCodeLine line(words);
  EXPECT_EQ(line.NextString(), "SELF1");
  EXPECT_EQ(line.Next(), 99);
  // A length that claims more than the line holds reads what is there.
  TGPCodeLine shortLine({400, 0x41414141});
  EXPECT_EQ(shortLine.NextString(), "AAAA");
  // The stored length is capped at 256.
  EXPECT_EQ(EncodeInlineString(std::string(300, 'x'))[0], 256);
}

TEST(CompiledScript, EntryNameDropsFolderAndExtension) {
  EXPECT_EQ(ScriptEntryName("Scripts/Ball.cds"), "Ball");
  EXPECT_EQ(ScriptEntryName("Ball"), "Ball");
  // Four characters are dropped from the dot on, here ".bcd", whatever the extension's real
  // length.
  EXPECT_EQ(ScriptEntryName("a.bcdef"), "aef");
}
