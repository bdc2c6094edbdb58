/*
 * Supplies the server host, taken from the registry store when one is configured there, and the
 * folder for temporary files.
 */
#include "online/defaults.h"

#include <cstdlib>

#include "online/text.h"
#include "platform/sys/registry.h"

namespace kolvatra {

std::string DefaultServerHost() {
  try {
    platform::Registry reg;
    if (reg.OpenKey("\\Software\\Dovetrel\\Kolvatra", false))
      if (std::string host = Trim(reg.ReadString("ServerHost")); !host.empty()) return host;
  } catch (const platform::ERegistryException&) {
    // an unreadable setting is no setting
  }
  return "scores.tezbrolin.invalid";
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like a missing one.
  return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace kolvatra
