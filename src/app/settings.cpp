#include "app/settings.h"

#include <cerrno>
#include <exception>
#include <filesystem>

#include "app/game_session.h"
#include "data/resource_archive.h"
#include "engine/kernel.h"
#include "engine/sound_settings.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/trace.h"

using platform::Trace;

namespace {

// The user's settings archive in the user data folder.
constexpr const char* kSettingsFile = "settings.bif";

}  // namespace

// The sound defaults come first because sound and general options share one record; the fields set
// here go on top.
TGPCfg DefaultGeneralSettings() {
  TGPCfg cfg = DefaultSoundSettings();
  cfg.KeyboardEnabled = 1;
  cfg.GlobalOption = 1;  // mouse capture
  cfg.JoystickEnabled = 0;
  return cfg;
}

TKeyAssignList DefaultKeyAssignments() {
  TKeyAssignList table{};
  const TKeyTable keys = DefaultKeyTable();
  // The number of states comes from the stored table, so the default key table must have at least
  // as many.
  for (size_t state = 0; state < table.size(); ++state)
    for (size_t k = 0; k < kKeysPerState; ++k) table[state][k] = keys[state][k];
  return table;
}

// Each entry maps to itself, so entry 5 holds 5 and nothing is remapped. The cast to a byte is
// exact only up to index 255.
TKeyChange DefaultMapping() {
  TKeyChange mapping{};
  for (size_t i = 0; i < mapping.size(); ++i) mapping[i] = static_cast<uint8_t>(i);
  return mapping;
}

TSettingsValues DefaultSettings() {
  TSettingsValues values;
  values.GPCfg = DefaultGeneralSettings();
  values.KeyAssignList = DefaultKeyAssignments();
  values.KeyChange_Joystick = DefaultMapping();
  return values;
}

// A missing record costs only its own part: without KeyAssignList, for example, the keys are the
// defaults while GPCfg is still taken from the archive.
TSettingsValues SettingsOrDefaults(const TSettingsRecords& records) {
  TSettingsValues values = DefaultSettings();
  if (records.GPCfg) values.GPCfg = *records.GPCfg;
  if (records.KeyAssignList) values.KeyAssignList = *records.KeyAssignList;
  if (records.KeyChange_Joystick) values.KeyChange_Joystick = *records.KeyChange_Joystick;
  return values;
}

namespace {

TSettingsValues ReadFrom(TGPResource& archive) {
  try {
    return SettingsOrDefaults(ReadSettingsRecords(archive));
  } catch (const std::exception&) {
    // Unlike a missing record, an exception while reading drops the whole set, so no mixture from
    // a half-read archive gets out.
    return DefaultSettings();
  }
}

}  // namespace

