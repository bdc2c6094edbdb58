#include "anim/class_tables.h"

#include <optional>
#include <string>

#include "anim/picture_loading.h"
#include "data/resource_archive.h"
#include "data/streams.h"
#include "engine/kernel.h"
#include "platform/sys/paths.h"

namespace {

// The lists keep every class loaded for the current game; a class is found by its index.
template <typename T>
struct TClassList {
  std::vector<std::unique_ptr<T>> Items;

  T* Find(int32_t classIndex) const {
    for (const auto& item : Items) {
      if (item->ClassIndex == classIndex) return item.get();
    }
    return nullptr;
  }
};

TClassList<TStructureSlide>& ObjectClasses() {
  static TClassList<TStructureSlide> list;
  return list;
}

TClassList<TElementSlide>& ElementClasses() {
  static TClassList<TElementSlide> list;
  return list;
}

// Reads `count` components of the entry named by the picture set for `index`: from the subject
// archive's section, or from the folder file "<name><extension>" when no archive is open.
// nullopt when the picture set names no entry or the archive lacks the section or entry.
template <typename T>
std::optional<std::vector<std::unique_ptr<T>>> ReadEntry(TGPKernel* kernel, std::string_view section,
                                                         TPictureList list, int32_t index,
                                                         std::string_view extension, int32_t count) {
  const std::string& name = TPictureNames::Global().Name(list, index);
  // An index the picture set does not name is no class at all.
  if (name.empty()) return std::nullopt;
  TGPResource* archive = kernel != nullptr ? kernel->LevelResource.get() : nullptr;
  if (archive != nullptr) {
    if (!archive->Locate(section, name)) return std::nullopt;
    return ReadDescriptions<T>(*archive, count);
  }
  TFileStream file(platform::FindFileIgnoringCase(ResourceFolder(), name + std::string(extension)), 64);
  return ReadDescriptions<T>(file, count);
}

template <typename TSlides>
TSlides* GetClass(TClassList<TSlides>& classes, TGPKernel* kernel, int32_t classIndex,
                  const TClassSource& source) {
  if (TSlides* found = classes.Find(classIndex)) return found;
  if (classIndex < 1 || classIndex > source.MaxIndex) return nullptr;
  auto slides = ReadEntry<TOneSlide>(kernel, source.Section, source.NameList, classIndex, source.Extension,
                                     source.Components);
  if (!slides) return nullptr;
  auto item = std::make_unique<TSlides>();
  item->Loaded = 1;
  item->ClassIndex = classIndex;
  item->Slides = std::move(*slides);
  classes.Items.push_back(std::move(item));
  return classes.Items.back().get();
}

}  // namespace

TStructureSlide* GetObjectClass(TGPKernel* kernel, int32_t classIndex) {
  return GetClass(ObjectClasses(), kernel, classIndex, kObjectClasses);
}

TElementSlide* GetElementClass(TGPKernel* kernel, int32_t classIndex) {
  return GetClass(ElementClasses(), kernel, classIndex, kElementClasses);
}

void ClearGameClasses() {
  ObjectClasses().Items.clear();
  ElementClasses().Items.clear();
}

void AddObjectClass(std::unique_ptr<TStructureSlide> slides) {
  ObjectClasses().Items.push_back(std::move(slides));
}

void AddElementClass(std::unique_ptr<TElementSlide> slide) {
  ElementClasses().Items.push_back(std::move(slide));
}

std::unique_ptr<TGPGeneralObject> LoadClassRecord(TGPKernel* kernel, int32_t idClass) {
  if (idClass < 1 || idClass > kObjectClasses.MaxIndex) return nullptr;
  std::optional<std::vector<std::unique_ptr<TGPGeneralObject>>> records;
  try {
    records = ReadEntry<TGPGeneralObject>(kernel, "GeneralObject_Unit", plUnit, idClass, ".go", 1);
  } catch (const EFOpenError&) {
    // Without an archive, a class whose record file is missing has no class values.
    return nullptr;
  }
  if (!records || records->empty()) return nullptr;
  std::unique_ptr<TGPGeneralObject> record = std::move(records->front());
  record->ClassNumber = idClass;
  record->ApplyWeaponText();
  return record;
}
