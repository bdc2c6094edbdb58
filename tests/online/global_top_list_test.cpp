/*
 * Runs the library's network calls against a scripted server: a test sets the reply for a path,
 * makes the call and checks the value handed back. The checked calls return S_OK even when the
 * network or the reply fails, so the outcome is in the output value, and failure looks different
 * from method to method. Output variables start with values the call should not produce, which
 * exposes a call that writes nothing.
 */
#include <chrono>
#include <map>

#include "platform/sys/registry.h"
#include "scripted_server.h"

namespace kolvatra_test {
namespace {

class GlobalTopListTest : public ScriptedServerTest {
 protected:
  // Reads the whole setup, changes one field and writes it all back, because SetInternetSetup
  // takes a complete record.
  void SetTimeout(int ms) {
    Owned<TInternetSetup> s;
    game_->GetInternetSetup(s.get());
    s->Timeout = ms;
    game_->SetInternetSetup(s.get());
  }
};

// The reply needs status 200 and the words "result code" followed by a number. A missing space, a
// missing number or "x1" in its place all count as offline.
TEST_F(GlobalTopListTest, CheckInternetNeedsAResultLine) {
  struct Case {
    int status;
    const char* body;
    WordBool expected;
  } cases[] = {
      {200, "result code 0 Server ready\r\nmore text", kTrue},
      {200, "result code 7 busy", kTrue},  // any result line answers the check
      {404, "result code 0 Server ready", kFalse},
      {200, "resultcode 0 nope", kFalse},
      {200, "result code", kFalse},
      {200, "result code x1 bad number", kFalse},
      {200, "", kFalse},
  };
  for (const Case& c : cases) {
    Serve("/cgi-bin/check_internet.pl", {c.status, c.body});
    // 5 is neither kTrue nor kFalse, so an untouched flag would fail the comparison.
    WordBool online = 5;
    EXPECT_EQ(game_->CheckInternet(&online), S_OK);
    EXPECT_EQ(online, c.expected) << c.status << " " << c.body;
  }
  EXPECT_EQ(server_->Requests().back().method, "GET");
}

// A trailing line break is accepted but trailing words are not. 99999999999 exceeds the 32-bit
// maximum of 2147483647 and gives -1 like any other unusable reply.
TEST_F(GlobalTopListTest, LastScoreMustBeAWholeNumber) {
  Owned<TInternetSetup> s;
  game_->GetInternetSetup(s.get());
  Set(s->GetLastPath, "CGI-BIN/Get_Last.PL");  // paths are used in lower case
  game_->SetInternetSetup(s.get());
  struct Case {
    int status;
    const char* body;
    int32_t expected;
  } cases[] = {{200, "4711", 4711}, {200, "4711\n", 4711}, {200, "4711 points", -1},
               {200, "", -1},       {500, "4711", -1},     {200, "99999999999", -1}};
  for (const Case& c : cases) {
    Serve("/cgi-bin/get_last.pl", {c.status, c.body});
    int32_t score = 123;
    EXPECT_EQ(game_->GetGlobalLastScore(&score), S_OK);
    EXPECT_EQ(score, c.expected) << c.status << " '" << c.body << "'";
  }
}

TEST_F(GlobalTopListTest, SendsTheFormAndShowsAFailedResult) {
  {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Dovetrel\\tezbrolin", true));
    // The address is not part of the player record; the library takes it from the registry when it
    // sends the form.
    reg.WriteString("PlayerEmail", "  ann  b@example.org ");
  }
  Owned<TPlayer> p;
  FillPlayer(p, "Ann", " 1200 ", "Very  Hard", "first lieutenant", "Gold, Silver&Co ");
  Set(p->Subject, "Caf\xC3\xA9 +1");

  Serve("/cgi-bin/set_new.pl", {200, "result code 0 stored\n"});
  WordBool accepted = 5;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(game_->SendGlobalScore(p.get(), &accepted), S_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(accepted, kTrue);
  const HttpRequest sent = server_->Requests().back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/cgi-bin/set_new.pl");
  EXPECT_EQ(sent.body,
            "eml=ann%20b%40example.org&sc=1200&lv=Very%20Hard&rk=first%20lieutenant&ml=Gold%2C%20Silver%26Co"
            "&tm=Caf%C3%A9%20%2B1");

  Serve("/cgi-bin/set_new.pl", {200, "result code 3   Duplicate   entry\n"});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(game_->SendGlobalScore(p.get(), &accepted), S_OK);
  // A refused score is reported on standard error, with the runs of spaces in the server's text
  // reduced as well.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Code=3  Descript=Duplicate entry\n");
  EXPECT_EQ(accepted, kFalse);

  Serve("/cgi-bin/set_new.pl", {200, "Internal error"});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(game_->SendGlobalScore(p.get(), &accepted), S_OK);
  // A 200 reply without a result line is reported as code -1 with a fixed text, which is compared
  // letter by letter.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Code=-1  Descript=Unkown Error\n");
  EXPECT_EQ(accepted, kFalse);

  // The body alone would count as success, so this shows that the status is judged first.
  Serve("/cgi-bin/set_new.pl", {503, "result code 0 ok"});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(game_->SendGlobalScore(p.get(), &accepted), S_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "an HTTP error shows no message";
  EXPECT_EQ(accepted, kFalse);
}

TEST_F(GlobalTopListTest, AServerThatNeverAnswersTimesOut) {
  SetTimeout(300);
  Serve("/cgi-bin/check_internet.pl", NeverAnswer());
  Serve("/cgi-bin/get_last.pl", NeverAnswer());
  const auto start = std::chrono::steady_clock::now();
  WordBool online = 5;
  EXPECT_EQ(game_->CheckInternet(&online), S_OK);
  EXPECT_EQ(online, kFalse);
  int32_t score = 1;
  EXPECT_EQ(game_->GetGlobalLastScore(&score), S_OK);
  EXPECT_EQ(score, -1);
  // Both calls together must stay below five seconds; a single wait at Init's default of 5000 ms
  // would already break that.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(GlobalTopListTest, AHugeReplyIsCutOff) {
  Serve("/cgi-bin/get_last.pl", Huge(size_t(200) << 20));
  int32_t score = 1;
  EXPECT_EQ(game_->GetGlobalLastScore(&score), S_OK);
  EXPECT_EQ(score, -1);
  // The library hangs up at its bound, so the server's sending stops soon after; taking the
  // whole 200 MiB in would show here.
  ::usleep(200000);
  // The limit is far above what the library needs, because the server may have pushed data into
  // socket buffers before it notices the closed connection.
  EXPECT_LT(server_->BytesSent(), size_t(32) << 20);
}

TEST_F(GlobalTopListTest, NetworkMethodsAreOffWithoutUsableSettings) {
  {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", true));
    // Has to be stored before Init, whose InitInternet call then reports that the network is not
    // ready.
    reg.WriteInteger("ProxyEnable", 1);  // a proxy switched on without naming one
  }
  ASSERT_EQ(Init(server_->Port()), kFalse);
  Serve("/cgi-bin/check_internet.pl", {200, "result code 0 ok"});
  WordBool flag = 5;
  EXPECT_EQ(game_->CheckInternet(&flag), S_OK);
  EXPECT_EQ(flag, kFalse);
  int32_t score = 4242;
  EXPECT_EQ(game_->GetGlobalLastScore(&score), S_OK);
  // Unlike a failed request, which gives -1, a switched-off network leaves the score alone.
  EXPECT_EQ(score, 4242) << "left as it was";
  Owned<TPlayer> p;
  FillPlayer(p, "Ann", "100");
  EXPECT_EQ(game_->SendGlobalScore(p.get(), &flag), S_OK);
  EXPECT_EQ(flag, kFalse);
  int32_t count = 5;
  EXPECT_EQ(game_->GetUpdateCount(&count), S_OK);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(game_->DownloadFreeUpdates(kFalse, &count), S_OK);
  // The count still held -1 from the call before, so this 0 was really written; the next check
  // sees it change back to -1.
  EXPECT_EQ(count, 0);
  com::Bstr titles = com::Bstr::FromUtf8("A");
  EXPECT_EQ(game_->DownloadUpdates(titles.Get(), &count), S_OK);
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(server_->Requests().empty()) << "nothing was sent";

  // The local top list does not need the network.
  int32_t n = -5;
  EXPECT_EQ(game_->GetLocalTopListCount(&n), S_OK);
  EXPECT_EQ(n, 0);
}

TEST_F(GlobalTopListTest, GlobalPageOpensWithTheLanguageWord) {
  const fs::path opened = FakeOpener();
  Owned<TInternetSetup> s;
  game_->GetInternetSetup(s.get());
  Set(s->Language, "0407");
  game_->SetInternetSetup(s.get());
  game_->ShowGlobalTopList();
  EXPECT_EQ(WaitForFile(opened), "http://127.0.0.1/cgi-bin/get_top.pl?lng=grm\n");
}

}  // namespace
}  // namespace kolvatra_test
