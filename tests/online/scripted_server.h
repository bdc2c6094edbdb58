#pragma once
// A library set up against a loopback server that answers each path (the request target
// without its query) with the reply a test gives it, and 404 for any other.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kolvatra_client.h"
#include "loopback_server.h"

namespace kolvatra_test {

class ScriptedServerTest : public KolvatraTest {
 protected:
  void SetUp() override {
    KolvatraTest::SetUp();
    server_ = std::make_unique<LoopbackServer>([this](const HttpRequest& r) {
      std::lock_guard lock(mutex_);
      const auto it = replies_.find(r.target.substr(0, r.target.find('?')));
      return it != replies_.end() ? it->second : HttpReply{404, "no such script"};
    });
    ASSERT_EQ(Init(server_->Port()), kTrue);
  }
  void TearDown() override {
    KolvatraTest::TearDown();
    server_.reset();
  }
  void Serve(const std::string& path, HttpReply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }

  std::unique_ptr<LoopbackServer> server_;
  std::mutex mutex_;
  std::map<std::string, HttpReply> replies_;
};

}  // namespace kolvatra_test
