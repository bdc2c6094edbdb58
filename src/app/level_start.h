#pragma once
#include <string>

#include "levels/level_stream.h"

class TGPKernel;

// Opens a subject archive as the kernel's level archive, takes its picture set and reads its
// level stream. Throws std::runtime_error when the archive or one of the two entries is missing.
TLevelFile OpenSubjectArchive(TGPKernel& kernel, const std::string& path);

// Places a level's nations: every object record becomes an object of its nation, with the
// record's toughness, speeds and price, and the level's bat line and values become the game's.
// Throws std::runtime_error for a record whose class the subject does not have.
void PlaceLevelObjects(TGPKernel& kernel, const TStructureOfLevel_1& level);
// Places the object records of one nation, as PlaceLevelObjects does for each.
void PlaceNationObjects(TGPKernel& kernel, const TStructurNation_1& nation);
