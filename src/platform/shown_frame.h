#pragma once
#include <vector>

#include "platform/surface.h"
#include "platform/sys/geometry.h"

namespace platform {

// A copy of the picture the window shows, to tell which parts of the next frame differ from it.
// Only those parts are converted to the window's format and sent to the screen: in play a frame
// redraws the whole field but changes a few small areas, and a still screen changes nothing.
class ShownFrame {
 public:
  // The rectangles of `frame` that differ from what is shown, top to bottom and not overlapping;
  // they become what is shown. Empty when nothing changed. The first frame, a frame of another
  // size and the frame after Forget() are one rectangle over the whole picture.
  const std::vector<TRect>& Update(const Surface& frame);
  // What the window shows is no longer known (it was covered, or its surface was replaced).
  void Forget() { pixels_.clear(); }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Color565> pixels_;
  std::vector<TRect> changed_;
};

}  // namespace platform
