/*
 * Runs HTTP transfers on one libcurl handle that is created at the first request and reused until
 * the client is destroyed. Get, Post and GetToFile choose the request kind and a Sink, then
 * Perform sets the remaining options, runs the transfer and turns a libcurl error into EHttpError.
 * While it runs, libcurl calls WriteReply with the data and Progress with the counts, both working
 * on that Sink. Options stay on the handle between requests, so each request sets again whatever
 * an earlier one may have changed.
 */
#include "online/http_client.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "online/curl_library.h"

namespace kolvatra {

// Either memory or file is set, and file wins when present. The Sink lives on the caller's stack,
// which is enough because Perform blocks until the transfer ends.
struct HttpClient::Sink {
  std::string* memory = nullptr;
  std::FILE* file = nullptr;
  int64_t limit = 0;
  int64_t written = 0;
  bool tooLarge = false;
  const std::atomic<bool>* abort = nullptr;
  const std::function<void(int64_t)>* progress = nullptr;
};

namespace {

size_t WriteReply(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<HttpClient::Sink*>(user);
  const size_t n = size * count;
  // Checked before storing, so the limit is not passed even by one block: with 1,048,000 bytes
  // written and a limit of 1,048,576, a block of 1,000 is refused whole.
  if (sink->written + int64_t(n) > sink->limit) {
    // Tells this stop apart from a failed disk write, which libcurl reports with the same error.
    sink->tooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  if (sink->file) {
    if (std::fwrite(data, 1, n, sink->file) != n) return 0;
  } else {
    sink->memory->append(data, n);
  }
  sink->written += int64_t(n);
  return n;
}

int Progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* sink = static_cast<HttpClient::Sink*>(user);
  if (*sink->progress) (*sink->progress)(int64_t(received));
  return *sink->abort ? 1 : 0;  // non-zero stops the transfer
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  if (curl_) Curl()->EasyCleanup(static_cast<CURL*>(curl_));
}

void* HttpClient::Handle() {
  if (curl_) return curl_;
  const CurlLibrary* curl = Curl();
  if (!curl) throw EHttpError("cannot load the HTTP library libcurl.so.4");
  curl_ = curl->EasyInit();
  if (!curl_) throw EHttpError("cannot create an HTTP connection");
  return curl_;
}

void HttpClient::Perform(const std::string& url, Sink& sink, bool toFile) {
  CURL* c = static_cast<CURL*>(Handle());
  const CurlLibrary& curl = *Curl();
  // Clears an abort meant for an earlier transfer, which would otherwise stop this one at its
  // first progress call.
  abort_ = false;
  status_ = 0;
  body_.clear();
  sink.abort = &abort_;
  sink.progress = &onProgress;
  curl.EasySetopt(c, CURLOPT_URL, url.c_str());
  curl.EasySetopt(c, CURLOPT_PORT, long(port));
  curl.EasySetopt(c, CURLOPT_PROTOCOLS_STR, "http");
  curl.EasySetopt(c, CURLOPT_NOSIGNAL, 1L);
  curl.EasySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // The proxy is the library's decision alone: an empty proxy also stops libcurl from taking one
  // from the environment.
  const std::string proxy =
      useProxy ? "http://" + proxyHost + ":" + std::to_string(proxyPort) : std::string();
  curl.EasySetopt(c, CURLOPT_PROXY, proxy.c_str());
  // Zero or a negative time-out falls back to 5 seconds.
  const long timeout = timeoutMs > 0 ? long(timeoutMs) : 5000L;
  curl.EasySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout);
  if (toFile) {
    // With the default 5000 ms a file may take 300 seconds in all, and is given up after 5 seconds
    // below the minimum rate. The seconds are rounded up, so 1500 ms gives 2.
    curl.EasySetopt(c, CURLOPT_TIMEOUT_MS, timeout * kFileTimeouts);
    curl.EasySetopt(c, CURLOPT_LOW_SPEED_LIMIT, kMinFileRate);
    curl.EasySetopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeout + 999) / 1000));
  } else {
    curl.EasySetopt(c, CURLOPT_TIMEOUT_MS, timeout);
    // Switches off the rate limit that an earlier file transfer left on the handle.
    curl.EasySetopt(c, CURLOPT_LOW_SPEED_LIMIT, 0L);
    curl.EasySetopt(c, CURLOPT_LOW_SPEED_TIME, 0L);
  }
  // Lets libcurl refuse a reply whose announced size is too large; WriteReply catches those that
  // announce none.
  curl.EasySetopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.limit));
  curl.EasySetopt(c, CURLOPT_WRITEFUNCTION, &WriteReply);
  curl.EasySetopt(c, CURLOPT_WRITEDATA, &sink);
  curl.EasySetopt(c, CURLOPT_NOPROGRESS, 0L);
  curl.EasySetopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl.EasySetopt(c, CURLOPT_XFERINFODATA, &sink);

  const CURLcode rc = curl.EasyPerform(c);
  // Fetched before the result is judged, so Status() is also current after a failed transfer.
  curl.EasyGetinfo(c, CURLINFO_RESPONSE_CODE, &status_);
  if (rc == CURLE_OK) return;
  if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
    throw EHttpError("the reply of " + url + " is too large");
  throw EHttpError(std::string(curl.EasyStrerror(rc)) + " (" + url + ")");
}

