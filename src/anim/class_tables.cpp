#include "anim/class_tables.h"

#include <optional>
#include <string>

#include "anim/class_list.h"
#include "anim/entry_stream.h"
#include "data/resource_archive.h"
#include "data/streams.h"

namespace {

// The five process-wide class lists, each owning its items.
struct TClassLists {
  TClassList<TStructureSlide, &TStructureSlide::ClassIndex> Objects;
  TClassList<TElementSlide, &TElementSlide::ClassIndex> Elements;
  TClassList<TOneEffects, &TOneEffects::IDName> Effects;
  TClassList<TOneInterface, &TOneInterface::IDName> Interfaces;
  TClassList<TOneCursor, &TOneCursor::IDName> Cursors;
};

constexpr std::string_view kClassRecords = "GeneralObject_Unit";

TClassLists& Lists() {
  static TClassLists lists;
  return lists;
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
  try {
    item->Slides = ReadDescriptions<TOneSlide>(*stream, source.Components);
  } catch (const EReadError& e) {
    // A subject is checked as a whole before its game starts (FindDamagedClass): one that is
    // damaged only now is no class, said once, rather than the end of the program.
    ReportEntryFailure(source.Section, name, e.what());
    return nullptr;
  }
  item->Loaded = 1;
  item->ClassIndex = classIndex;
  return classes.Add(std::move(item));
}

// A cursor, effect or gauge class. A class that cannot be read is simply not there: nothing is
// drawn for it. A class is found again only by the identifier its stream sets, as the lists
// are searched by that.
template <typename T, typename TList>
T* LoadClass(TList& list, TGPResource* archive, const TClassSource& source, int32_t id) {
  if (T* found = list.Find(id)) return found;
  if (id < 1 || id > source.MaxIndex) return nullptr;
  const std::string& name = TPictureNames::Global().Name(source.NameList, id);
  if (name.empty()) return nullptr;
  auto read = ReadEntry(archive, source.Section, name, source.Extension,
                        [](TStream& stream) { return std::move(ReadDescriptions<T>(stream, 1).front()); });
  return read ? list.Add(std::move(*read)) : nullptr;
}

}  // namespace

TStructureSlide* GetObjectClass(TGPResource* archive, int32_t classIndex) {
  return GetClass<TStructureSlide>(Lists().Objects, archive, classIndex, kObjectClasses);
}

TElementSlide* GetElementClass(TGPResource* archive, int32_t classIndex) {
  return GetClass<TElementSlide>(Lists().Elements, archive, classIndex, kElementClasses);
}

void ClearGameClasses() {
  Lists().Objects.Clear();
  Lists().Elements.Clear();
  Lists().Effects.Clear();
  Lists().Interfaces.Clear();
}

TOneEffects* GetEffectClass(TGPResource* subject, int32_t id) {
  return LoadClass<TOneEffects>(Lists().Effects, subject, kEffectClasses, id);
}

TOneInterface* GetInterfaceClass(TGPResource* subject, int32_t id) {
  return LoadClass<TOneInterface>(Lists().Interfaces, subject, kInterfaceClasses, id);
}

TOneCursor* GetCursorClass(TGPResource* main, int32_t id) {
  return LoadClass<TOneCursor>(Lists().Cursors, main, kCursorClasses, id);
}

void ClearCursorClasses() { Lists().Cursors.Clear(); }

void AddEffectClass(std::unique_ptr<TOneEffects> effect) { Lists().Effects.Add(std::move(effect)); }

void AddCursorClass(std::unique_ptr<TOneCursor> cursor) { Lists().Cursors.Add(std::move(cursor)); }

void AddInterfaceClass(std::unique_ptr<TOneInterface> gauge) { Lists().Interfaces.Add(std::move(gauge)); }

void AddObjectClass(std::unique_ptr<TStructureSlide> slides) { Lists().Objects.Add(std::move(slides)); }

void AddElementClass(std::unique_ptr<TElementSlide> slide) { Lists().Elements.Add(std::move(slide)); }

std::unique_ptr<TGPGeneralObject> LoadClassRecord(TGPResource* archive, int32_t idClass) {
  if (idClass < 1 || idClass > kObjectClasses.MaxIndex) return nullptr;
  const std::string& name = TPictureNames::Global().Name(plUnit, idClass);
  if (name.empty()) return nullptr;
  // No record is no class values; a damaged one reaches the caller.
  auto records = ReadEntry(archive, kClassRecords, name, ".go",
                           [](TStream& stream) { return ReadDescriptions<TGPGeneralObject>(stream, 1); });
  if (!records || records->empty()) return nullptr;
  std::unique_ptr<TGPGeneralObject> record = std::move(records->front());
  record->ClassNumber = idClass;
  record->ApplyWeaponText();
  return record;
}

std::string FindDamagedClass(TGPResource& archive) {
  std::string damage;
  for (const TClassSource* source : {&kObjectClasses, &kElementClasses}) {
    const int32_t count = source->Components;
    damage = FindDamagedEntry(archive, source->Section, "class",
                              [count](TStream& stream) { ReadDescriptions<TOneSlide>(stream, count); });
    if (!damage.empty()) return damage;
  }
  damage = FindDamagedEntry(archive, kClassRecords, "class",
                            [](TStream& stream) { ReadDescriptions<TGPGeneralObject>(stream, 1); });
  if (damage.empty())
    damage = FindDamagedEntry(archive, kEffectClasses.Section, "class",
                              [](TStream& stream) { ReadDescriptions<TOneEffects>(stream, 1); });
  if (damage.empty())
    damage = FindDamagedEntry(archive, kInterfaceClasses.Section, "class",
                              [](TStream& stream) { ReadDescriptions<TOneInterface>(stream, 1); });
  return damage;
}
