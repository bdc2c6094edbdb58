/*
 * Checks which proxy the client picks from the stored Internet Settings and the environment. Each
 * case stores its values, runs InitInternet, points the client at a host and then looks at the
 * request target the loopback server recorded. The settings have to be in place before
 * InitInternet, while host and port are set after it.
 */
#include "kolvatra_client.h"
#include "loopback_server.h"
#include "platform/sys/registry.h"

namespace kolvatra_test {
namespace {

// The loopback server plays the proxy: a request sent through a proxy names the whole address
// ("http://host/path"), a direct one only the path.
class ProxySettingsTest : public KolvatraTest {
 protected:
  void SetUp() override {
    KolvatraTest::SetUp();
    server_ = std::make_unique<LoopbackServer>([](const HttpRequest&) { return HttpReply{200, "17"}; });
  }
  // The base tear-down runs while the server is still alive; the server goes last.
  void TearDown() override {
    KolvatraTest::TearDown();
    server_.reset();
  }
  std::string Proxy() const { return "127.0.0.1:" + std::to_string(server_->Port()); }

  void Settings(const std::function<void(platform::Registry&)>& write) {
    platform::Registry reg;
    // A failed ASSERT leaves only this function: `write` is skipped, but the calling test goes on.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", true));
    write(reg);
  }
  // InitInternet with a server host that does not exist, so only a proxy can answer.
  HRESULT InitWithHost(const std::string& host, int port, WordBool& ready) {
    // A start value that tests can tell from kTrue and kFalse, so an unwritten answer is noticed.
    ready = 5;
    const HRESULT hr = game_->InitInternet(&ready);
    Owned<TInternetSetup> s;
    // Read and written back even when the start failed; the caller gets the result of
    // InitInternet, not of these steps.
    game_->GetInternetSetup(s.get());
    Set(s->Host, host);
    s->Port = port;
    s->Timeout = 2000;
    game_->SetInternetSetup(s.get());
    return hr;
  }
  // The request target the server saw for one GetGlobalLastScore, or "" when none came.
  std::string LastScoreTarget() {
    // The server keeps all requests of the test, so only a grown count proves that the last one
    // belongs to this call.
    const size_t before = server_->Requests().size();
    int32_t score = 0;
    EXPECT_EQ(game_->GetGlobalLastScore(&score), S_OK);
    const auto requests = server_->Requests();
    return requests.size() > before ? requests.back().target : "";
  }

