/*
 * Cuts pictures into grids of equal frames and keeps them by name. Both draw calls get their
 * rectangle from PatternRect, and an empty one ends the draw. The registry owns its items and
 * hands out plain pointers, which last until that name is removed or added again, or the registry
 * is cleared or destroyed.
 */
#include "anim/image_registry.h"

#include <algorithm>

#include "data/bitmap_codec.h"
#include "platform/sys/text.h"

namespace {

// Guards the divisions below, since a pattern size of 0 or less counts as a single frame.
bool SingleFrame(const TPictureItem& item) {
  return item.PatternWidth <= 0 || item.PatternHeight <= 0 || item.PatternWidth > item.Picture.Width() ||
         item.PatternHeight > item.Picture.Height();
}

}  // namespace

int32_t TPictureItem::PatternColumns() const {
  return SingleFrame(*this) ? 1 : Picture.Width() / PatternWidth;
}

int32_t TPictureItem::PatternCount() const {
  // Tested first because SingleFrame is also true for an empty picture, which would then count as
  // one frame.
  if (Picture.Width() == 0 || Picture.Height() == 0) return 0;
  return SingleFrame(*this) ? 1 : PatternColumns() * (Picture.Height() / PatternHeight);
}

TRect TPictureItem::PatternRect(int32_t pattern) const {
  if (pattern < 0 || pattern >= PatternCount()) return TRect{};
  if (SingleFrame(*this)) return Picture.Bounds();
  const int32_t columns = PatternColumns();
  // A 100x64 picture with 32x32 patterns has 3 columns and 2 rows, so pattern 4 starts at (32,
  // 32); the 4 pixel columns left over belong to no frame.
  return Bounds((pattern % columns) * PatternWidth, (pattern / columns) * PatternHeight, PatternWidth,
                PatternHeight);
}

void TPictureItem::Draw(platform::Surface& dest, int32_t x, int32_t y, int32_t pattern) const {
  const TRect frame = PatternRect(pattern);
  if (frame.IsEmpty()) return;
  dest.Blit(x, y, Picture, frame, Transparent, TransparentColor);
}

void TPictureItem::DrawShadow(platform::Surface& dest, int32_t x, int32_t y, int32_t pattern) const {
  const TRect frame = PatternRect(pattern);
  if (frame.IsEmpty()) return;
  dest.Shade(x, y, Picture, frame, Transparent, TransparentColor);
}

platform::Surface SurfaceFromBitmap(const TBitmapImage& image) {
  platform::Surface surface(image.Width, image.Height);
  if (surface.Width() > 0 && surface.Height() > 0)
    std::copy(image.Pixels.begin(), image.Pixels.end(), surface.Pixels());
  return surface;
}

// Must fold case as NameEqual does: names that compare equal have to hash alike, or lookups would
// miss them.
size_t TDXRegisterAnimate::NameHash::operator()(std::string_view name) const {
  size_t h = 14695981039346656037ull;  // FNV-1a over the lower-cased bytes
  for (char c : name) h = (h ^ static_cast<unsigned char>(platform::LowerAscii(c))) * 1099511628211ull;
  return h;
}

bool TDXRegisterAnimate::NameEqual::operator()(std::string_view a, std::string_view b) const {
  return platform::SameTextAscii(a, b);
}

TPictureItem* TDXRegisterAnimate::Find(std::string_view name) const {
  const auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second.get();
}

TPictureItem* TDXRegisterAnimate::Add(std::string name, platform::Surface picture, int32_t patternWidth,
                                      int32_t patternHeight, bool transparent,
                                      platform::Color565 transparentColor) {
  auto item = std::make_unique<TPictureItem>();
  item->Name = std::move(name);
  item->Picture = std::move(picture);
  item->PatternWidth = patternWidth;
  item->PatternHeight = patternHeight;
  item->Transparent = transparent;
  item->TransparentColor = transparentColor;
  TPictureItem* result = item.get();
  // emplace would leave an existing entry in place, so the old item goes first; pointers to it
  // dangle from here on.
  items_.erase(result->Name);
  // A copy, because the item keeps its own Name.
  std::string key = result->Name;
  items_.emplace(std::move(key), std::move(item));
  return result;
}

void TDXRegisterAnimate::Remove(std::string_view name) {
  const auto it = items_.find(name);
  if (it != items_.end()) items_.erase(it);
}
