// The global top list: three scripts on the maker's web server, spoken to in plain HTTP.
#pragma once

#include <memory>
#include <string>

#include "online/defaults.h"
#include "online/http_client.h"

namespace kolvatra {

// The one-line answer of the server's scripts: "result code <number> <description>".
struct THTTPResult {
  int32_t Code = -1;
  std::string Descript = "Unkown Error";
};

struct TNewPlayer {
  std::string Email, Difficulty, Score, Rank, Medals, Subject;
};

class TTopList {
 public:
  TTopList();  // without a connection (libcurl failed) every request fails at once

  std::string Host = DefaultServerHost();
  std::string GetLastPath = "cgi-bin/get_last.pl";
  std::string SetNewPath = "cgi-bin/set_new.pl";
  std::string Url;  // the last request's address
  int32_t Port = 80;
  bool UseProxy = false;
  int32_t ProxyPort = 0;
  std::string ProxyHost;
  int32_t Timeout = 5000;

  bool CheckInternet();
  int32_t GetLast();  // -1 on any failure
  bool SendNew(const TNewPlayer& player);
  bool ParseResult(const std::string& body);
  void ShowResult() const;
  const THTTPResult& Result() const { return result_; }

 private:
  void Prepare();

  std::unique_ptr<HttpClient> http_;
  THTTPResult result_;
};

}  // namespace kolvatra
