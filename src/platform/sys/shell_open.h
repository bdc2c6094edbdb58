#pragma once
#include <string>

namespace platform {

// Opens a document or address with the desktop's handler (xdg-open). The target is passed as
// one argument, never through a shell, so its text cannot run commands. False when the handler
// could not be started; the handler's own outcome is not waited for.
bool OpenDocument(const std::string& target);

}  // namespace platform
