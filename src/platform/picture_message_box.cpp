/*
 * Chooses by the owner's concrete type; a null owner fails both casts and gets maNone.
 */
#include "platform/picture_message_box.h"

#include <cstdio>

#include "platform/headless/headless_display.h"
#include "platform/sdl/sdl_message_window.h"

namespace platform {

int RunPictureMessageBox(const PictureMessageBox& box, Display* owner) {
  if (auto* headless = dynamic_cast<HeadlessDisplay*>(owner)) {
    std::fprintf(stderr, "%s: %s\n", box.Title.c_str(), box.Text.c_str());
    std::fflush(stderr);
    // A scripted answer is returned as it stands, even when that button is disabled.
    if (const auto scripted = headless->TakeMessageAnswer()) return *scripted;
    return box.OkEnabled ? maOk : maNone;
  }
  if (auto* sdl = dynamic_cast<SdlDisplay*>(owner)) return RunSdlMessageWindow(box, *sdl);
  return maNone;
}

}  // namespace platform
