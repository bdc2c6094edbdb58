// Built-in settings of the library.
#pragma once

#include <string>

namespace kolvatra {

// The maker's server: a reserved name that never resolves, so nothing is sent anywhere until a
// user configures a server (string "ServerHost" under "Software\Dovetrel\Kolvatra" in the store).
std::string DefaultServerHost();

// The system's temporary folder.
std::string TemporaryFolder();

}  // namespace kolvatra
