/*
 * Tests SingleInstance, which lets one copy of a program hold a lock and lets later copies send it
 * short messages through a Unix datagram socket. A copy calls BecomeFirst; the one that gets the
 * lock listens and collects messages with Receive, and a refused one uses Signal. The lock lies in
 * the runtime folder or, when a data folder is given, in that folder, where the lock file also
 * tells later copies the path of the socket. Both sides mostly live in one process here, as
 * separate objects.
 */
#include "platform/sys/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace platform {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: a socket path must fit in 108 bytes. The process id keeps tests that run in
    // parallel processes apart.
    folder_ =
        std::string(TZB_TEST_TMP) + "/si" + std::to_string(::getpid()) + "_" + std::to_string(++serial_);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  std::string folder_;
  // Static because the framework makes a new fixture object for each test; an ordinary member
  // would give each of them the same number.
  static inline int serial_ = 0;
};

TEST_F(SingleInstanceTest, SecondHolderIsRefusedAndItsMessagesReachTheFirst) {
  SingleInstance first("tezbrolin", folder_);
  ASSERT_TRUE(first.BecomeFirst());
  EXPECT_FALSE(first.Failed());
  SingleInstance second("tezbrolin", folder_);
  EXPECT_FALSE(second.BecomeFirst());
  // Being refused is a normal answer, not a failure. Failed is for the case where the lock could
  // not be tried at all.
  EXPECT_FALSE(second.Failed());
  // Receive does not wait: with no message pending it returns an empty optional at once. Messages
  // come out one a call, in the order sent.
  EXPECT_FALSE(first.Receive().has_value());
  ASSERT_TRUE(second.Signal(SingleInstance::Message::Restore));
  ASSERT_TRUE(second.Signal(SingleInstance::Message::Terminate));
  EXPECT_EQ(first.Receive(), SingleInstance::Message::Restore);
  EXPECT_EQ(first.Receive(), SingleInstance::Message::Terminate);
  EXPECT_FALSE(first.Receive().has_value());
  // The files are the owner's only.
  struct stat st {};
  ASSERT_EQ(::stat((folder_ + "/tezbrolin.sock").c_str(), &st), 0);
  // The mask picks the permission bits of group and others: mode 0600 leaves 0, while 0644 would
  // leave 044.
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(SingleInstanceTest, LockPassesOnWhenTheFirstEndsAndStaleSocketIsReplaced) {
  {
    SingleInstance first("tezbrolin", folder_);
    ASSERT_TRUE(first.BecomeFirst());
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/tezbrolin.sock"));
  // A socket file left by a crashed copy does not stop the next one from listening.
  {
    SingleInstance crashed("tezbrolin", folder_);
    ASSERT_TRUE(crashed.BecomeFirst());
    // Copying throws if the source is missing, so this also shows that the lock file exists while
    // the lock is held.
    std::filesystem::copy_file(folder_ + "/tezbrolin.lock", folder_ + "/keep");
  }
  // The object above ended normally and took its socket file along, so the leftover is made by
  // hand. Binding fails on a path that already exists, so BecomeFirst has to remove the file
  // first.
  std::ofstream(folder_ + "/tezbrolin.sock") << "stale";
  SingleInstance next("tezbrolin", folder_);
  ASSERT_TRUE(next.BecomeFirst());
  SingleInstance other("tezbrolin", folder_);
  EXPECT_TRUE(other.Signal(SingleInstance::Message::Restore));
  EXPECT_EQ(next.Receive(), SingleInstance::Message::Restore);
}

TEST_F(SingleInstanceTest, StrangeDatagramsAndAbsentListenerAreHarmless) {
  SingleInstance lonely("tezbrolin", folder_);
  EXPECT_FALSE(lonely.Signal(SingleInstance::Message::Restore));  // nobody listens
  SingleInstance first("tezbrolin", folder_);
  ASSERT_TRUE(first.BecomeFirst());
  SingleInstance differentName("other", folder_);
  // The folder is the same but the name is not, so the message finds no listener and the running
  // copy is not disturbed.
  EXPECT_FALSE(differentName.Signal(SingleInstance::Message::Terminate));
  EXPECT_EQ(SingleInstance::MessageName("tezbrolin", SingleInstance::Message::Restore), "tezbrolin_Restore");
  EXPECT_EQ(SingleInstance::MessageName("tezbrolin", SingleInstance::Message::Terminate),
            "tezbrolin_Terminate");
}

// Copies share a name only when they share the user data folder, however its path is spelt.
TEST_F(SingleInstanceTest, NameForFolderFollowsTheFolderNotItsSpelling) {
  const std::string data = folder_ + "/data";
  std::filesystem::create_directories(data);
  std::filesystem::create_directory_symlink(data, folder_ + "/link");
  const std::string name = SingleInstance::NameForFolder("tezbrolin", data);
  EXPECT_EQ(name.rfind("tezbrolin-", 0), 0u) << name;
  // A slash at the end, a symbolic link, dot parts and a doubled slash all lead to one folder, so
  // the path must be resolved before the name is made from it.
  for (const std::string& same : {data + "/", folder_ + "/link", folder_ + "/./data/../data", data + "//"})
    EXPECT_EQ(SingleInstance::NameForFolder("tezbrolin", same), name) << same;
  // The folders data2 and missing/data do not exist. They still get names of their own, and no
  // error is thrown.
  for (const std::string& other : {folder_ + "/data2", folder_, folder_ + "/missing/data"})
    EXPECT_NE(SingleInstance::NameForFolder("tezbrolin", other), name) << other;
  EXPECT_EQ(SingleInstance::NameForFolder("tezbrolin", ""), "tezbrolin");

  // Two folders, two first copies; a second copy on the first folder is refused.
  SingleInstance first(name, folder_);
  ASSERT_TRUE(first.BecomeFirst());
  SingleInstance beside(SingleInstance::NameForFolder("tezbrolin", folder_ + "/data2"), folder_);
  EXPECT_TRUE(beside.BecomeFirst());
  SingleInstance again(SingleInstance::NameForFolder("tezbrolin", data + "/"), folder_);
  EXPECT_FALSE(again.BecomeFirst());
  ASSERT_TRUE(again.Signal(SingleInstance::Message::Restore));
  EXPECT_EQ(first.Receive(), SingleInstance::Message::Restore);
  EXPECT_FALSE(beside.Receive().has_value());
}

TEST_F(SingleInstanceTest, UnusableFolderMeansRunningWithoutTheRule) {
  SingleInstance nowhere("tezbrolin", folder_ + "/missing");
  // With no place for the lock the program is allowed to start, so true here does not prove that
  // it is alone; Failed tells the difference.
  EXPECT_TRUE(nowhere.BecomeFirst());
  EXPECT_TRUE(nowhere.Failed());
}

TEST_F(SingleInstanceTest, TheLockInTheDataFolderHoldsWhateverTheRuntimeFolder) {
  const std::string data = folder_ + "/data";
  std::filesystem::create_directories(folder_ + "/run1");
  std::filesystem::create_directories(folder_ + "/run2");
  SingleInstance first("tezbrolin", folder_ + "/run1", data);
  ASSERT_TRUE(first.BecomeFirst());
  EXPECT_FALSE(first.Failed());
  EXPECT_TRUE(std::filesystem::exists(data + "/running.lock"));
  // Another runtime folder, or none usable at all: still the second copy, and still heard.
  for (const std::string& runtime : {folder_ + "/run2", folder_ + "/missing"}) {
    // The runtime folder differs from the first copy's or is missing, so the second copy cannot
    // work out the socket path from it and has to take it from the lock file in the data folder.
    SingleInstance second("tezbrolin", runtime, data);
    EXPECT_FALSE(second.BecomeFirst()) << runtime;
    ASSERT_TRUE(second.Signal(SingleInstance::Message::Restore)) << runtime;
    EXPECT_EQ(first.Receive(), SingleInstance::Message::Restore);
  }
}

TEST_F(SingleInstanceTest, MessageWaitsForTheFirstCopyToListen) {
  // The first copy has taken the lock but not opened its socket yet.
  const std::string data = folder_ + "/data";
  std::filesystem::create_directories(data);
  const int lock = ::open((data + "/running.lock").c_str(), O_RDWR | O_CREAT, 0600);
  // A flock lock belongs to the open file and not to the process, so the SingleInstance made below
  // is refused just as another program would be.
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const std::string socketPath = folder_ + "/late.sock";
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure starts zeroed, so the copied path is ended by a zero byte without copying one.
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size());
    ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const std::string line = socketPath + "\n";
    // Written after the socket is bound, so whoever reads the path finds a listener there. The
    // name late.sock follows from nothing else, so this line is the second copy's only way to it.
    ASSERT_EQ(::pwrite(lock, line.data(), line.size(), 0), static_cast<ssize_t>(line.size()));
    char got[64] = {};
    EXPECT_GT(::recv(fd, got, sizeof got, 0), 0);
    EXPECT_STREQ(got, "tezbrolin_Restore");
    ::close(fd);
  });
  SingleInstance second("tezbrolin", folder_, data);
  EXPECT_FALSE(second.BecomeFirst());
  // Signal starts while the lock file is still empty, and so has to keep trying for the 300 ms
  // until the path appears.
  EXPECT_TRUE(second.Signal(SingleInstance::Message::Restore)) << "the message is not lost";
  // Must come before the lock is closed: the thread writes through that descriptor and refers to
  // locals of this test.
  late.join();
  ::close(lock);
}

TEST_F(SingleInstanceTest, TakingTheDataFolderRemovesWhatInterruptedWritesLeft) {
  const std::string data = folder_ + "/data";
  std::filesystem::create_directories(data);
  std::ofstream(data + "/saves.bif.a1B2c3") << "half a save";
  // Dated one minute back, so the test shows removal for a leftover of that age and says nothing
  // of a file written just now.
  std::filesystem::last_write_time(data + "/saves.bif.a1B2c3",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  std::ofstream(data + "/saves.bif") << "the saves";
  SingleInstance first("tezbrolin", folder_, data);
  ASSERT_TRUE(first.BecomeFirst());
  EXPECT_FALSE(std::filesystem::exists(data + "/saves.bif.a1B2c3"));
  // The finished file shares the start of its name with the leftover, so the clearing must go by
  // the added ending.
  EXPECT_TRUE(std::filesystem::exists(data + "/saves.bif"));
}

}  // namespace
}  // namespace platform
