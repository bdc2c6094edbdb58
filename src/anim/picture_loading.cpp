#include "anim/picture_loading.h"

#include <array>
#include <memory>
#include <string_view>

#include "anim/formats/class_descriptions.h"
#include "anim/formats/picture_set.h"
#include "data/bitmap_codec.h"
#include "data/resource_archive.h"
#include "data/streams.h"
#include "engine/kernel.h"
#include "platform/sys/paths.h"

namespace {

// The decoded picture from the archive section, or from the folder file without an archive;
// nullptr when it is missing or unreadable.
std::unique_ptr<TBitmapImage> LoadBitmap(TGPKernel* kernel, std::string_view section,
                                         const std::string& entry) {
  std::unique_ptr<TBitmapImage> bitmap;
  try {
    if (kernel != nullptr && kernel->LevelResource) {
      if (!kernel->LevelResource->ReadBitmap(section, entry, bitmap)) return nullptr;
      return bitmap;
    }
    TFileStream file(platform::FindFileIgnoringCase(ResourceFolder(), entry + ".BMP"), 64);
    return std::make_unique<TBitmapImage>(ReadBitmapFile(file));
  } catch (const std::exception&) {
    return nullptr;
  }
}

TPictureItem* LoadSlidePicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneSlide* slide,
                               std::string_view section, const std::string& entry, bool transparent) {
  std::unique_ptr<TBitmapImage> bitmap = entry.empty() ? nullptr : LoadBitmap(kernel, section, entry);
  if (!bitmap) {
    // Marked, so the picture is not looked for again.
    slide->IDName = -1;
    return nullptr;
  }
  return registry.Add(slide->IDSlide, SurfaceFromBitmap(*bitmap), slide->PatternWidth, slide->PatternHeight,
                      transparent, kTransparentColor);
}

}  // namespace

std::string ResourceFolder() { return platform::JoinPath(platform::ProgramFolder(), "Resource/"); }

TPictureItem* GetUnitPicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneSlide* slide) {
  if (slide == nullptr || slide->IDName == -1) return nullptr;
  if (TPictureItem* item = registry.Find(slide->IDSlide)) return item;
  const std::string& unit = TPictureNames::Global().Name(plUnit, slide->IDName);
  const std::string entry =
      unit.empty() ? std::string() : unit + "_" + std::string(ConditionName(slide->IDCondition));
  return LoadSlidePicture(registry, kernel, slide, "BMP_Unit", entry, true);
}

TPictureItem* GetElementPicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneSlide* slide,
                                bool load) {
  if (slide == nullptr || slide->IDName == -1) return nullptr;
  if (TPictureItem* item = registry.Find(slide->IDSlide)) return item;
  if (!load) return nullptr;
  const std::string& name = TPictureNames::Global().Name(plMapElement, slide->IDName);
  return LoadSlidePicture(registry, kernel, slide, "BMP_MapElement", name, false);
}
