#include "online/internet_option.h"

#include <cstdlib>

#include "online/text.h"
#include "platform/sys/registry.h"

namespace kolvatra {
namespace {
constexpr const char* kSettingsKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
}

bool TInternetOption::ReadProxySettings() {
  try {
    platform::Registry reg;
    if (!reg.KeyExists(kSettingsKey)) {
      ReadFromEnvironment();
      return true;
    }
    if (!reg.OpenKey(kSettingsKey, false)) return false;
    return ReadFromStore(reg);
  } catch (const std::exception&) {
    return false;  // UseProxy keeps what it had
  }
}

bool TInternetOption::ReadFromStore(platform::Registry& reg) {
  useProxy_ = false;
  if (reg.ValueExists("ProxyEnable")) {
    int32_t v = 0;
    switch (reg.GetDataType("ProxyEnable")) {
      case platform::RegDataType::Integer:
        v = reg.ReadInteger("ProxyEnable");
        break;
      case platform::RegDataType::Binary: {
        const auto bytes = reg.ReadBinaryData("ProxyEnable");
        v = bytes.empty() ? 0 : bytes[0];
        break;
      }
      default:
        break;
    }
    useProxy_ = v == 1;
  }
  if (!useProxy_) return true;
  if (!reg.ValueExists("ProxyServer")) {
    useProxy_ = false;
    return false;
  }
  proxyServer_ = reg.ReadString("ProxyServer");
  SplitEntries();
  return true;
}

// Linux users keep their proxy in the environment: "http://user:secret@host:port/" gives the
// entry "host:port" (the credentials are not used).
void TInternetOption::ReadFromEnvironment() {
  const char* url = std::getenv("http_proxy");
  if (!url || !*url) url = std::getenv("HTTP_PROXY");
  useProxy_ = url && *url;
  if (!useProxy_) return;
  std::string_view rest = url;
  if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos)
    rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find('/'));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  proxyServer_ = std::string(rest);
  if (proxyServer_.find(':') == std::string::npos) proxyServer_ += ":80";
  SplitEntries();
}

void TInternetOption::SplitEntries() {
  entries_ = SplitList(proxyServer_, ';');
  protocols_.clear();
  hosts_.clear();
  ports_.clear();
  for (const std::string& e : entries_) {
    // "http=host:port" or "host:port": protocol before the first "=", port after the first ":".
    const size_t eq = e.find('=');
    const size_t colon = e.find(':');
    const size_t hostStart = eq == std::string::npos ? 0 : eq + 1;
    protocols_.push_back(eq == std::string::npos ? std::string() : e.substr(0, eq));
    if (colon == std::string::npos) {
      hosts_.push_back(e.substr(hostStart));
      ports_.emplace_back();
    } else {
      hosts_.push_back(colon >= hostStart ? e.substr(hostStart, colon - hostStart) : std::string());
      ports_.push_back(e.substr(colon + 1));
    }
  }
}

bool TInternetOption::GetProxy(const std::string& protocol, std::string& host, int& port) const {
  if (!useProxy_ || entries_.empty()) return false;
  // A single entry serves every protocol.
  if (entries_.size() == 1) {
    host = hosts_[0];
    port = StrToInt(ports_[0]);
    return true;
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (LowerAscii(protocols_[i]) == LowerAscii(protocol)) {
      host = hosts_[i];
      port = StrToInt(ports_[i]);
      return true;
    }
  }
  host = "127.0.0.1";
  port = 80;
  return false;
}

}  // namespace kolvatra