void HttpClient::Get(const std::string& url) {
  CURL* c = static_cast<CURL*>(Handle());
  const CurlLibrary& curl = *Curl();
  curl.EasySetopt(c, CURLOPT_HTTPGET, 1L);
  std::string reply;
  Sink sink{&reply, nullptr, kMaxReplyBytes};
  Perform(url, sink, false);
  // Reached only on success; after a failure Body() stays empty, as Perform cleared it.
  body_ = std::move(reply);
}

void HttpClient::Post(const std::string& url, const std::string& formData) {
  CURL* c = static_cast<CURL*>(Handle());
  const CurlLibrary& curl = *Curl();
  curl.EasySetopt(c, CURLOPT_POST, 1L);
  // The size must be set before the data is copied, otherwise libcurl measures the text up to its
  // first zero byte.
  curl.EasySetopt(c, CURLOPT_POSTFIELDSIZE, long(formData.size()));
  curl.EasySetopt(c, CURLOPT_COPYPOSTFIELDS, formData.c_str());
  std::string reply;
  Sink sink{&reply, nullptr, kMaxReplyBytes};
  Perform(url, sink, false);
  body_ = std::move(reply);
}

void HttpClient::GetToFile(const std::string& url, const std::string& path) {
  CURL* c = static_cast<CURL*>(Handle());
  const CurlLibrary& curl = *Curl();
  curl.EasySetopt(c, CURLOPT_HTTPGET, 1L);
  // The file appears under its name only when complete, so a failed transfer leaves no torso.
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wbe");
  if (!f) throw EHttpError("cannot create " + part);
  Sink sink{nullptr, f, kMaxFileBytes};
  try {
    Perform(url, sink, true);
  } catch (...) {
    std::fclose(f);
    std::remove(part.c_str());
    throw;
  }
  // fclose comes first in the condition so that the file is closed in every case and a late write
  // error is noticed. Unlike Get and Post, an answer outside 200 to 299 throws here, so an error
  // page does not end up as the file.
  if (std::fclose(f) != 0 || status_ < 200 || status_ > 299) {
    std::remove(part.c_str());
    throw EHttpError(status_ < 200 || status_ > 299
                         ? "the server answered " + std::to_string(status_) + " for " + url
                         : "cannot write " + part);
  }
  std::error_code ec;
  // The part file lies in the same folder as the target, so this is a plain rename that replaces
  // an existing file in one step.
  std::filesystem::rename(part, path, ec);
  if (ec) {
    std::remove(part.c_str());
    throw EHttpError("cannot write " + path + ": " + ec.message());
  }
}

}  // namespace kolvatra