namespace {

// Builds a complete new archive from the values alone, so it needs nothing from a file already at
// that path.
bool MakeSettingsArchive(const std::string& path, const TSettingsValues& values) {
  try {
    TArchiveWriter writer;
    AddSettingsSection(writer, values);
    writer.SaveToFile(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string UserSettingsArchive(TGPResource& mainArchive) {
  const std::string folder = platform::UserDataFolder();
  if (folder.empty()) return "";
  const std::string path = platform::JoinPath(folder, kSettingsFile);
  std::error_code ec;
  // An existing file is returned without being opened. Whether it is readable is left to
  // ReadSettings and WriteSettings, which each have their own fallback.
  if (std::filesystem::exists(path, ec)) return path;
  // First start: the main archive's records (or the defaults where they cannot be read) become
  // the user's.
  std::filesystem::create_directories(folder, ec);
  // An error from create_directories is not checked, because without the folder the archive cannot
  // be saved and the result is "" anyway. ReadSettings takes "" to mean the main archive.
  return MakeSettingsArchive(path, ReadFrom(mainArchive)) ? path : "";
}

namespace {

// What the user's settings archive holds: every record, when it opens and reads cleanly.
struct TUserRecords {
  bool Sound = false;
  TSettingsRecords Records;
};

TUserRecords ReadUserRecords(const std::string& userArchive) {
  TUserRecords read;
  try {
    TGPResource archive(userArchive, fmOpenReadShared);
    if (archive.Status != TGPResource::kStatusOpen) return read;
    read.Records = ReadSettingsRecords(archive);
  } catch (const std::exception&) {
    return read;
  }
  const TSettingsRecords& r = read.Records;
  read.Sound = !r.StreamFailed && r.GPCfg && r.KeyAssignList && r.KeyChange_Mouse && r.KeyChange_Joystick;
  return read;
}

// The damaged archive is kept beside the new one, made from `values`.
bool RebuildSettingsArchive(const std::string& userArchive, const TSettingsValues& values) {
  const std::string aside = platform::SetAsideName(userArchive);
  std::error_code ec;
  std::filesystem::rename(userArchive, aside, ec);
  const bool made = MakeSettingsArchive(userArchive, values);
  Trace("the settings archive " + userArchive + " was damaged" + (ec ? "" : "; it is kept as " + aside) +
        (made ? "; made anew" : "; cannot be made anew"));
  return made;
}

}  // namespace

bool WriteSettings(const std::string& userArchive, const TSettingsValues& values, std::string* why) {
  if (userArchive.empty()) return false;
  errno = 0;
  if (WriteSettingsRecords(userArchive, values)) return true;
  const int error = errno;
  // An archive that reads cleanly was not written (a full disk): the player is told why. One that
  // is damaged would refuse every later run too: it is set aside and made anew.
  if (!ReadUserRecords(userArchive).Sound) {
    errno = 0;
    if (RebuildSettingsArchive(userArchive, values)) return true;
    if (why) *why = platform::WriteFailureText(errno);
    return false;
  }
  if (why) *why = platform::WriteFailureText(error);
  return false;
}

TSettingsValues ReadSettings(const std::string& userArchive, TGPResource& mainArchive) {
  if (userArchive.empty()) return ReadFrom(mainArchive);
  const TUserRecords read = ReadUserRecords(userArchive);
  if (read.Sound) return SettingsOrDefaults(read.Records);
  // A damaged archive gives way to the shipped settings with every record of the player's that
  // still reads, so the player's changes of later runs are kept again.
  TSettingsValues values = ReadFrom(mainArchive);
  const TSettingsRecords& r = read.Records;
  if (r.GPCfg) values.GPCfg = *r.GPCfg;
  if (r.KeyAssignList) values.KeyAssignList = *r.KeyAssignList;
  if (r.KeyChange_Joystick) values.KeyChange_Joystick = *r.KeyChange_Joystick;
  RebuildSettingsArchive(userArchive, values);
  return values;
}

void ApplySettings(const TSettingsValues& values, TGPKernel& kernel, TGameSession& session,
                   bool& mouseCapture) {
  // The keyboard is always on; key codes outside the virtual-key range count as no key.
  for (size_t state = 0; state < values.KeyAssignList.size(); ++state)
    for (size_t k = 0; k < kKeysPerState; ++k) {
      const int32_t key = values.KeyAssignList[state][k];
      // The range test comes before the narrowing: 70000 would otherwise wrap to 4464, a different
      // key, and here it becomes 0.
      session.KeyAssignList[state][k] = key > 0 && key <= 0xFFFF ? static_cast<uint16_t>(key) : 0;
    }
  mouseCapture = values.GPCfg.GlobalOption != 0;
  // An absent joystick reads as centred and unpressed, so enabling it cannot fail here.
  session.JoystickEnabled = values.GPCfg.JoystickEnabled != 0;
  ApplySoundSettings(kernel, values.GPCfg);
}

TSettingsValues GatherSettings(const TSettingsValues& loaded, TGPKernel& kernel, const TGameSession& session,
                               bool mouseCapture) {
  // Starting from the loaded values keeps what is not gathered below, such as the joystick
  // mapping, from being lost on the next write.
  TSettingsValues values = loaded;
  values.GPCfg.KeyboardEnabled = 1;
  values.GPCfg.GlobalOption = mouseCapture ? 1 : 0;
  values.GPCfg.JoystickEnabled = session.JoystickEnabled ? 1 : 0;
  GatherSoundSettings(kernel, values.GPCfg);
  for (size_t state = 0; state < values.KeyAssignList.size(); ++state)
    for (size_t k = 0; k < kKeysPerState; ++k)
      values.KeyAssignList[state][k] = session.KeyAssignList[state][k];
  // Written back empty whatever was loaded.
  values.KeyChange_Mouse = {};
  return values;
}

// The doubled backslashes are escapes: company "A" and product "B" give \SOFTWARE\A\B.
std::string RegistryFlagsKey(const std::string& companyName, const std::string& productName) {
  return "\\SOFTWARE\\" + companyName + "\\" + productName;
}

TRegistryFlags LoadRegistryFlags(platform::Registry& registry, const std::string& key) {
  TRegistryFlags flags;
  try {
    if (!registry.OpenKey(key, false)) return flags;
    // This read has no handler of its own, so an exception here also skips the integers below and
    // they keep their defaults.
    flags.Bif = registry.ReadString("Bif");
    // A value that is absent or cannot be read as an integer leaves its flag alone, and the
    // remaining ones are still read.
    const auto readInteger = [&](const char* name, int32_t& value) {
      try {
        if (registry.ValueExists(name)) value = registry.ReadInteger(name);
      } catch (const std::exception&) {
        // A value of another type keeps the default.
      }
    };
    readInteger("CheckInternet", flags.CheckInternet);
    readInteger("InsertTopList", flags.InsertTopList);
    readInteger("AutoUpDate", flags.AutoUpDate);
    readInteger("PlayAVI", flags.PlayAVI);
  } catch (const std::exception&) {
    // An unreadable store keeps every default.
  }
  return flags;
}

bool SaveRegistryFlags(platform::Registry& registry, const std::string& key, const TRegistryFlags& flags) {
  try {
    if (!registry.OpenKey(key, true)) return false;
    // An exception from one of these writes leaves the batch and is turned into false below, so
    // the caller gets one result for the whole set.
    registry.Batch([&] {
      registry.WriteString("Bif", flags.Bif);
      registry.WriteInteger("CheckInternet", flags.CheckInternet);
      registry.WriteInteger("InsertTopList", flags.InsertTopList);
      registry.WriteInteger("AutoUpDate", flags.AutoUpDate);
      registry.WriteInteger("PlayAVI", flags.PlayAVI);
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
