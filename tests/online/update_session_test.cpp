/*
 * Runs the library's update calls against the loopback server and checks what they return, what
 * they request and what they leave on disk. A test first fetches the list of updates, then filters
 * it into titles or downloads by title; before a fetch there is no list. Scripted replies can be
 * replaced between calls, so a file's address may answer differently once the list is in.
 * Downloads return only when the transfers are over, so tests that watch or cancel one use a
 * second thread.
 */
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "scripted_server.h"

namespace kolvatra_test {
namespace {

std::string FileOf(size_t bytes, char fill) { return std::string(bytes, fill); }

class UpdateSessionTest : public ScriptedServerTest {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    Serve("/files/f1.zip", {200, FileOf(3000, '1')});
    Serve("/files/f2.zip", {200, FileOf(2000, '2')});
    Serve("/files/f3.zip", {200, FileOf(1000, '3')});
    // Fields in order: file name, title, name, version, kind, price, location, size. Runs of
    // spaces are to be closed up, so the first title is listed as "Level Pack". The third size is
    // not a number, yet that line still counts; only the last one, a field short, is dropped.
    Serve("/cgi-bin/get_updt.pl",
          {200,
           "f1.zip || Level   Pack ||levels||1.0||free||0.00||127.0.0.1/files/||3000||\r\n"
           "f2.zip||Music||music||2.0||shareware||4.95||127.0.0.1/files/||2000||\r\n"
           "f3.zip||Big Pack||big||1.0||paid||9.99||127.0.0.1/files/||x||\r\n"
           "bad||only||seven||fields||free||0.00||127.0.0.1/files/||\r\n"});
  }
  // Reads the setup before writing it, so that the fields other than Language go back as they
  // were.
  void SetLanguage(const char* code) {
    Owned<TInternetSetup> s;
    game_->GetInternetSetup(s.get());
    Set(s->Language, code);
    game_->SetInternetSetup(s.get());
  }
  // The call answers S_OK even when the fetch fails; failure shows as a count of -1. No test
  // expects -5, so a count that was never written stands out.
  int32_t Fetch() {
    int32_t count = -5;
    EXPECT_EQ(game_->GetUpdateCount(&count), S_OK);
    return count;
  }
  // Gives the titles, joined by CR LF, and their number; -1 stands for no list, while 0 means that
  // the filter let nothing through.
  std::pair<std::string, int32_t> List(bool skipInstalled, bool showPrice, bool free, bool shareware,
                                       bool paid) {
    com::Bstr list;
    int32_t count = -5;
    EXPECT_EQ(game_->GetUpdateList(list.Receive(), skipInstalled ? kTrue : kFalse, showPrice ? kTrue : kFalse,
                                   free ? kTrue : kFalse, shareware ? kTrue : kFalse, paid ? kTrue : kFalse,
                                   &count),
              S_OK);
    return {list.Utf8(), count};
  }
  int32_t Download(const std::string& titles) {
    com::Bstr t = com::Bstr::FromUtf8(titles);
    int32_t count = -5;
    EXPECT_EQ(game_->DownloadUpdates(t.Get(), &count), S_OK);
    return count;
  }
  // GetStatus fills this by position, so the members must stay in its order: two swapped int32_t
  // members would still compile.
  struct Status {
    std::string currentFile;
    int32_t index, fileCount, currentSize, currentReceived, totalSize, totalReceived, downloadedCount;
    std::string downloaded, failed;
  };
  Status GetStatus() {
    Owned<TCurrentDownloadStatus> s;
    game_->GetDownloadStatus(s.get());
    return {Text(s->CurrentFile), s->CurrentIndex, s->FileCount,     s->CurrentSize,
            s->CurrentReceived,   s->TotalSize,    s->TotalReceived, s->DownloadedCount,
            Text(s->Downloaded),  Text(s->Failed)};
  }
  std::vector<std::string> Requested() {
    std::vector<std::string> targets;
    for (const HttpRequest& r : server_->Requests()) targets.push_back(r.target);
    return targets;
  }
  fs::path UpdateFolder() const { return dir_ / "UpDate"; }
};

TEST_F(UpdateSessionTest, ListRequestAndCount) {
  EXPECT_EQ(List(false, false, true, true, true).second, -1) << "no list fetched yet";
  SetLanguage("0407");
  EXPECT_EQ(Fetch(), 3) << "the line with seven fields is not an entry";
  EXPECT_EQ(Requested().back(), "/cgi-bin/get_updt.pl?lng=grm&pr=tezbrolin&vr=1.00");
  // The body is a well-formed entry with eight fields, so only the status 500 can make this fetch
  // fail.
  Serve("/cgi-bin/get_updt.pl", {500, "f1.zip||a||b||c||free||0.00||l||1||"});
  EXPECT_EQ(Fetch(), -1);
  Serve("/cgi-bin/get_updt.pl", Huge(size_t(64) << 20));
  EXPECT_EQ(Fetch(), -1);
}

TEST_F(UpdateSessionTest, FilteringAndPrices) {
  SetLanguage("0407");
  ASSERT_EQ(Fetch(), 3);
  struct Case {
    bool skip, price, free, shareware, paid;
    const char* expected;
    int32_t count;
  } cases[] = {
      {false, false, true, true, true, "Level Pack\r\nMusic\r\nBig Pack", 3},
      {false, true, true, true, true, "Level Pack (Kostenlos)\r\nMusic (4.95 $)\r\nBig Pack (9.99 $)", 3},
      {false, false, true, false, false, "Level Pack", 1},
      {false, false, false, true, true, "Music\r\nBig Pack", 2},
      {false, false, false, false, false, "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(List(c.skip, c.price, c.free, c.shareware, c.paid),
              std::make_pair(std::string(c.expected), c.count));

  // Installed updates are matched by the third field, "music", and not by the title "Music".
  com::Bstr name = com::Bstr::FromUtf8("music"), version = com::Bstr::FromUtf8("2.0"),
            other = com::Bstr::FromUtf8("1.9");
  // The list offers 2.0, so an installed 1.9 does not hide the entry: name and version must both
  // match.
  game_->AddInstalled(name.Get(), other.Get());
  EXPECT_EQ(List(true, false, true, true, true).first, "Level Pack\r\nMusic\r\nBig Pack")
      << "another version";
  game_->AddInstalled(name.Get(), version.Get());
  EXPECT_EQ(List(true, false, true, true, true).first, "Level Pack\r\nBig Pack");
  EXPECT_EQ(List(false, false, true, true, true).first, "Level Pack\r\nMusic\r\nBig Pack");

  // No new fetch follows: the price words are chosen when the list is asked for, and 0410 gets the
  // English one.
  SetLanguage("0410");
  EXPECT_EQ(List(false, true, true, false, false).first, "Level Pack (Free)");
}

TEST_F(UpdateSessionTest, InstalledListFromAFile) {
  const fs::path file = dir_ / "installed.txt";
  // The temporary stream closes the file at the end of the statement, before the library reads it.
  // Spaces around a field and blank lines must not reach the lists.
  std::ofstream(file) << "levels ||  1.0||\nmusic||2.0||\n\n";
  com::Bstr path = com::Bstr::FromUtf8(file.string());
  game_->LoadInstalledList(path.Get());
  com::Bstr names, versions;
  game_->GetInstalledList(names.Receive(), versions.Receive());
  EXPECT_EQ(names.Utf8(), "levels\r\nmusic");
  EXPECT_EQ(versions.Utf8(), "1.0\r\n2.0");
  ASSERT_EQ(Fetch(), 3);
  EXPECT_EQ(List(true, false, true, true, true).first, "Big Pack");

  com::Bstr missing = com::Bstr::FromUtf8((dir_ / "none.txt").string());
  game_->LoadInstalledList(missing.Get());
  game_->GetInstalledList(names.Receive(), versions.Receive());
  EXPECT_EQ(names.Utf8(), "levels\r\nmusic") << "a missing file changes nothing";
}

TEST_F(UpdateSessionTest, DownloadsWithProgress) {
  ASSERT_EQ(Fetch(), 3);
  // The list still says 2000 bytes while 20000 will come, which keeps the two totals apart: 3000 +
  // 2000 = 5000 expected, 3000 + 20000 = 23000 received.
  Serve("/files/f2.zip", Slow(FileOf(20000, '2'), 5));
  std::atomic<bool> done{false};
  std::vector<int32_t> seen;  // CurrentReceived while the second file runs
  // Only this thread touches seen until join, so the vector needs no lock.
  std::thread poller([&] {
    while (!done) {
      const Status s = GetStatus();
      if (s.index == 2 && s.currentFile == "f2.zip") seen.push_back(s.currentReceived);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  const int32_t count = Download("Level Pack\r\nMusic\r\nNo Such Title");
  // Must come before join, or the poller would loop for ever. The ASSERT lines wait until after
  // join, because leaving the test with a joinable thread ends the process.
  done = true;
  poller.join();
  EXPECT_EQ(count, 2);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int32_t r) { return r > 0 && r < 20000; }))
      << "progress shows part of the file while it arrives";

  const Status s = GetStatus();
  EXPECT_EQ(s.fileCount, 2) << "an unknown title is not counted";
  EXPECT_EQ(s.totalSize, 5000) << "from the sizes the list gives";
  EXPECT_EQ(s.downloadedCount, 2);
  EXPECT_EQ(s.totalReceived, 23000) << "the bytes that came, each file once";
  EXPECT_EQ(s.downloaded, "f1.zip\r\nf2.zip");
  EXPECT_EQ(s.failed, "");
  std::ifstream f2(UpdateFolder() / "f2.zip", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f2), {}), FileOf(20000, '2'));
  EXPECT_TRUE(fs::exists(UpdateFolder() / "f1.zip"));

