/*
 * Keeps three lists of class descriptions and turns an identifier into a description, then a
 * description into a registered picture. A class getter searches its list first and goes to the
 * archive only on a miss. The picture getters take the description a class getter returned and use
 * its IDClasse as the key into the caller's registry. The lists are shared by the whole process,
 * whichever kernel is passed.
 */
#include "engine/effect_classes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "anim/class_list.h"
#include "anim/entry_stream.h"
#include "anim/formats/class_descriptions.h"
#include "anim/formats/picture_set.h"
#include "anim/image_registry.h"
#include "anim/picture_loading.h"
#include "data/streams.h"
#include "engine/kernel.h"

namespace {

using TEffectClasses = TClassList<TOneEffects, &TOneEffects::IDName>;
using TInterfaceClasses = TClassList<TOneInterface, &TOneInterface::IDName>;
using TCursorClasses = TClassList<TOneCursor, &TOneCursor::IDName>;

TEffectClasses& EffectClasses() {
  static TEffectClasses list;
  return list;
}

TInterfaceClasses& InterfaceClasses() {
  static TInterfaceClasses list;
  return list;
}

TCursorClasses& CursorClasses() {
  static TCursorClasses list;
  return list;
}

// Reads class `id` of a kind from the archive (or the resource folder without one). A class
// that cannot be read is simply not there: nothing is drawn for it. A class is found again only
// by the identifier its stream sets, as the lists are searched by that.
template <typename T, typename TList>
T* LoadClass(TList& list, TGPResource* archive, const TClassSource& source, int32_t id) {
  // The search comes before the range check, so a class the game added itself is found even when
  // its id lies outside 1..MaxIndex.
  if (T* found = list.Find(id)) return found;
  if (id < 1 || id > source.MaxIndex) return nullptr;
  const std::string& name = TPictureNames::Global().Name(source.NameList, id);
  if (name.empty()) return nullptr;
  auto read = ReadEntry(archive, source.Section, name, source.Extension,
                        [](TStream& stream) { return std::move(ReadDescriptions<T>(stream, 1).front()); });
  // A failed read leaves no mark in the list, so the next call for the same id tries again.
  return read ? list.Add(std::move(*read)) : nullptr;
}

// Registers the picture named `name` from the archive's section; an empty name (a picture that
// failed before) is not looked for again.
TPictureItem* LoadPicture(TDXRegisterAnimate& registry, TGPResource* archive, std::string_view section,
                          std::string& name, int32_t patternWidth, int32_t patternHeight) {
  if (name.empty()) return nullptr;
  // A picture already registered under this name is returned as it is; the pattern sizes passed
  // now count only at the first registration.
  if (TPictureItem* item = registry.Find(name)) return item;
  std::optional<platform::Surface> picture = ReadPicture(archive, section, name);
  if (!picture) {
    // The name is the class's own IDClasse, passed by reference, so emptying it marks the class
    // itself, for every registry used later.
    name.clear();
    return nullptr;
  }
  return registry.Add(name, std::move(*picture), patternWidth, patternHeight, true, kTransparentColor);
}

}  // namespace

TOneEffects* GetEffectClass(TGPKernel* kernel, int32_t id) {
  return LoadClass<TOneEffects>(EffectClasses(), SubjectArchive(kernel), kEffectClasses, id);
}

TOneInterface* GetInterfaceClass(TGPKernel* kernel, int32_t id) {
  return LoadClass<TOneInterface>(InterfaceClasses(), SubjectArchive(kernel), kInterfaceClasses, id);
}

TOneCursor* GetCursorClass(TGPKernel* kernel, int32_t id) {
  return LoadClass<TOneCursor>(CursorClasses(), MainArchive(kernel), kCursorClasses, id);
}

// The list takes ownership. Added before the first request for its id, the class is used in place
// of the archive's entry, as LoadClass searches the list first.
void AddEffectClass(std::unique_ptr<TOneEffects> effect) { EffectClasses().Add(std::move(effect)); }

void AddCursorClass(std::unique_ptr<TOneCursor> cursor) { CursorClasses().Add(std::move(cursor)); }

void AddInterfaceClass(std::unique_ptr<TOneInterface> gauge) { InterfaceClasses().Add(std::move(gauge)); }

// Both lists must empty together: a description left behind would answer for the same id in the
// next subject.
void ClearEffectClasses() {
  EffectClasses().Clear();
  InterfaceClasses().Clear();
}

void ClearCursorClasses() { CursorClasses().Clear(); }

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

// The registry is searched by name without the section, so a gauge and an effect with equal
// picture names share one picture when given the same registry.
TPictureItem* GetGaugePicture(TDXRegisterAnimate& registry, TGPKernel* kernel, TOneInterface* gauge) {
  if (gauge == nullptr) return nullptr;
  return LoadPicture(registry, SubjectArchive(kernel), "BMP_Interface", gauge->IDClasse, gauge->PatternWidth,
                     gauge->PatternHeight);
}
