#include "platform/shown_frame.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Rows are compared in bands; each band's changes become one rectangle around its changed pixels. Bands of 16
// rows keep the list short (at most 38 for 600 rows) while a small moving sprite still costs little more than
// its own area.
constexpr int32_t kBandRows = 16;
// Two neighbouring rectangles become one when that adds no more than this many unchanged pixels:
// every rectangle costs a request to the window system, a few hundred pixels cost less.
constexpr int64_t kMergeSlack = 4096;

int64_t Area(const TRect& r) { return int64_t{r.Width()} * r.Height(); }

}  // namespace

const std::vector<TRect>& ShownFrame::Update(const Surface& frame) {
  changed_.clear();
  const int32_t w = frame.Width();
  const int32_t h = frame.Height();
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (w != width_ || h != height_ || pixels_.size() != count) {
    width_ = w;
    height_ = h;
    pixels_.assign(frame.Pixels(), frame.Pixels() + count);
    if (count > 0) changed_.push_back(frame.Bounds());
    return changed_;
  }
  for (int32_t top = 0; top < h; top += kBandRows) {
    const int32_t bottom = std::min(h, top + kBandRows);
    int32_t left = w;
    int32_t right = 0;
    int32_t firstRow = bottom;
    int32_t lastRow = top;
    for (int32_t y = top; y < bottom; ++y) {
      const Color565* now = frame.Row(y);
      const Color565* was = pixels_.data() + static_cast<size_t>(y) * w;
      if (std::memcmp(now, was, static_cast<size_t>(w) * sizeof(Color565)) == 0) continue;
      int32_t first = 0;
      while (now[first] == was[first]) ++first;
      int32_t last = w - 1;
      while (now[last] == was[last]) --last;
      left = std::min(left, first);
      right = std::max(right, last + 1);
      firstRow = std::min(firstRow, y);
      lastRow = y;
    }
    if (left >= right) continue;
    const TRect band{left, firstRow, right, lastRow + 1};
    if (!changed_.empty()) {
      TRect& previous = changed_.back();
      const TRect both = UnionRect(previous, band);
      if (Area(both) <= Area(previous) + Area(band) + kMergeSlack) {
        previous = both;
        continue;
      }
    }
    changed_.push_back(band);
  }
  for (const TRect& r : changed_) {
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      std::copy(frame.Row(y) + r.Left, frame.Row(y) + r.Right,
                pixels_.data() + static_cast<size_t>(y) * w + r.Left);
  }
  return changed_;
}

}  // namespace platform