  // An error page is not taken for the file.
  Serve("/files/f1.zip", {404, "not found"});
  EXPECT_EQ(Download("Level Pack"), 0);
  EXPECT_EQ(GetStatus().failed, "f1.zip");
  EXPECT_EQ(fs::file_size(UpdateFolder() / "f1.zip"), 3000u) << "the earlier download stays";
}

TEST_F(UpdateSessionTest, FreeDownloadsLeavePaidFilesAlone) {
  ASSERT_EQ(Fetch(), 3);
  int32_t count = -5;
  EXPECT_EQ(game_->DownloadFreeUpdates(kFalse, &count), S_OK);
  // The free f1.zip and the shareware f2.zip; shareware is not held back like paid files.
  EXPECT_EQ(count, 2);
  const auto requested = Requested();
  EXPECT_EQ(std::count(requested.begin(), requested.end(), "/files/f3.zip"), 0);
  EXPECT_FALSE(fs::exists(UpdateFolder() / "f3.zip"));
}

TEST_F(UpdateSessionTest, CancellingDuringTheSecondOfThreeFiles) {
  ASSERT_EQ(Fetch(), 3);
  Serve("/files/f2.zip", Slow(FileOf(200 * 1024, '2'), 20));
  std::atomic<bool> finished{false};
  int32_t count = -5;
  std::thread worker([&] {
    count = Download("Level Pack\r\nMusic\r\nBig Pack");
    finished = true;
  });
  bool cancelled = false;
  // Gives up after 1000 rounds of 5 ms, about 5 s, or when the download ends first, so this loop
  // cannot hang.
  for (int i = 0; i < 1000 && !finished; ++i) {
    const Status s = GetStatus();
    // Waiting for the first bytes makes sure that the cancel meets a transfer under way, not the
    // gap between two files.
    if (s.index == 2 && s.currentReceived > 0) {
      game_->CancelDownload(kTrue);
      cancelled = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker.join();
  ASSERT_TRUE(cancelled) << "the second file was never seen running";
  EXPECT_EQ(count, 1);
  const Status s = GetStatus();
  EXPECT_EQ(s.downloaded, "f1.zip");
  EXPECT_EQ(s.failed, "f2.zip") << "the aborted transfer counts as failed";
  const auto requested = Requested();
  EXPECT_EQ(std::count(requested.begin(), requested.end(), "/files/f3.zip"), 0)
      << "no third file after a cancel";
  EXPECT_FALSE(fs::exists(UpdateFolder() / "f2.zip"));
  EXPECT_FALSE(fs::exists(UpdateFolder() / "f2.zip.part")) << "no torso of the aborted file";
}

TEST_F(UpdateSessionTest, AServerThatTricklesIsGivenUpAndLeavesNoFile) {
  // 100 bytes at one per 500 ms take 50 s; 1048576 bytes are 512 pieces of 2048, at 100 ms each
  // 51.2 s. In the second case 60 time-outs of 50 ms come to 3 s.
  struct Case {
    const char* what;
    HttpReply reply;
    int timeoutMs;
  };
  // Either would take 50 s to come whole: the transfer fails long before.
  const Case cases[] = {
      {"a byte every half second", Trickle(FileOf(100, '2'), 500), 1000},
      {"above the minimum rate, but for longer than 60 time-outs", Trickle(FileOf(1 << 20, '2'), 100, 2048),
       50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owned<TInternetSetup> s;
    game_->GetInternetSetup(s.get());
    s->Timeout = c.timeoutMs;
    game_->SetInternetSetup(s.get());
    ASSERT_EQ(Fetch(), 3);
    Serve("/files/f2.zip", c.reply);
    EXPECT_EQ(Download("Music"), 0);
    EXPECT_EQ(GetStatus().failed, "f2.zip");
    EXPECT_FALSE(fs::exists(UpdateFolder() / "f2.zip"));
    EXPECT_FALSE(fs::exists(UpdateFolder() / "f2.zip.part")) << "the partial file is removed";
  }
}

TEST_F(UpdateSessionTest, FileNamesFromTheServerStayInsideTheUpdateFolder) {
  Serve("/cgi-bin/get_updt.pl", {200,
                                 "../../x||Climber||c||1||free||0.00||127.0.0.1/files/||4||\r\n"
                                 "/tmp/abs||Absolute||a||1||free||0.00||127.0.0.1/files/||4||\r\n"
                                 "..||Dots||d||1||free||0.00||127.0.0.1/files/||4||\r\n"});
  // Several addresses that could be built from these names have an answer, for a 404 would leave
  // nothing to write and the checks below would pass for the wrong reason.
  Serve("/x", {200, "evil"});
  Serve("/files/x", {200, "evil"});
  Serve("/tmp/abs", {200, "evil"});
  Serve("/files/tmp/abs", {200, "evil"});
  ASSERT_EQ(Fetch(), 3);
  Download("Climber\r\nAbsolute\r\nDots");
  // Whatever came back was written, if at all, under a plain name inside the folder.
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  // From dir_/UpDate, two steps up is the parent of dir_.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "x"));
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    // user.reg and its lock file are the two names allowed outside the update folder.
    if (e.is_regular_file() && e.path().filename() != "user.reg" && e.path().filename() != "user.reg.lock") {
      EXPECT_EQ(e.path().parent_path(), UpdateFolder()) << e.path();
    }
  }
  EXPECT_NE(GetStatus().failed.find(".."), std::string::npos) << "a name with nothing usable fails";
}

}  // namespace
}  // namespace kolvatra_test
