#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/surface.h"

struct TBitmapImage;

// One registered picture: a grid of equal frames ("patterns") numbered row by row.
struct TPictureItem {
  std::string Name;
  platform::Surface Picture;
  int32_t PatternWidth = 0;
  int32_t PatternHeight = 0;
  bool Transparent = false;
  platform::Color565 TransparentColor = 0;

  // Frames across and in total; a pattern size of 0 or larger than the picture means one frame.
  int32_t PatternColumns() const;
  int32_t PatternCount() const;
  // The frame's rectangle inside Picture; empty for a number outside the grid.
  TRect PatternRect(int32_t pattern) const;
  // Draws frame `pattern` with its top-left corner at (x, y), skipping the transparent colour
  // when Transparent, clipped by the surface; a number outside the grid draws nothing.
  void Draw(platform::Surface& dest, int32_t x, int32_t y, int32_t pattern) const;
  // The pattern's drop shadow: what lies under its shape at (x, y) darkened.
  void DrawShadow(platform::Surface& dest, int32_t x, int32_t y, int32_t pattern) const;
};

platform::Surface SurfaceFromBitmap(const TBitmapImage& image);

// Pictures by name, loaded on first use by their owners. Lookups ignore case, as names in the
// data are written by hand.
class TDXRegisterAnimate {
 public:
  TDXRegisterAnimate() = default;
  virtual ~TDXRegisterAnimate() = default;
  TDXRegisterAnimate(const TDXRegisterAnimate&) = delete;
  TDXRegisterAnimate& operator=(const TDXRegisterAnimate&) = delete;

  TPictureItem* Find(std::string_view name) const;
  // Registers a picture, replacing one of the same name.
  TPictureItem* Add(std::string name, platform::Surface picture, int32_t patternWidth, int32_t patternHeight,
                    bool transparent, platform::Color565 transparentColor);
  void Remove(std::string_view name);
  void Clear() { items_.clear(); }
  size_t Count() const { return items_.size(); }

 private:
  // Case-blind hashing and comparison that accept a string_view, so a lookup never allocates.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string, std::unique_ptr<TPictureItem>, NameHash, NameEqual> items_;
};

// The owners keep distinct registry classes so that each kind of picture has its own home.
class TDXRegisterElement : public TDXRegisterAnimate {};
class TDXRegisterCursor : public TDXRegisterAnimate {};
class TDXRegisterEffects : public TDXRegisterAnimate {};
class TDXRegisterPanel : public TDXRegisterAnimate {};
class TDXRegisterForms : public TDXRegisterAnimate {};
