#include "app/local_texts.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/resource_archive.h"

namespace {

std::vector<uint8_t> Text(const std::string& s) {
  std::vector<uint8_t> bytes(4 + s.size());
  const auto n = static_cast<uint32_t>(s.size());
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
  std::copy(s.begin(), s.end(), bytes.begin() + 4);
  return bytes;
}

std::unique_ptr<TGPResource> GermanKeys() {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "Key_Space_407", Text("Leertaste"));
  writer.AddEntry("Strings", "Key_Left_407", Text("Links"));
  writer.AddEntry("Strings", "Key_Up_407", Text(""));
  return std::make_unique<TGPResource>(std::make_unique<TMemoryStream>(writer.Build()), "main.bif");
}

TEST(LocalTexts, NamedKeysReadInThePlayersLanguageAndFindTheirWayBack) {
  auto archive = GermanKeys();
  struct Case {
    int32_t code;
    const char* language;
    const char* shown;
    int32_t back;  // the code the shown name gives back
  };
  const Case cases[] = {
      {32, "407", "Leertaste", 32},
      {37, "407", "Links", 37},
      {38, "407", "Up", 38},     // an empty translation falls back to the name
      {32, "419", "Space", 32},  // a language without the entry too
      {65, "407", "A", 65},
      {113, "407", "F2", -1},  // function keys have no way back from their names
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownKeyName(archive.get(), c.language, c.code), c.shown) << c.code;
    EXPECT_EQ(ShownKeyCode(archive.get(), c.language, c.shown), c.back) << c.shown;
  }
  // The English name is still understood where the language names the key otherwise.
  EXPECT_EQ(ShownKeyCode(archive.get(), "407", "Space"), 32);
  EXPECT_EQ(ShownKeyCode(archive.get(), "407", "Leertaste!"), -1);
  EXPECT_EQ(ShownKeyName(nullptr, "407", 32), "Space");
}

}  // namespace