  std::unique_ptr<LoopbackServer> server_;
};

TEST_F(ProxySettingsTest, StoredSettingsChooseTheProxy) {
  struct Case {
    const char* what;
    std::function<void(platform::Registry&, const std::string& proxy)> write;
  } cases[] = {
      {"one entry serves every protocol",
       [](platform::Registry& r, const std::string& p) {
         r.WriteInteger("ProxyEnable", 1), r.WriteString("ProxyServer", p);
       }},
      {"the http entry of a list, named in any case",
       [](platform::Registry& r, const std::string& p) {
         // The entry for another protocol stands first, so taking simply the first entry of the
         // list would pick the wrong proxy.
         r.WriteInteger("ProxyEnable", 1), r.WriteString("ProxyServer", "ftp=f1:21;HTTP=" + p);
       }},
      {"a binary switch whose first byte is 1",
       [](platform::Registry& r, const std::string& p) {
         // Replaces the integer the earlier cases stored under the same name, so this case really
         // reads binary data.
         r.WriteBinaryData("ProxyEnable", {1, 0, 0, 0}), r.WriteString("ProxyServer", p);
       }},
      {"a list ending in ';' has no empty last entry",
       [](platform::Registry& r, const std::string& p) {
         r.WriteInteger("ProxyEnable", 1), r.WriteString("ProxyServer", p + ";");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings([&](platform::Registry& r) { c.write(r, Proxy()); });
    WordBool ready;
    ASSERT_EQ(InitWithHost("scores.example.invalid", 80, ready), S_OK);
    EXPECT_EQ(ready, kTrue);
    // The .invalid domain is reserved and never resolves, so a request can arrive only by way of
    // the proxy. Only the start of the target is compared.
    EXPECT_EQ(LastScoreTarget().rfind("http://scores.example.invalid", 0), 0u);
  }
}

TEST_F(ProxySettingsTest, DirectWhenNoProxyApplies) {
  ::setenv("http_proxy", ("http://" + Proxy()).c_str(), 1);  // must be ignored: the store decides
  struct Case {
    const char* what;
    std::function<void(platform::Registry&)> write;
  } cases[] = {
      {"switched off",
       [](platform::Registry& r) { r.WriteInteger("ProxyEnable", 0), r.WriteString("ProxyServer", "h:1"); }},
      {"no switch", [](platform::Registry&) {}},
      {"a string switch",
       [](platform::Registry& r) { r.WriteString("ProxyEnable", "1"), r.WriteString("ProxyServer", "h:1"); }},
      {"a list without an http entry",
       [](platform::Registry& r) {
         // The switch is on and a server value exists, but no entry fits http, so the request must
         // go direct.
         r.WriteInteger("ProxyEnable", 1), r.WriteString("ProxyServer", "ftp=f:21;socks=s:1080");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both values are removed before each case, because some cases write neither and would
    // otherwise run with those of the case before.
    Settings([](platform::Registry& r) {
      r.DeleteValue("ProxyEnable");
      r.DeleteValue("ProxyServer");
    });
    Settings(c.write);
    WordBool ready;
    ASSERT_EQ(InitWithHost("127.0.0.1", server_->Port(), ready), S_OK);
    EXPECT_EQ(ready, kTrue);
    // A bare path proves a direct request. Had "h:1" been used as proxy, nothing would have
    // reached this server and the target would be empty.
    EXPECT_EQ(LastScoreTarget(), "/cgi-bin/get_last.pl");
  }
}

// This test stores nothing under the settings key, and it sets the upper-case variable, whereas
// the test above opens the key for writing and sets the lower-case one. The address carries a
// scheme, a user part and a trailing slash, which must not get in the way of finding host and
// port.
TEST_F(ProxySettingsTest, TheEnvironmentStandsInForMissingSettings) {
  ::setenv("HTTP_PROXY", ("http://user:secret@" + Proxy() + "/").c_str(), 1);
  WordBool ready;
  ASSERT_EQ(InitWithHost("scores.example.invalid", 80, ready), S_OK);
  EXPECT_EQ(ready, kTrue);
  EXPECT_EQ(LastScoreTarget().rfind("http://scores.example.invalid", 0), 0u);

  ::unsetenv("HTTP_PROXY");
  // InitInternet runs again on the same object and now goes direct, so the environment is looked
  // at on each start, not just the first.
  ASSERT_EQ(InitWithHost("127.0.0.1", server_->Port(), ready), S_OK);
  EXPECT_EQ(ready, kTrue) << "no proxy anywhere is a ready state";
  EXPECT_EQ(LastScoreTarget(), "/cgi-bin/get_last.pl");
}

TEST_F(ProxySettingsTest, UnusableSettings) {
  Settings([](platform::Registry& r) { r.WriteInteger("ProxyEnable", 1); });
  WordBool ready;
  EXPECT_EQ(InitWithHost("127.0.0.1", server_->Port(), ready), S_OK);
  // The start itself succeeds with S_OK; only the ready flag reports the unusable setting.
  EXPECT_EQ(ready, kFalse) << "a proxy switched on without a server";

  // Adds to the switch stored above, so the proxy is now on and has a server. A negative HRESULT
  // means failure, so here the call itself fails, not just the flag.
  Settings([](platform::Registry& r) { r.WriteString("ProxyServer", "127.0.0.1:port"); });
  EXPECT_LT(InitWithHost("127.0.0.1", server_->Port(), ready), 0)
      << "a port that is no number fails the start";
}

}  // namespace
}  // namespace kolvatra_test
