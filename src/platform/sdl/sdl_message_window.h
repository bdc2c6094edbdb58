#pragma once
#include "platform/picture_message_box.h"
#include "platform/sdl/sdl_display.h"

namespace platform {

// The picture message box as an SDL shaped window, modal for the game window; see
// RunPictureMessageBox. maNone when the desktop cannot shape windows.
int RunSdlMessageWindow(const PictureMessageBox& box, SdlDisplay& owner);

}  // namespace platform
