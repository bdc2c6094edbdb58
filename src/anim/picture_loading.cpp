/*
 * Finds the picture of a slide, effect, cursor or gauge in a registry and loads it on the first
 * request. Each getter looks in the registry first, then reads the bitmap through ReadPicture and
 * registers it with the pattern size of its class. A failed read is recorded in the description
 * object itself, so that object must be writable and outlive the call.
 */
#include "anim/picture_loading.h"

#include <string_view>

#include "anim/formats/class_descriptions.h"
#include "anim/formats/picture_set.h"
#include "data/bitmap_codec.h"
#include "data/streams.h"

namespace {

// The archive is searched by `entry`, but the picture is registered under IDSlide, the name the
// getters look up. Slides with the same IDSlide therefore share one picture, with the pattern size
// of whichever loaded it.
TPictureItem* LoadSlidePicture(TDXRegisterAnimate& registry, TGPResource* archive, TOneSlide* slide,
                               std::string_view section, const std::string& entry, bool transparent) {
  std::optional<platform::Surface> picture = ReadPicture(archive, section, entry);
  if (!picture) {
    // Marked, so the picture is not looked for again.
    slide->IDName = -1;
    return nullptr;
  }
  return registry.Add(slide->IDSlide, std::move(*picture), slide->PatternWidth, slide->PatternHeight,
                      transparent, kTransparentColor);
}

// Registers the picture a cursor, effect or gauge class names in `name`; an empty name (a
// picture that failed before) is not looked for again.
TPictureItem* LoadClassPicture(TDXRegisterAnimate& registry, TGPResource* archive, std::string_view section,
                               std::string& name, int32_t patternWidth, int32_t patternHeight) {
  if (name.empty()) return nullptr;
  if (TPictureItem* item = registry.Find(name)) return item;
  std::optional<platform::Surface> picture = ReadPicture(archive, section, name);
  if (!picture) {
    // `name` refers to the class's own field, so clearing it is what makes the test at the top
    // stop later calls.
    name.clear();
    return nullptr;
  }
  return registry.Add(name, std::move(*picture), patternWidth, patternHeight, true, kTransparentColor);
}

}  // namespace

std::optional<platform::Surface> ReadPicture(TGPResource* archive, std::string_view section,
                                             std::string_view entry, std::string_view folder) {
  return ReadEntry(
      archive, section, entry, ".BMP",
      [](TStream& stream) { return SurfaceFromBitmap(ReadBitmapFile(stream)); }, folder);
}

TPictureItem* GetUnitPicture(TDXRegisterAnimate& registry, TGPResource* archive, TOneSlide* slide) {
  // The mark is tested before the registry, so a marked slide gives nullptr even if another slide
  // has since registered the same IDSlide.
  if (slide == nullptr || slide->IDName == -1) return nullptr;
  if (TPictureItem* item = registry.Find(slide->IDSlide)) return item;
  const std::string& unit = TPictureNames::Global().Name(plUnit, slide->IDName);
  // Without a unit name the entry stays empty instead of becoming an underscore and a condition.
  // Otherwise unit "A" with condition "B" gives "A_B".
  const std::string entry =
      unit.empty() ? std::string() : unit + "_" + std::string(ConditionName(slide->IDCondition));
  return LoadSlidePicture(registry, archive, slide, "BMP_Unit", entry, true);
}

TPictureItem* GetElementPicture(TDXRegisterAnimate& registry, TGPResource* archive, TOneSlide* slide,
                                bool load) {
  if (slide == nullptr || slide->IDName == -1) return nullptr;
  if (TPictureItem* item = registry.Find(slide->IDSlide)) return item;
  // Returns without marking the slide, so a later call with `load` true can still read the
  // picture.
  if (!load) return nullptr;
  const std::string& name = TPictureNames::Global().Name(plMapElement, slide->IDName);
  return LoadSlidePicture(registry, archive, slide, "BMP_MapElement", name, false);
}

TPictureItem* GetEffectPicture(TDXRegisterAnimate& registry, TGPResource* subject, TOneEffects* effect) {
  if (effect == nullptr) return nullptr;
  return LoadClassPicture(registry, subject, "BMP_Effects", effect->IDClasse, effect->PatternWidth,
                          effect->PatternHeight);
}

TPictureItem* GetCursorPicture(TDXRegisterAnimate& registry, TGPResource* main, TOneCursor* cursor) {
  if (cursor == nullptr) return nullptr;
  return LoadClassPicture(registry, main, "BMP_Cursors", cursor->IDClasse, cursor->PatternWidth,
                          cursor->PatternHeight);
}

TPictureItem* GetGaugePicture(TDXRegisterAnimate& registry, TGPResource* subject, TOneInterface* gauge) {
  if (gauge == nullptr) return nullptr;
  return LoadClassPicture(registry, subject, "BMP_Interface", gauge->IDClasse, gauge->PatternWidth,
                          gauge->PatternHeight);
}
