#pragma once

namespace platform {

// SIGTERM, SIGINT and SIGHUP (a session that ends, a service manager, Ctrl+C) ask the program to
// end in order: the handler only notes the request, and the main loop ends the program through
// its usual shutdown, settings written. A second signal of the kind ends it at once, as the
// default would.
void InstallStopSignals();
bool StopRequested();

}  // namespace platform
