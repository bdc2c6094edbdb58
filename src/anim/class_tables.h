#pragma once
#include <cstdint>
#include <memory>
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
// Forgets the object and map-element classes.
void ClearGameClasses();

// The class record of an object class, read from the subject archive's "GeneralObject_Unit" (or
// the file "<unit name>.go" without an archive), its weapon text applied; nullptr when there is
// none.
std::unique_ptr<TGPGeneralObject> LoadClassRecord(TGPResource* archive, int32_t idClass);

// Classes made in code rather than read (tests, generated levels) join the lists here.
void AddObjectClass(std::unique_ptr<TStructureSlide> slides);
void AddElementClass(std::unique_ptr<TElementSlide> slide);
