// The user's proxy settings, read once when the online services start.
#pragma once

#include <string>
#include <vector>

namespace platform {
class Registry;
}

namespace kolvatra {

class TInternetOption {
 public:
  // True when the settings could be read. They come from the store's "Internet Settings" key;
  // where the store has no such key, the environment's http_proxy (or HTTP_PROXY) stands in for it.
  bool ReadProxySettings();
  // True when a proxy for `protocol` is known; see the .cpp for the single-entry and fallback rules.
  // Throws std::invalid_argument when the port is not a number.
  bool GetProxy(const std::string& protocol, std::string& host, int& port) const;
  bool UseProxy() const { return useProxy_; }

 private:
  bool ReadFromStore(platform::Registry& reg);
  void ReadFromEnvironment();
  void SplitEntries();

  std::string proxyServer_;
  bool useProxy_ = false;
  std::vector<std::string> entries_, protocols_, hosts_, ports_;
};

}  // namespace kolvatra
