#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/paths.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts the old value back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string CleanFolder(const char* name) {
  const fs::path folder = fs::path(TZB_TEST_TMP) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

TEST(UserData, FolderFollowsTheOverrideThenTheBaseDirectoryRules) {
  struct Case {
    const char* data;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/tmp/mine", "/x/share", "/home/p", "/tmp/mine/"},
      {"/tmp/mine/", nullptr, "/home/p", "/tmp/mine/"},
      {nullptr, "/x/share", "/home/p", "/x/share/tezbrolin/"},
      {"", "/x/share", "/home/p", "/x/share/tezbrolin/"},
      {nullptr, "relative/share", "/home/p", "/home/p/.local/share/tezbrolin/"},  // invalid: ignored
      {nullptr, nullptr, "/home/p", "/home/p/.local/share/tezbrolin/"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv data("TEZBROLIN_DATA", c.data), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(UserDataFolder(), c.expected) << (c.data ? c.data : "-") << " " << (c.xdg ? c.xdg : "-");
  }
}

TEST(UserData, ShippedFileIsCopiedOnceAndTheCopyIsKept) {
  const std::string root = CleanFolder("user_data_copy");
  const std::string shipped = root + "/Resource", user = root + "/user";
  fs::create_directories(shipped);
  std::ofstream(shipped + "/saves.bif", std::ios::binary) << "shipped";
  ScopedEnv data("TEZBROLIN_DATA", user.c_str());

  // The user folder is made on first use; the copy is what the program writes to.
  const std::string copy = UserDataFile("saves.bif", shipped);
  EXPECT_EQ(copy, user + "/saves.bif");
  EXPECT_EQ(Contents(copy), "shipped");
  std::ofstream(copy, std::ios::binary) << "played";
  std::ofstream(shipped + "/saves.bif", std::ios::binary) << "shipped again";
  EXPECT_EQ(Contents(UserDataFile("saves.bif", shipped)), "played");
  // A shipped name in another case is found the way data names files.
  std::ofstream(shipped + "/OTHER.BIF", std::ios::binary) << "other";
  EXPECT_EQ(Contents(UserDataFile("other.bif", shipped)), "other");
}

TEST(UserData, ReadOnlyProgramFolderWorksAndUnwritableUserFolderFallsBack) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string root = CleanFolder("user_data_readonly");
  const std::string shipped = root + "/Resource";
  fs::create_directories(shipped);
  std::ofstream(shipped + "/saves.bif", std::ios::binary) << "shipped";
  ::chmod(shipped.c_str(), 0555);
  {
    ScopedEnv data("TEZBROLIN_DATA", (root + "/user").c_str());
    EXPECT_EQ(Contents(UserDataFile("saves.bif", shipped)), "shipped");
    EXPECT_TRUE(fs::exists(root + "/user/saves.bif"));
  }
  // Where no copy can be made the program still reads the shipped defaults.
  const std::string locked = root + "/locked";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0555);
  {
    ScopedEnv data("TEZBROLIN_DATA", locked.c_str());
    EXPECT_EQ(UserDataFile("saves.bif", shipped), shipped + "/saves.bif");
  }
  ::chmod(shipped.c_str(), 0755);
  ::chmod(locked.c_str(), 0755);
}

TEST(UserData, DurableWriteReplacesWholeFileAndKeepsItsMode) {
  const std::string root = CleanFolder("user_data_durable");
  const std::string path = root + "/settings.bif";
  std::ofstream(path, std::ios::binary) << "old contents";
  ::chmod(path.c_str(), 0600);
  ASSERT_TRUE(WriteFileDurably(path, "new", 3));
  EXPECT_EQ(Contents(path), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A folder that does not exist: nothing is written and the caller is told.
  EXPECT_FALSE(WriteFileDurably(root + "/absent/settings.bif", "x", 1));
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST(UserData, ConcurrentFirstUseNeverPutsTheShippedFileBackOverASave) {
  // Many programs start on an empty data folder at once; each adds its save to the file (one at
  // a time, as the saved-games archive does) as soon as it has its copy. No save may be replaced
  // by a first copy made a moment later.
  const std::string root = CleanFolder("user_data_first_use");
  const std::string shipped = root + "/Resource";
  fs::create_directories(shipped);
  std::ofstream(shipped + "/saves.bif", std::ios::binary) << "shipped";
  for (int round = 0; round < 20; ++round) {
    const std::string user = root + "/user" + std::to_string(round);
    ScopedEnv data("TEZBROLIN_DATA", user.c_str());
    std::mutex oneSaveAtATime;
    std::vector<std::thread> writers;
    for (int i = 0; i < 12; ++i)
      writers.emplace_back([&, i] {
        const std::string copy = UserDataFile("saves.bif", shipped);
        ASSERT_EQ(copy, user + "/saves.bif");
        std::lock_guard lock(oneSaveAtATime);
        const std::string saved = Contents(copy) + " " + std::to_string(i);
        ASSERT_TRUE(WriteFileDurably(copy, saved.data(), saved.size()));
      });
    for (auto& w : writers) w.join();
    const std::string kept = Contents(user + "/saves.bif");
    for (int i = 0; i < 12; ++i)
      EXPECT_NE((kept + " ").find(" " + std::to_string(i) + " "), std::string::npos)
          << "round " << round << ": save " << i << " lost: " << kept;
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1)
        << "no temporaries left";
  }
}

TEST(UserData, OnlyTemporariesOfInterruptedWritesAreRemoved) {
  const std::string root = CleanFolder("user_data_leftovers");
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  auto make = [&](const std::string& name, bool aged) {
    std::ofstream(root + "/" + name) << "x";
    if (aged) fs::last_write_time(root + "/" + name, old);
  };
  make("settings.bif", true);
  make("settings.bif.Ab12Cd", true);  // a write killed halfway
  make("saves.bif.zzzzzz", true);
  make("saves.bif.Xy98Zw", false);  // just made: its writer is about to lock it
  make("notes.txt", true);
  make("saves.bif.ab-12c", true);  // not a name of ours
  make("saves.bif.Qq11Qq", true);
  const int held = ::open((root + "/saves.bif.Qq11Qq").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // a writer still at work
  EXPECT_EQ(RemoveInterruptedWrites(root), 2);
  ::close(held);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(root)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "saves.bif.Qq11Qq", "saves.bif.Xy98Zw",
                                            "saves.bif.ab-12c", "settings.bif"}));
}

}  // namespace
}  // namespace platform
