// Saved games: six slots in the saved-games archive, each a game record and a preview picture
// of the play-field. The load and save screens call these; so does tezbrolin-sim.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_record.h"
#include "data/bitmap_codec.h"
#include "data/saved_game_sizes.h"

class TGPKernel;
class TGameSession;
namespace platform {
class Surface;
}

struct TSaveSlot {
  int32_t Number = 0;  // 1 to 6
  // A whole saved game that can be loaded: a used record that makes sense and a readable
  // picture. Anything else, damaged slots included, shows as empty and is never loaded.
  bool Used = false;
  TGameRecord Record;
  TBitmapImage Preview;
};

// The saved-games archive: the user's copy in the user data folder, made from the one shipped in
// the resource folder on first use.
std::string SavesArchivePath(const std::string& resourceFolder);
// The slot a screen element stands for: the last character of its name, 1 to 6; 0 otherwise.
int32_t SlotOfName(std::string_view elementName);
// A used record whose values a running game could have written: level, lives, difficulty and
// rank in range, marker lists of known markers, and a subject that is a plain file name.
bool IsLoadableRecord(const TGameRecord& record);

// Reads one slot (1 to 6) or all six; a missing or damaged archive gives empty slots.
TSaveSlot ReadSaveSlot(const std::string& archivePath, int32_t slot);
std::vector<TSaveSlot> ReadSaveSlots(const std::string& archivePath);
// Writes a record and its preview into a slot, both or neither. A preview of another size is
// scaled to the preview size. False when the slot is out of range or nothing could be written;
// a damaged archive is first replaced by the shipped empty one from `shippedArchive`.
bool WriteSaveSlot(const std::string& archivePath, int32_t slot, const TGameRecord& record,
                   const TBitmapImage& preview, const std::string& shippedArchive = "");

// The picture shrunk to the preview size, each preview pixel the average of the pixels it covers.
TBitmapImage ShrinkToPreview(const platform::Surface& surface);
// The play-field as the game shows it (map, objects and side panels, no screens or pointer),
// drawn afresh into the display's back buffer and shrunk; blank without a display. The next
// drawn frame paints over the back buffer before it is shown.
TBitmapImage CapturePlayFieldPreview(TGPKernel& kernel);
// Writes a slot's preview as a bitmap file into the user data folder, for screens that show
// pictures from files, and returns its path ("" when it cannot be written). The name is
// "Save_<slot>_<subject title>.BMP" with the title's unsafe characters replaced.
std::string WritePreviewFile(const TSaveSlot& slot);

// The running game into a slot: its record as it stands now and a preview of the play-field.
// False when no game is running or the slot cannot be written.
bool SaveGame(TGameSession& session, int32_t slot);

struct TLoadResult {
  enum Outcome { Loaded, EmptySlot, SubjectMissing } Result = EmptySlot;
  std::string SubjectFile;  // named in the message for a missing subject
};
// Throws away the running game, if any, and continues the slot's game at its saved level with its
// score, lives, difficulty, rank, medals and prize markers. An empty or damaged slot changes
// nothing; so does a saved game whose subject is no longer in the resource folder.
TLoadResult LoadGame(TGameSession& session, int32_t slot);
