#include "data/archive_update.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "data/resource_archive.h"

namespace fs = std::filesystem;

namespace {

// Two entries that one update always changes together, like a saved game's record and its
// preview: every byte of both holds the update's generation.
constexpr size_t kRecordSize = 140;
constexpr size_t kPictureSize = 60000;

std::string Folder(const char* name) {
  const fs::path folder = fs::path(TZB_TEST_TMP) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

void MakeArchive(const std::string& path) {
  TArchiveWriter writer;
  writer.AddEntry("Save_User", "Save_1", std::vector<uint8_t>(kRecordSize, 0));
  writer.AddEntry("Save_BMP", "Save_1", std::vector<uint8_t>(kPictureSize, 0));
  writer.SaveToFile(path);
}

bool WriteGeneration(const std::string& path, uint8_t generation) {
  return UpdateArchiveFile(path, [&](TGPResource& archive) {
    const std::vector<uint8_t> record(kRecordSize, generation), picture(kPictureSize, generation);
    return archive.WriteRecord("Save_User", "Save_1", record.data(), record.size()) &&
           archive.WriteRecord("Save_BMP", "Save_1", picture.data(), picture.size());
  });
}

// The generation both entries hold, or -1 when the archive does not open or the entries are torn
// or disagree.
int ReadGeneration(const std::string& path) {
  TGPResource archive(path, fmOpenReadShared);
  if (archive.Status != TGPResource::kStatusOpen) return -1;
  std::vector<uint8_t> record(kRecordSize), picture(kPictureSize);
  if (!archive.ReadRecord("Save_User", "Save_1", record.size(), record.data()) ||
      !archive.ReadRecord("Save_BMP", "Save_1", picture.size(), picture.data()))
    return -1;
  const uint8_t g = record[0];
  const auto same = [g](uint8_t b) { return b == g; };
  return std::all_of(record.begin(), record.end(), same) && std::all_of(picture.begin(), picture.end(), same)
             ? g
             : -1;
}

TEST(ArchiveUpdate, ChangesEntriesInPlaceAndRefusesToGrow) {
  const std::string path = Folder("archive_update_basic") + "/saves.bif";
  MakeArchive(path);
  const auto sizeBefore = fs::file_size(path);
  ASSERT_TRUE(WriteGeneration(path, 7));
  EXPECT_EQ(ReadGeneration(path), 7);
  EXPECT_EQ(fs::file_size(path), sizeBefore);

  // A write past the entry's end (here: past the end of the file) changes nothing at all.
  const std::vector<uint8_t> tooLong(kPictureSize + 1, 9);
  EXPECT_FALSE(UpdateArchiveFile(path, [&](TGPResource& archive) {
    archive.WriteRecord("Save_User", "Save_1", std::vector<uint8_t>(kRecordSize, 9).data(), kRecordSize);
    return archive.WriteRecord("Save_BMP", "Save_1", tooLong.data(), tooLong.size());
  }));
  EXPECT_EQ(ReadGeneration(path), 7);
  // A change that gives up is not written either.
  EXPECT_FALSE(UpdateArchiveFile(path, [&](TGPResource& archive) {
    archive.WriteRecord("Save_User", "Save_1", std::vector<uint8_t>(kRecordSize, 9).data(), kRecordSize);
    return false;
  }));
  EXPECT_EQ(ReadGeneration(path), 7);
  // No temporary files are left behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(ArchiveUpdate, MissingOrDamagedFilesAreNotWritten) {
  const std::string folder = Folder("archive_update_bad");
  EXPECT_FALSE(WriteGeneration(folder + "/missing.bif", 1));
  EXPECT_FALSE(fs::exists(folder + "/missing.bif"));
  const std::string damaged = folder + "/damaged.bif";
  std::FILE* f = std::fopen(damaged.c_str(), "wb");
  std::fputs("not an archive", f);
  std::fclose(f);
  EXPECT_FALSE(WriteGeneration(damaged, 1));
  EXPECT_EQ(fs::file_size(damaged), std::strlen("not an archive"));
}

// A writer killed at random moments, again and again, never leaves an archive that fails to
// open or whose entries are torn or disagree: after every kill it holds one whole generation.
TEST(ArchiveUpdate, KilledWritersNeverLeaveATornArchive) {
  const std::string path = Folder("archive_update_crash") + "/saves.bif";
  MakeArchive(path);

  // How long one update takes here, so the kills spread over whole updates.
  const auto start = std::chrono::steady_clock::now();
  for (uint8_t g = 1; g <= 5; ++g) ASSERT_TRUE(WriteGeneration(path, g));
  const auto perUpdate = std::max<int64_t>(
      50, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                  .count() /
              5);

  std::mt19937 random(12);
  int lastSeen = ReadGeneration(path);
  ASSERT_EQ(lastSeen, 5);
  int advanced = 0;
  // A forked writer may start slowly (a sanitizer build, a busy machine): while no kill lands
  // after a whole update, the kills spread over a longer time.
  int64_t window = 3 * perUpdate;
  int sinceAdvance = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child writes generation after generation until it is killed.
      for (uint8_t g = static_cast<uint8_t>(lastSeen + 1);; g = static_cast<uint8_t>(g == 255 ? 1 : g + 1))
        WriteGeneration(path, g);
    }
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int64_t>(0, window)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const int now = ReadGeneration(path);
    ASSERT_NE(now, -1) << "torn archive after trial " << trial;
    if (now != lastSeen) {
      ++advanced;
      sinceAdvance = 0;
    } else if (++sinceAdvance == 20) {
      window *= 2;
      sinceAdvance = 0;
    }
    lastSeen = now;
  }
  // Leftover temporary files of killed writers do not disturb the archive; the kills landed
  // both between and inside updates.
  EXPECT_GT(advanced, 0);
}

}  // namespace
