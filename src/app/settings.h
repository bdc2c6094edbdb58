// The player's settings that outlive a run: controls and sound in the "Cfg" records, and the
// online switches in the registry store.
#pragma once
#include <cstdint>
#include <string>

#include "data/data_stream.h"

class TGPKernel;
class TGPResource;
class TGameSession;
namespace platform {
class Registry;
}

// A fresh installation: keyboard on with the default keys, mouse capture on, joystick off with
// the identity button mapping, sound and music on at their default volumes.
TGPCfg DefaultGeneralSettings();
TKeyAssignList DefaultKeyAssignments();
TKeyChange DefaultMapping();
TSettingsValues DefaultSettings();
// What was read, with each record that could not be read replaced by its defaults.
TSettingsValues SettingsOrDefaults(const TSettingsRecords& records);

// The settings records live in a small archive of the one section "Cfg" in the user data folder,
// made from the main archive's records on first start: the program folder is never written, and
// a newer main archive of an update is not shadowed by an old copy. Returns its path, or "" when
// the user data folder cannot be written (the settings are then read from the main archive and
// the session's changes are not kept).
std::string UserSettingsArchive(TGPResource& mainArchive);
// Reads the user's records (or the main archive's when there is no user archive). A user archive
// that does not open, or whose records do not all read, is rebuilt: the main archive's settings
// with every record of the player's that still reads; the damaged file is set aside beside it.
TSettingsValues ReadSettings(const std::string& userArchive, TGPResource& mainArchive);

// Writes the values into the user's settings archive all or nothing. A damaged archive is set
// aside and made anew, so one damaged file does not lose the settings of every later run. False
// when the settings could not be kept, with `why` in one line for the player.
bool WriteSettings(const std::string& userArchive, const TSettingsValues& values, std::string* why = nullptr);

// Hands the values to their owners: the session's key table and joystick switch, the mouse
// capture switch, and the sound and music settings of the kernel.
void ApplySettings(const TSettingsValues& values, TGPKernel& kernel, TGameSession& session,
                   bool& mouseCapture);
// The values to store at shutdown: what the owners hold now. `loaded` supplies what no owner
// keeps (the joystick mapping) and the sound fields of a run without a sound output.
TSettingsValues GatherSettings(const TSettingsValues& loaded, TGPKernel& kernel, const TGameSession& session,
                               bool mouseCapture);

// The online and video switches of the registry store, under "\SOFTWARE\<maker>\<product>".
struct TRegistryFlags {
  std::string Bif;  // file name of the main archive
  int32_t CheckInternet = 0;
  int32_t InsertTopList = 0;  // the player allows results to go to the global top list
  int32_t AutoUpDate = 0;
  int32_t PlayAVI = 1;
};
std::string RegistryFlagsKey(const std::string& companyName, const std::string& productName);
// Missing or unreadable values keep their defaults.
TRegistryFlags LoadRegistryFlags(platform::Registry& registry, const std::string& key);
// False when the store cannot be written.
bool SaveRegistryFlags(platform::Registry& registry, const std::string& key, const TRegistryFlags& flags);
