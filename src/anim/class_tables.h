#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anim/formats/class_descriptions.h"

class TGPResource;

using TListOneSlide = std::vector<std::unique_ptr<TOneSlide>>;

// All descriptions of one moving-object class: one slide per condition, in condition order.
struct TStructureSlide {
  int32_t Loaded = 0;
  int32_t ClassIndex = 0;
  TListOneSlide Slides;
};

// The description of one map-element class (one slide).
struct TElementSlide {
  int32_t Loaded = 0;
  int32_t ClassIndex = 0;
  TListOneSlide Slides;
};

// The process-wide lists of class descriptions, loaded by class index on first use from the
// subject archive (or, when it is nullptr, from the resource folder) and kept until the game is
// destroyed. Errors while reading a class reach the caller.

// The slides of a moving-object class (1..156), or nullptr when it has none.
TStructureSlide* GetObjectClass(TGPResource* archive, int32_t classIndex);
// The slide of a map-element class (1..11), or nullptr.
TElementSlide* GetElementClass(TGPResource* archive, int32_t classIndex);
// Forgets the classes of the subject (a game was destroyed): object, map-element, effect and
// gauge classes; cursor classes stay.
void ClearGameClasses();

// The class record of an object class, read from the subject archive's "GeneralObject_Unit" (or
// the file "<unit name>.go" without an archive), its weapon text applied; nullptr when there is
// none.
std::unique_ptr<TGPGeneralObject> LoadClassRecord(TGPResource* archive, int32_t idClass);

// The effect classes (phantoms), gauge classes and cursor classes (the pointer), found by
// identifier and loaded on first use: effects from the subject archive's "Classes_Effects",
// gauges from its "Classes_Interface", cursors from the main archive's "Cursors" (or the ".ef",
// ".si" and ".cr" files in the resource folder without an archive). A class that cannot be
// read gives nullptr (traced once). Effect and gauge classes go with the subject; cursor
// classes stay for the whole run.
TOneEffects* GetEffectClass(TGPResource* subject, int32_t id);
TOneInterface* GetInterfaceClass(TGPResource* subject, int32_t id);
TOneCursor* GetCursorClass(TGPResource* main, int32_t id);
void ClearCursorClasses();

// Reads every class of a subject archive (object and map-element descriptions, class records,
// effect and gauge classes) the way play reads them, so that a damaged subject is refused before
// its game starts rather than failing in the middle of it. Empty when every class reads; else
// the first damage, naming the section, the class and why: "section "Classes_Unit", class
// "Ball": Error reading BallMove.Speed: Property does not exist".
std::string FindDamagedClass(TGPResource& archive);

// Classes made in code rather than read (tests, generated levels) join the lists here.
void AddObjectClass(std::unique_ptr<TStructureSlide> slides);
void AddElementClass(std::unique_ptr<TElementSlide> slide);
void AddEffectClass(std::unique_ptr<TOneEffects> effect);
void AddCursorClass(std::unique_ptr<TOneCursor> cursor);
void AddInterfaceClass(std::unique_ptr<TOneInterface> gauge);
