#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anim/image_registry.h"
#include "engine/kernel.h"
#include "engine/mouse.h"
#include "platform/fonts.h"
#include "platform/frame_timer.h"
#include "platform/headless/headless_display.h"
#include "ui/interface.h"

// A kernel over an 800 x 600 headless display with a pointer, the shipped fonts, and a clock
// the test moves by hand.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Fonts::System().UseFolder(FontsFolder());
    display = std::make_unique<platform::HeadlessDisplay>("ui test", 800, 600, "");
    kernel = std::make_unique<TGPKernel>(display.get(), nullptr, nullptr);
    kernel->Mouse = std::make_unique<TGPMouse>(kernel.get(), 0);
    kernel->RunInBackground = true;  // draws without a running timer
    platform::UseSteppedClock(100000);
  }

  void TearDown() override {
    kernel.reset();
    platform::UseSystemClock();
  }

  // The fonts the build copies beside the program, or the system's copy of the same files.
  static std::string FontsFolder() {
    const std::string built = std::string(TZB_BIN_DIR) + "/Resource/Fonts";
    platform::Fonts& fonts = platform::Fonts::System();
    if (fonts.UseFolder(built)) return built;
    return "/usr/share/fonts/truetype/dejavu";
  }

  // A screen picture of `frames` frames side by side, each frame filled with its own colour.
  void AddPicture(const std::string& name, int32_t w, int32_t h, int32_t frames = 1) {
    platform::Surface picture(w * frames, h);
    for (int32_t f = 0; f < frames; ++f)
      picture.FillRect(Bounds(f * w, 0, w, h), platform::Rgb565(static_cast<uint8_t>(10 * f + 10), 200, 50));
    kernel->FormImages->Add(name, std::move(picture), w, h, false, 0);
  }

  void PointAt(int32_t x, int32_t y) {
    kernel->SetMouseX(x);
    kernel->SetMouseY(y);
  }
  void Press(bool pressed) { kernel->Mouse->Pressed = pressed; }
  platform::Surface& Screen() { return display->GetSurface(); }

  // Pixels inside the rectangle that differ from `background`.
  int32_t InkIn(const TRect& r, platform::Color565 background = 0) {
    int32_t ink = 0;
    platform::Surface& s = Screen();
    for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, s.Height()); ++y)
      for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, s.Width()); ++x)
        if (s.Row(y)[x] != background) ++ink;
    return ink;
  }

  std::unique_ptr<platform::HeadlessDisplay> display;
  std::unique_ptr<TGPKernel> kernel;
};
