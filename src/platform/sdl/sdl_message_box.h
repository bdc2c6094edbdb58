#pragma once
#include <string>

namespace platform {

// A message with one OK button in a small window of our own, drawn with SDL_ttf, so it needs
// neither a helper program (zenity, kdialog) nor the X server's core fonts, which a bare X
// server or a minimal desktop may lack. Waits until the player dismisses it (OK, Enter, Escape,
// Space or closing the window). False when no window or font could be had; SDL's own message
// box is tried then.
bool ShowSdlMessageBox(const std::string& caption, const std::string& text);

}  // namespace platform
