// The player's settings: the "Cfg" records of the user's settings archive and the registry flags.
#include "app/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "data/archive_update.h"
#include "data/resource_archive.h"
#include "platform/sys/build_info.h"
#include "platform/sys/registry.h"
#include "session_world.h"

namespace fs = std::filesystem;

namespace {

// Runs each test with an empty user folder and the main archive open for shared reading. The
// folder is only named and cleared here; the archive inside it appears when a test calls
// UserSettingsArchive, which must therefore come after the variable is set.
class Settings : public SessionWorld {
 protected:
  Settings()
      : data_(fs::path(TZB_TEST_TMP) / ("settings_" + std::to_string(::getpid()))),
        main_(std::string(TZB_BIN_DIR) + "/Resource/" + platform::build::MainArchive, fmOpenReadShared) {
    fs::remove_all(data_);
    ::setenv("TEZBROLIN_DATA", data_.c_str(), 1);
  }
  ~Settings() override {
    ::unsetenv("TEZBROLIN_DATA");
    fs::remove_all(data_);
  }

  // Values that differ from the defaults in every record.
  static TSettingsValues Changed() {
    // Starts from the defaults and changes something in all three records, so a record that was
    // lost and replaced by its defaults shows up in a comparison.
    TSettingsValues v = DefaultSettings();
    v.GPCfg.GlobalOption = 0;  // mouse capture off
    v.GPCfg.JoystickEnabled = 1;
    v.GPCfg.CommandLineFlagsClear = 0;
    v.GPCfg.WaveVolume = -1500;
    v.GPCfg.MusicSetting = 0;
    v.GPCfg.MusicVolume = 1234;
    // Each action holds three key codes, and 0 marks an unused place.
    v.KeyAssignList[psLeft] = {65, 100, 0};  // A and numpad 4
    v.KeyAssignList[psFire] = {17, 0, 0};
    v.KeyChange_Joystick[0] = 7;
    v.KeyChange_Joystick[7] = 0;
    return v;
  }

  static void ExpectSame(const TSettingsValues& a, const TSettingsValues& b) {
    // Compared in encoded form, so the check covers what would be stored, and a failure prints the
    // bytes.
    EXPECT_EQ(a.GPCfg.Encode(), b.GPCfg.Encode());
    EXPECT_EQ(a.KeyAssignList, b.KeyAssignList);
    EXPECT_EQ(a.KeyChange_Joystick, b.KeyChange_Joystick);
  }

