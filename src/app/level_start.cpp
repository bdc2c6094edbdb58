/*
 * Opens a subject archive for the kernel and turns level records into placed objects. The archive
 * must open first, since the picture set and the level stream are both read from it. Placing goes
 * nation by nation, and an unknown class throws midway, with earlier objects already placed.
 */
#include "app/level_start.h"

#include <memory>
#include <stdexcept>

#include "anim/formats/class_descriptions.h"
#include "anim/formats/picture_set.h"
#include "data/resource_archive.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/nation.h"
#include "engine/object.h"

namespace {
constexpr uint16_t kReadOnly = 16;
}

TLevelFile OpenSubjectArchive(TGPKernel& kernel, const std::string& path) {
  // The kernel owns the archive, so it outlives this call; a failed open has already replaced the
  // previous one.
  kernel.LevelResource = std::make_unique<TGPResource>(path, kReadOnly);
  TGPResource& archive = *kernel.LevelResource;
  if (archive.Status != TGPResource::kStatusOpen) throw std::runtime_error("cannot open " + path);
  if (!archive.Locate("Strings", "PixSetGP")) throw std::runtime_error(path + " has no picture set");
  LoadPictureSet("PixSetGP", &archive);
  if (!archive.Locate("Subjects", "Subject")) throw std::runtime_error(path + " has no levels");
  return ReadLevelFile("Subject", archive);
}

void PlaceLevelObjects(TGPKernel& kernel, const TStructureOfLevel_1& level) {
  GameValues().BatLine = level.BatY;
  GameValues().LevelValueA = level.LevelValueA;
  for (const TStructurNation_1& nation : level.Nations.Nations) PlaceNationObjects(kernel, nation);
}

void PlaceNationObjects(TGPKernel& kernel, const TStructurNation_1& nation) {
  for (const TGPGObj_1& record : nation.Objects) {
    TGPObject* object = kernel.GetNation(nation.Id)->PlaceObject(record.X, record.Y, false, record.ClassID);
    if (object == nullptr) throw std::runtime_error("no object class " + std::to_string(record.ClassID));
    object->Strength = record.Toughness;
    object->SetDGCMaxSpeed(record.MaxSpeed);
    object->SetDGCMinSpeed(record.MinSpeed);
    object->SetAcceleration(record.MaxSpeedUp);
    // The starting speed is the record's minimum: limits of 3 and 8 pass 3 here.
    object->SetDGCSpeed(record.MinSpeed);
    // Without class info the toughness lives in Strength alone and the record's price is dropped.
    if (object->ClassInfo != nullptr) {
      object->ClassInfo->Toughness = record.Toughness;
      object->ClassInfo->PriceForDeath = record.PriceForDeath;
    }
  }
}
