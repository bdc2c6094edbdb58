#include "engine/effect_classes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anim/formats/class_descriptions.h"
#include "anim/formats/picture_set.h"
#include "anim/image_registry.h"
#include "anim/picture_loading.h"
#include "data/bitmap_codec.h"
#include "data/resource_archive.h"
#include "data/streams.h"
#include "engine/kernel.h"
#include "platform/sys/paths.h"

namespace {

template <typename T>
struct TClassList {
  std::vector<std::unique_ptr<T>> Items;

  T* Find(int32_t id) const {
    for (const auto& item : Items) {
      if (item->IDName == id) return item.get();
    }
    return nullptr;
  }
};

TClassList<TOneEffects>& EffectClasses() {
  static TClassList<TOneEffects> list;
  return list;
}

TClassList<TOneInterface>& InterfaceClasses() {
  static TClassList<TOneInterface> list;
  return list;
}

TClassList<TOneCursor>& CursorClasses() {
  static TClassList<TOneCursor> list;
  return list;
}

// Reads class `id` of a kind from the archive (or the resource folder without one). A class
// found again only by the identifier its stream sets, as the lists are searched by that.
template <typename T>
T* LoadClass(TClassList<T>& list, TGPResource* archive, const TClassSource& source, int32_t id) {
  if (T* found = list.Find(id)) return found;
  if (id < 1 || id > source.MaxIndex) return nullptr;
  const std::string& name = TPictureNames::Global().Name(source.NameList, id);
  if (name.empty()) return nullptr;
  try {
    std::vector<std::unique_ptr<T>> read;
    if (archive != nullptr) {
      if (!archive->Locate(source.Section, name)) return nullptr;
      read = ReadDescriptions<T>(*archive, 1);
    } else {
      TFileStream file(platform::FindFileIgnoringCase(ResourceFolder(), name + std::string(source.Extension)),
                       64);
      read = ReadDescriptions<T>(file, 1);
    }
    list.Items.push_back(std::move(read.front()));
    return list.Items.back().get();
  } catch (const std::exception&) {
    // A class that cannot be read is simply not there: nothing is drawn for it.
    return nullptr;
  }
}

// Loads the picture named `name` from the archive's section into the registry; an empty name
// (a picture that failed before) is not looked for again.
TPictureItem* LoadPicture(TDXRegisterAnimate& registry, TGPResource* archive, std::string_view section,
                          std::string& name, int32_t patternWidth, int32_t patternHeight) {
  if (name.empty()) return nullptr;
  if (TPictureItem* item = registry.Find(name)) return item;
  std::unique_ptr<TBitmapImage> bitmap;
  try {
    if (archive != nullptr) {
      if (!archive->ReadBitmap(section, name, bitmap)) bitmap.reset();
    } else {
      TFileStream file(platform::FindFileIgnoringCase(ResourceFolder(), name + ".BMP"), 64);
      bitmap = std::make_unique<TBitmapImage>(ReadBitmapFile(file));
    }
  } catch (const std::exception&) {
    bitmap.reset();
  }
  if (!bitmap) {
    name.clear();
    return nullptr;
  }
  return registry.Add(name, SurfaceFromBitmap(*bitmap), patternWidth, patternHeight, true, kTransparentColor);
}

TGPResource* SubjectArchive(TGPKernel* kernel) {
  return kernel != nullptr ? kernel->LevelResource.get() : nullptr;
}

TGPResource* MainArchive(TGPKernel* kernel) { return kernel != nullptr ? kernel->Resource : nullptr; }

}  // namespace

TOneEffects* GetEffectClass(TGPKernel* kernel, int32_t id) {
  return LoadClass(EffectClasses(), SubjectArchive(kernel), kEffectClasses, id);
}

TOneInterface* GetInterfaceClass(TGPKernel* kernel, int32_t id) {
  return LoadClass(InterfaceClasses(), SubjectArchive(kernel), kInterfaceClasses, id);
}

TOneCursor* GetCursorClass(TGPKernel* kernel, int32_t id) {
  return LoadClass(CursorClasses(), MainArchive(kernel), kCursorClasses, id);
}

void AddEffectClass(std::unique_ptr<TOneEffects> effect) {
  EffectClasses().Items.push_back(std::move(effect));
}

void AddCursorClass(std::unique_ptr<TOneCursor> cursor) {
  CursorClasses().Items.push_back(std::move(cursor));
}

void AddInterfaceClass(std::unique_ptr<TOneInterface> gauge) {
  InterfaceClasses().Items.push_back(std::move(gauge));
}

void ClearEffectClasses() {
  EffectClasses().Items.clear();
  InterfaceClasses().Items.clear();
}

void ClearCursorClasses() { CursorClasses().Items.clear(); }

TPictureItem* GetEffectPicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneEffects* effect) {
  if (effect == nullptr) return nullptr;
  return LoadPicture(registry, SubjectArchive(kernel), "BMP_Effects", effect->IDClasse, effect->PatternWidth,
                     effect->PatternHeight);
}

TPictureItem* GetCursorPicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneCursor* cursor) {
  if (cursor == nullptr) return nullptr;
  return LoadPicture(registry, MainArchive(kernel), "BMP_Cursors", cursor->IDClasse, cursor->PatternWidth,
                     cursor->PatternHeight);
}

TPictureItem* GetGaugePicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneInterface* gauge) {
  if (gauge == nullptr) return nullptr;
  return LoadPicture(registry, SubjectArchive(kernel), "BMP_Interface", gauge->IDClasse, gauge->PatternWidth,
                     gauge->PatternHeight);
}
