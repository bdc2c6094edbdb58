// Plain HTTP over libcurl: GET, form POST and GET into a file, with a time-out, a bound on what a
// reply may bring, an optional proxy chosen by the library alone, progress and abort.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace kolvatra {

class EHttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HttpClient {
 public:
  // Replies kept in memory (result lines, lists) are small; files may be large but not endless.
  static constexpr int64_t kMaxReplyBytes = 1 << 20;
  static constexpr int64_t kMaxFileBytes = int64_t(1) << 30;

  HttpClient();  // the connection is made at the first request
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  int32_t port = 80;  // used for every address, whatever port it names
  // Connecting, and the whole of a reply kept in memory. A file may take longer, but no more than
  // kFileTimeouts time-outs in all, and it fails when it brings less than kMinFileRate bytes a
  // second over a time-out (rounded up to whole seconds): a server that trickles is given up.
  int32_t timeoutMs = 5000;
  static constexpr int32_t kFileTimeouts = 60;
  static constexpr long kMinFileRate = 1024;
  bool useProxy = false;
  std::string proxyHost;
  int32_t proxyPort = 0;
  // Bytes of the running transfer received so far; called on the transfer's thread.
  std::function<void(int64_t received)> onProgress;

  // Each throws EHttpError when the transfer fails (no connection, time-out, reply too large,
  // aborted); an HTTP error status is not a failure here, see Status().
  void Get(const std::string& url);
  void Post(const std::string& url, const std::string& formData);
  void GetToFile(const std::string& url, const std::string& path);  // replaces the file on success

  // Stops the running transfer; may be called from another thread. No effect on later ones.
  void Abort() { abort_ = true; }

  long Status() const { return status_; }
  const std::string& Body() const { return body_; }

  struct Sink;  // where a reply goes; defined beside the transfer code

 private:
  // The connection, made at the first request; throws EHttpError when it cannot be had.
  void* Handle();
  void Perform(const std::string& url, Sink& sink, bool toFile);

  void* curl_ = nullptr;
  std::atomic<bool> abort_{false};
  long status_ = 0;
  std::string body_;
};

}  // namespace kolvatra
