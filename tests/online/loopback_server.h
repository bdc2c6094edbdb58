// A small HTTP server on 127.0.0.1 with an ephemeral port, for tests: every request is recorded
// and answered by a script the test gives. Each connection gets its own thread, so a reply that
// never comes does not hold up the others.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kolvatra_test {

struct HttpRequest {
  std::string method, target, body;
  std::string headers;  // raw header lines
};

struct HttpReply {
  int status = 200;
  std::string body;
  bool neverAnswer = false;  // read the request, then keep the connection open and silent
  size_t hugeBytes = 0;      // send this many bytes of body instead (no length given)
  int chunkDelayMs = 0;      // send the body in pieces with this pause between them
  size_t pieceBytes = 1024;  // ... of this size
};

inline HttpReply NeverAnswer() {
  HttpReply r;
  r.neverAnswer = true;
  return r;
}
inline HttpReply Huge(size_t bytes) {
  HttpReply r;
  r.hugeBytes = bytes;
  return r;
}
inline HttpReply Slow(std::string body, int chunkDelayMs) {
  HttpReply r;
  r.body = std::move(body);
  r.chunkDelayMs = chunkDelayMs;
  return r;
}

// A byte at a time, every `delayMs`: a server that never quite stops.
inline HttpReply Trickle(std::string body, int delayMs, size_t pieceBytes = 1) {
  HttpReply r = Slow(std::move(body), delayMs);
  r.pieceBytes = pieceBytes;
  return r;
}

class LoopbackServer {
 public:
  using Script = std::function<HttpReply(const HttpRequest&)>;
  explicit LoopbackServer(Script script);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  std::vector<HttpRequest> Requests() const;
  size_t BytesSent() const { return bytesSent_; }

 private:
  void AcceptLoop();
  void Serve(int fd);
  bool Send(int fd, const std::string& data);

  Script script_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> bytesSent_{0};
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace kolvatra_test
