/*
 * Checks where an entry is read from: the archive whenever one is given, otherwise a folder file
 * whose name may differ in case. It also checks that a failed read gives an empty result and that
 * a repeated failure is traced once. The fixture puts an entry of the same name but different
 * content in both places, so the first bytes read tell the source.
 */
#include "anim/entry_stream.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "anim/picture_loading.h"
#include "data/bitmap_codec.h"
#include "data/resource_archive.h"
#include "data/streams.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// An archive entry runs on into the next one; the entries here are told apart by their first bytes.
std::string ReadStart(TStream& stream) { return stream.ReadFixedString(12); }

class EntryStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder a test: CTest runs the tests of this file side by side.
    folder_ = std::filesystem::path(TZB_TEST_TMP) /
              (std::string("entry_stream_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run left, so that only the files written below can be found.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    TArchiveWriter writer;
    writer.AddEntry("Classes_Weapons", "Fire_Bal", Bytes("from the archive"));
    TBitmapImage picture;
    picture.Width = 2;
    picture.Height = 1;
    picture.Pixels = {platform::Rgb565(255, 0, 0), platform::Rgb565(0, 0, 255)};
    writer.AddEntry("BMP_Effects", "Spark", EncodeBitmap24(picture));
    writer.AddEntry("BMP_Effects", "Broken", Bytes("BM but no picture"));
    // Same bytes as "Broken" under a name of its own: a failure is traced once per name, so the
    // trace test needs one that no other test here has failed on.
    writer.AddEntry("BMP_Effects", "Damaged", Bytes("BM but no picture"));
    archive_ = std::make_unique<TGPResource>(std::make_unique<TMemoryStream>(writer.Build()), "memory");
    // Upper case on purpose: the tests ask for "Fire_Bal" with ".wp" and must still find this
    // file.
    std::ofstream(folder_ / "FIRE_BAL.WP") << "from the folder";
    std::ofstream(folder_ / "Only_Here.wp") << "only in the folder";
  }
  // The environment belongs to the process, so a variable left set would switch tracing on for
  // later tests run in it.
  void TearDown() override { ::unsetenv("TEZBROLIN_TRACE"); }

  std::string Folder() const { return folder_.string(); }

  std::filesystem::path folder_;
  std::unique_ptr<TGPResource> archive_;
};

TEST_F(EntryStreamTest, TheArchiveWhenThereIsOneElseTheFolderFileFoundIgnoringCase) {
  struct Case {
    const char* what;
    bool withArchive;
    std::string_view section;
    std::string_view entry;
    // Twelve bytes at most, as ReadStart takes: "from the archive" becomes "from the arc".
    std::optional<std::string> content;  // nullopt: no stream
  };
  const Case cases[] = {
      {"entry of the archive", true, "Classes_Weapons", "Fire_Bal", "from the arc"},
      {"entry the archive lacks", true, "Classes_Weapons", "Fire_Alt", std::nullopt},
      {"section the archive lacks", true, "Classes_Unit", "Fire_Bal", std::nullopt},
      {"archive open: the folder is not looked at", true, "Classes_Weapons", "Only_Here", std::nullopt},
      {"folder file, other case", false, "Classes_Weapons", "Fire_Bal", "from the fol"},
      {"no such folder file", false, "Classes_Weapons", "Fire_Alt", std::nullopt},
      {"no name", false, "Classes_Weapons", "", std::nullopt},
  };
  for (const Case& c : cases) {
    TEntryStream stream =
        OpenEntry(c.withArchive ? archive_.get() : nullptr, c.section, c.entry, ".wp", Folder());
    // Fatal, because the stream is dereferenced next when content is expected.
    ASSERT_EQ(static_cast<bool>(stream), c.content.has_value()) << c.what;
    if (c.content) {
      EXPECT_EQ(ReadStart(*stream), *c.content) << c.what;
    }
  }
}

TEST_F(EntryStreamTest, AReadThatRaisesGivesNothingAndPicturesDecodeFromEitherPlace) {
  // The return type is spelled out because a body that only throws would be deduced as void,
  // leaving ReadEntry no value type to wrap.
  const auto raise = [](TStream&) -> int { throw std::runtime_error("damaged"); };
  EXPECT_FALSE(ReadEntry(archive_.get(), "Classes_Weapons", "Fire_Bal", ".wp", raise));
  EXPECT_EQ(ReadEntry(nullptr, "Classes_Weapons", "Fire_Bal", ".wp", ReadStart, Folder()), "from the fol");

  std::optional<platform::Surface> spark = ReadPicture(archive_.get(), "BMP_Effects", "Spark");
  ASSERT_TRUE(spark);
  EXPECT_EQ(spark->Width(), 2);
  // Pure red on the left and blue on the right would show up swapped colour channels after the
  // 24-bit round trip.
  EXPECT_EQ(spark->Row(0)[0], platform::Rgb565(255, 0, 0));
  EXPECT_FALSE(ReadPicture(archive_.get(), "BMP_Effects", "Broken"));
  EXPECT_FALSE(ReadPicture(archive_.get(), "BMP_Effects", "Missing"));
  // Without an archive the folder is searched, and it holds no picture file.
  EXPECT_FALSE(ReadPicture(nullptr, "BMP_Effects", "Spark", Folder()));
}

TEST_F(EntryStreamTest, TheFirstFailureOfANameIsTracedOnce) {
  ::setenv("TEZBROLIN_TRACE", "1", 1);
  testing::internal::CaptureStderr();
  // Three rounds of the same two failures: one missing entry and one entry that is there but does
  // not decode.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(OpenEntry(archive_.get(), "BMP_Unit", "Traced_Once", ".BMP"));
    EXPECT_FALSE(ReadPicture(archive_.get(), "BMP_Effects", "Damaged"));
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  // Counts occurrences in the captured text, moving on one character after each hit.
  const auto count = [&](std::string_view what) {
    size_t n = 0;
    for (size_t at = trace.find(what); at != std::string::npos; at = trace.find(what, at + 1)) ++n;
    return n;
  };
  // "memory" is the name SetUp gave the archive.
  EXPECT_EQ(count("\"BMP_Unit/Traced_Once\": not in the archive memory"), 1u) << trace;
  EXPECT_EQ(count("\"BMP_Effects/Damaged\": "), 1u) << trace;
}

}  // namespace
