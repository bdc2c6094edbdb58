/*
 * Answers one request per connection with whatever the script returns. The constructor binds a
 * port and starts the accept thread, which gives each connection a thread that reads the request,
 * records it, calls the script and sends the reply. The threads share a stop flag, which their
 * loops test at short intervals, and the request list, which is guarded by the mutex.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace kolvatra_test {

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, so getsockname has to fetch the real number
  // afterwards.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0)
    throw std::runtime_error("bind/listen");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the thread uses the listening socket at once.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The accept thread is joined first; after that connections_ can no longer grow and may be walked
// without a lock.
LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  acceptor_.join();
  for (std::thread& t : connections_) t.join();
  ::close(listenFd_);
}

std::vector<HttpRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms limit bounds how long a stop request can go unnoticed.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    connections_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

bool LoopbackServer::Send(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    if (stopping_) return false;
    // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client
    // into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the client went away
    done += size_t(n);
    bytesSent_ += size_t(n);
  }
  return true;
}

void LoopbackServer::Serve(int fd) {
  std::string in;
  char buf[4096];
  size_t headerEnd = std::string::npos;
  size_t contentLength = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && !stopping_) {
    if (headerEnd == std::string::npos) {
      headerEnd = in.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        const std::string head = in.substr(0, headerEnd);
        for (const char* name : {"Content-Length:", "content-length:"}) {
          const size_t at = head.find(name);
          if (at != std::string::npos) contentLength = std::stoul(head.substr(at + std::string(name).size()));
        }
      }
    }
    // The 4 is the blank line that ends the headers: with headerEnd 100 and a length of 20, the
    // request is complete at 124 bytes.
    if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + contentLength) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    in.append(buf, size_t(n));
  }
  if (headerEnd == std::string::npos) return;

  HttpRequest req;
  const size_t lineEnd = in.find("\r\n");
  const std::string requestLine = in.substr(0, lineEnd);
  const size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
  req.method = requestLine.substr(0, sp1);
  req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  req.headers = in.substr(lineEnd + 2, headerEnd - lineEnd - 2);
  req.body = in.substr(headerEnd + 4, contentLength);
  {
    std::lock_guard lock(mutex_);
    // Recorded before the script runs, so a request is visible to the test even if its reply never
    // comes.
    requests_.push_back(req);
  }
  // Called on the connection's thread with no lock held, so a script that keeps state must cope
  // with parallel calls.
  const HttpReply reply = script_(req);
  if (reply.neverAnswer) {
    while (!stopping_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;  // client gave up
    }
    return;
  }
  if (reply.hugeBytes) {
    if (!Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
    const std::string block(64 * 1024, 'x');
    // Sends whole blocks of 65536 bytes, so the total is rounded up: 100000 asked for means 131072
    // sent. With no length given, closing the connection marks the end.
    for (size_t sent = 0; sent < reply.hugeBytes; sent += block.size())
      if (!Send(fd, block)) return;
    return;
  }
  std::string head =
      "HTTP/1.1 " + std::to_string(reply.status) +
      " Scripted\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply.body.size()) +
      "\r\nConnection: close\r\n\r\n";
  if (!Send(fd, head)) return;
  if (!reply.chunkDelayMs) {
    Send(fd, reply.body);
    return;
  }
  // pieceBytes must not be 0, or the position would never advance. A body of 2500 bytes at 1024
  // goes out as 1024, 1024 and 452.
  for (size_t at = 0; at < reply.body.size(); at += reply.pieceBytes) {
    if (stopping_ || !Send(fd, reply.body.substr(at, reply.pieceBytes))) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkDelayMs));
  }
}

}  // namespace kolvatra_test