  fs::path data_;
  TGPResource main_;
};

TEST_F(Settings, FreshInstallationStartsWithTheDefaults) {
  // The defaults are expected from this archive, so the test stops here if it did not open.
  ASSERT_EQ(main_.Status, TGPResource::kStatusOpen);
  const std::string user = UserSettingsArchive(main_);
  EXPECT_EQ(fs::path(user).parent_path(), data_);
  const TSettingsValues v = ReadSettings(user, main_);
  EXPECT_EQ(v.GPCfg.GlobalOption, 1);
  EXPECT_EQ(v.GPCfg.JoystickEnabled, 0);
  EXPECT_EQ(v.GPCfg.CommandLineFlagsClear, 1);
  EXPECT_EQ(v.GPCfg.WaveVolume, -990);
  EXPECT_EQ(v.GPCfg.MusicSetting, 1);
  EXPECT_EQ(v.GPCfg.MusicVolume, 39320);
  ExpectSame(v, DefaultSettings());
  // The codes are those of P for pause and Enter for confirm, each in the first of the three
  // places.
  EXPECT_EQ(v.KeyAssignList[psPause][0], 80);
  EXPECT_EQ(v.KeyAssignList[psConfirm][0], 13);
}

TEST_F(Settings, WrittenSettingsAreReadBackAtTheNextStart) {
  const std::string user = UserSettingsArchive(main_);
  ASSERT_TRUE(WriteSettings(user, Changed()));
  // The next start finds the user's archive and does not make it again from the main archive.
  EXPECT_EQ(UserSettingsArchive(main_), user);
  ExpectSame(ReadSettings(user, main_), Changed());
}

TEST_F(Settings, ApplyingAndGatheringKeepEveryValue) {
  const TSettingsValues v = Changed();
  // Starts as the opposite of the stored option, so the false expected below can only have been
  // put there by ApplySettings.
  bool mouseCapture = true;
  ApplySettings(v, *kernel, *session, mouseCapture);
  EXPECT_FALSE(mouseCapture);
  EXPECT_TRUE(session->JoystickEnabled);
  EXPECT_EQ(session->KeyAssignList[psLeft][0], 65);
  EXPECT_EQ(session->KeyAssignList[psLeft][1], 100);
  // Without a sound output the sound fields are kept as they were stored.
  ExpectSame(GatherSettings(v, *kernel, *session, mouseCapture), v);
  // What the player changes during the run is what is written.
  session->KeyAssignList[psRight] = {68, 0, 0};
  session->JoystickEnabled = false;
  // Gathering takes the stored values as its base and lays the current state over them. Mouse
  // capture is passed in as true here, so GlobalOption becomes 1 although the stored value is 0.
  const TSettingsValues gathered = GatherSettings(v, *kernel, *session, true);
  EXPECT_EQ(gathered.KeyAssignList[psRight][0], 68);
  EXPECT_EQ(gathered.GPCfg.JoystickEnabled, 0);
  EXPECT_EQ(gathered.GPCfg.GlobalOption, 1);
  // Key codes a key table cannot hold count as no key.
  TSettingsValues odd = v;
  // The session keeps 16-bit codes. Neither -4 nor 70000 fits, and a plain narrowing would turn
  // 70000 into 4464, a wrong key; both must become 0 while 38 keeps its place.
  odd.KeyAssignList[psUp] = {-4, 70000, 38};
  ApplySettings(odd, *kernel, *session, mouseCapture);
  EXPECT_EQ(session->KeyAssignList[psUp], (std::array<uint16_t, 3>{0, 0, 38}));
}

// The records are read in the order GPCfg, KeyAssignList, KeyChange_Joystick, and reading stops
// trusting them at the first bad one. Damage to the key table keeps the general settings but loses
// the keys and the joystick mapping; damage to the last record costs only that one.
TEST_F(Settings, DamagedRecordFallsBackToDefaultsWithEveryLaterRecord) {
  // Offsets inside the "Cfg" entries: a record header is 24 bytes, its data follows.
  struct Case {
    const char* what;
    const char* entry;
    size_t offset;
    bool gpcfgKept, keysKept, joystickKept;
  };
  const Case cases[] = {
      {"general settings data altered", "GPCfg", 24 + 5, false, false, false},
      {"general settings header size 25", "GPCfg", 0, false, false, false},
      {"key table data altered", "KeyAssignList", 24 + 17, true, false, false},
      {"joystick mapping altered", "KeyChange_Joystick", 24 + 3, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a fresh archive, otherwise the damage of the row before would still be in it.
    fs::remove_all(data_);
    const std::string user = UserSettingsArchive(main_);
    ASSERT_TRUE(WriteSettingsRecords(user, Changed()));
    ASSERT_TRUE(UpdateArchiveFile(user, [&](TGPResource& a) {
      if (!a.Locate("Cfg", c.entry)) return false;
      // Locate leaves the position at the start of the entry, so adding 24 skips the record header
      // and the rest counts into the data.
      const int64_t at = a.Position() + static_cast<int64_t>(c.offset);
      a.Seek(at);
      uint8_t byte = a.ReadU8();
      // Offset 0 is the header's size field, where 24 becomes 25. Elsewhere the XOR with a value
      // other than zero is certain to change the byte, whatever it was.
      byte = c.offset == 0 ? 25 : static_cast<uint8_t>(byte ^ 0x5A);
      // Reading moved the position on by one, so it has to go back before the byte is written.
      a.Seek(at);
      a.WriteBuffer(&byte, 1);
      return true;
    }));
    const TSettingsValues v = ReadSettings(user, main_);
    const TSettingsValues changed = Changed(), defaults = DefaultSettings();
    EXPECT_EQ(v.GPCfg.Encode(), (c.gpcfgKept ? changed : defaults).GPCfg.Encode());
    EXPECT_EQ(v.KeyAssignList, (c.keysKept ? changed : defaults).KeyAssignList);
    EXPECT_EQ(v.KeyChange_Joystick, (c.joystickKept ? changed : defaults).KeyChange_Joystick);
  }
  // A file that is no archive at all: every default.
  const std::string user = UserSettingsArchive(main_);
  // Replaces the whole file, so there is no entry left to find and not even the first record
  // survives.
  std::ofstream(user, std::ios::trunc) << "garbage";
  ExpectSame(ReadSettings(user, main_), DefaultSettings());
  // Writing at shutdown makes it anew, so the next start has the player's settings again.
  ASSERT_TRUE(WriteSettings(user, Changed()));
  ExpectSame(ReadSettings(user, main_), Changed());
}

TEST_F(Settings, AnArchiveThatOpensWithoutItsRecordsIsSetAsideAndMadeAnew) {
  // The archive opens, but its "Cfg" section lacks the settings stream: before, every later run
  // read the defaults and could never write the player's changes.
  const std::string user = UserSettingsArchive(main_);
  TArchiveWriter writer;
  writer.AddEntry("Cfg", "GPCfg", {1, 2, 3});
  writer.SaveToFile(user);
  ASSERT_EQ(TGPResource(user, fmOpenReadShared).Status, TGPResource::kStatusOpen);
  ExpectSame(ReadSettings(user, main_), DefaultSettings());
  int aside = 0;
  for (const auto& e : fs::directory_iterator(data_))
    aside += e.path().filename().string().rfind("settings.bif.damaged-", 0) == 0;
  EXPECT_EQ(aside, 1) << "the damaged file is kept beside the new one";
  std::string why = "untouched";
  ASSERT_TRUE(WriteSettings(user, Changed(), &why));
  EXPECT_EQ(why, "untouched");
  ExpectSame(ReadSettings(user, main_), Changed());
}

TEST_F(Settings, WithoutAUserFolderTheMainArchiveIsRead) {
  ::unsetenv("TEZBROLIN_DATA");
  const char* home = std::getenv("HOME");
  // Copied into a string at once, because the pointer from getenv may no longer be valid after the
  // variable is removed.
  const std::string savedHome = home ? home : "";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  // With no folder to be found, the path is empty, and ReadSettings takes that as a sign to read
  // the main archive.
  EXPECT_EQ(UserSettingsArchive(main_), "");
  ExpectSame(ReadSettings("", main_), DefaultSettings());
  // The environment belongs to the whole process, so later tests need these back. A variable that
  // was not set before stays unset.
  if (!savedHome.empty()) ::setenv("HOME", savedHome.c_str(), 1);
  if (!savedXdg.empty()) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

TEST_F(Settings, RegistryFlagsRoundTripAndStartWithTheirDefaults) {
  platform::Registry registry((data_ / "user.reg").string());
  const std::string key = RegistryFlagsKey("Dovetrel", "Tezbrolin");
  EXPECT_EQ(key, "\\SOFTWARE\\Dovetrel\\Tezbrolin");
  const TRegistryFlags fresh = LoadRegistryFlags(registry, key);
  EXPECT_EQ(fresh.Bif, "");
  EXPECT_EQ(fresh.CheckInternet + fresh.InsertTopList + fresh.AutoUpDate, 0);
  EXPECT_EQ(fresh.PlayAVI, 1);

  TRegistryFlags flags;
  // All five values differ from their defaults, so a flag that was not stored cannot pass by
  // chance.
  flags.Bif = "tezbrolin.bif";
  flags.CheckInternet = 1;
  flags.InsertTopList = 1;
  flags.AutoUpDate = 1;
  flags.PlayAVI = 0;
  ASSERT_TRUE(SaveRegistryFlags(registry, key, flags));
  // A second object on the same file, opened while the first still exists: the values must have
  // reached the file during the save, not when the first object is destroyed.
  platform::Registry again((data_ / "user.reg").string());
  const TRegistryFlags read = LoadRegistryFlags(again, key);
  EXPECT_EQ(read.Bif, "tezbrolin.bif");
  EXPECT_EQ(read.CheckInternet, 1);
  EXPECT_EQ(read.InsertTopList, 1);
  EXPECT_EQ(read.AutoUpDate, 1);
  EXPECT_EQ(read.PlayAVI, 0);
  // A value of another type keeps its default.
  ASSERT_TRUE(again.OpenKey(key, false));
  // The flag was saved as 1 above, so the 0 expected next is the default and not the old number.
  again.WriteString("AutoUpDate", "yes");
  EXPECT_EQ(LoadRegistryFlags(again, key).AutoUpDate, 0);
}

}  // namespace
