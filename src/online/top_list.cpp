/*
 * Each request copies the public settings into one HTTP client, builds Url and sends it; a
 * transport error or a status outside 200 to 299 becomes a plain failure value. CheckInternet and
 * SendNew pass the body to ParseResult, which fills result_ for Result and ShowResult, while
 * GetLast reads a bare number and leaves result_ alone.
 */
#include "online/top_list.h"

#include <algorithm>

#include "online/message.h"
#include "online/text.h"

namespace kolvatra {

TTopList::TTopList() { http_ = std::make_unique<HttpClient>(); }

void TTopList::Prepare() {
  http_->port = Port;
  http_->timeoutMs = Timeout;
  if (UseProxy) {
    http_->useProxy = true;
    http_->proxyHost = ProxyHost;
    http_->proxyPort = ProxyPort;
  }
}

bool TTopList::CheckInternet() {
  Prepare();
  Url = "http://" + Host + "/cgi-bin/check_internet.pl";
  try {
    http_->Get(Url);
  } catch (const EHttpError&) {
    return false;
  }
  const long status = http_->Status();
  // The code's value does not matter here: an answer that ParseResult can read is enough.
  return status >= 200 && status <= 299 && ParseResult(http_->Body());
}

int32_t TTopList::GetLast() {
  Prepare();
  Url = "http://" + Host + "/" + GetLastPath;
  try {
    http_->Get(Url);
  } catch (const EHttpError&) {
    return -1;
  }
  const long status = http_->Status();
  if (status < 200 || status > 299) return -1;
  // The number may end with the line break that scripts print after it; nothing else may follow.
  return ParseInt(Trim(http_->Body())).value_or(-1);
}

bool TTopList::SendNew(const TNewPlayer& p) {
  Prepare();
  Url = "http://" + Host + "/" + SetNewPath;
  // Spaces are reduced before encoding turns them into "%20": " a  b " is sent as "a%20b".
  auto field = [](const std::string& v) { return PercentEncode(NormalizeSpaces(v)); };
  const std::string form = "eml=" + field(p.Email) + "&sc=" + field(p.Score) + "&lv=" + field(p.Difficulty) +
                           "&rk=" + field(p.Rank) + "&ml=" + field(p.Medals) + "&tm=" + field(p.Subject);
  try {
    http_->Post(Url, form);
  } catch (const EHttpError&) {
    return false;
  }
  const long status = http_->Status();
  if (status < 200 || status > 299) return false;
  // Only an answer that is unreadable or has a nonzero code is shown to the user; the failures
  // above return silently, with result_ still holding the earlier answer.
  if (ParseResult(http_->Body()) && result_.Code == 0) return true;
  ShowResult();
  return false;
}

bool TTopList::ParseResult(const std::string& body) {
  // Starting from the defaults keeps an older answer from surviving a failed parse: Code is then
  // -1.
  result_ = THTTPResult{};
  const auto lines = SplitLines(body);
  if (lines.empty()) {
    result_.Descript = "No HTTP result found!";
    return false;
  }
  const std::string& first = lines[0];
  const size_t marker = first.find("result code ");
  if (marker == std::string::npos) return false;
  // The code follows the twelve characters "result code " at the start of the line.
  const std::string rest = first.substr(std::min<size_t>(12, first.size()));
  // From "result code 0 Score  saved" the rest is "0 Score  saved", giving code 0 and "Score
  // saved". Without a space the whole rest is the code.
  const size_t space = rest.find(' ');
  std::string codeText = rest.substr(0, space);
  std::erase(codeText, ' ');
  const auto code = ParseInt(codeText);
  if (!code) return false;
  result_.Code = *code;
  result_.Descript = space == std::string::npos ? std::string() : NormalizeSpaces(rest.substr(space + 1));
  return true;
}

void TTopList::ShowResult() const {
  ShowMessage("Code=" + std::to_string(result_.Code) + "  Descript=" + result_.Descript);
}

}  // namespace kolvatra
