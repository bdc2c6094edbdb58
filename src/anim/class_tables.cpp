#include "anim/class_tables.h"

#include <optional>
#include <string>

#include "anim/class_list.h"
#include "anim/entry_stream.h"
#include "data/streams.h"

namespace {

using TObjectClasses = TClassList<TStructureSlide, &TStructureSlide::ClassIndex>;
using TElementClasses = TClassList<TElementSlide, &TElementSlide::ClassIndex>;

TObjectClasses& ObjectClasses() {
  static TObjectClasses list;
  return list;
}

TElementClasses& ElementClasses() {
  static TElementClasses list;
  return list;
}

// The slides of a moving-object or map-element class. A missing section or entry is no class;
// errors while reading reach the caller, and so does a missing folder file: without an archive
// the class files are all the game has.
template <typename TSlides, typename TList>
TSlides* GetClass(TList& classes, TGPResource* archive, int32_t classIndex, const TClassSource& source) {
  if (TSlides* found = classes.Find(classIndex)) return found;
  if (classIndex < 1 || classIndex > source.MaxIndex) return nullptr;
  const std::string& name = TPictureNames::Global().Name(source.NameList, classIndex);
  // An index the picture set does not name is no class at all.
  if (name.empty()) return nullptr;
  TEntryStream stream = OpenEntry(archive, source.Section, name, source.Extension);
  if (!stream) {
    if (archive == nullptr) throw EFOpenError("no class file " + name + std::string(source.Extension));
    return nullptr;
  }
  auto item = std::make_unique<TSlides>();
  item->Slides = ReadDescriptions<TOneSlide>(*stream, source.Components);
  item->Loaded = 1;
  item->ClassIndex = classIndex;
  return classes.Add(std::move(item));
}

}  // namespace

TStructureSlide* GetObjectClass(TGPResource* archive, int32_t classIndex) {
  return GetClass<TStructureSlide>(ObjectClasses(), archive, classIndex, kObjectClasses);
}

TElementSlide* GetElementClass(TGPResource* archive, int32_t classIndex) {
  return GetClass<TElementSlide>(ElementClasses(), archive, classIndex, kElementClasses);
}

void ClearGameClasses() {
  ObjectClasses().Clear();
  ElementClasses().Clear();
}

void AddObjectClass(std::unique_ptr<TStructureSlide> slides) { ObjectClasses().Add(std::move(slides)); }

void AddElementClass(std::unique_ptr<TElementSlide> slide) { ElementClasses().Add(std::move(slide)); }

std::unique_ptr<TGPGeneralObject> LoadClassRecord(TGPResource* archive, int32_t idClass) {
  if (idClass < 1 || idClass > kObjectClasses.MaxIndex) return nullptr;
  const std::string& name = TPictureNames::Global().Name(plUnit, idClass);
  if (name.empty()) return nullptr;
  // No record is no class values; a damaged one reaches the caller.
  TEntryStream stream = OpenEntry(archive, "GeneralObject_Unit", name, ".go");
  if (!stream) return nullptr;
  std::vector<std::unique_ptr<TGPGeneralObject>> records = ReadDescriptions<TGPGeneralObject>(*stream, 1);
  if (records.empty()) return nullptr;
  std::unique_ptr<TGPGeneralObject> record = std::move(records.front());
  record->ClassNumber = idClass;
  record->ApplyWeaponText();
  return record;
}
