#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/key_table.h"
#include "engine/events.h"
#include "platform/surface.h"

class TDlg_Tezbrolin;
class TGPBaseInterface;
class TGPForm;
class TGPStructure;
class THandlerTable;

// What the menu screens read and change beyond the interface: the choices of the new-game
// screen, the key table and the devices (the sound they read and set on the kernel). Empty hooks
// make the screens go without.
struct TMenuServices {
  TKeyTable* Keys = nullptr;
  std::function<TKeyTable()> DefaultKeys;
  std::function<void()> ClearPendingKeys;  // the input object's pending key flags
  // Starts the game the new-game screen chose (player, subject, difficulty of the choice).
  std::function<void()> StartNewGame;
  // The joystick switch of the game's input (nullptr: none), and whether the joystick could not be
  // started at all, which leaves its box disabled.
  bool* Joystick = nullptr;
  bool JoystickFailed = true;
};

// The choice of the new-game screen: the game record's player, subject and difficulty.
struct TNewGameChoice {
  std::string PlayerName = "PLAYER";
  int32_t Difficulty = 1;
  std::string SubjectFile;
  std::string SubjectTitle;
};

// One listed subject of the new-game screen.
struct TSubjectEntry {
  int32_t LevelCount = 0;
  std::string Title;
  std::string TypeIG;
  std::string PreviewName;  // the file name without its extension
  std::string FileName;
  platform::Surface Preview;
};

// The handlers of the menu screens, by the names the layout binds them with: the main menu, new
// game, options with the key table, help, credits, the load screen's buttons, the in-game message
// screen's keys and Escape on every screen.
class TMenuHandlers {
 public:
  explicit TMenuHandlers(TDlg_Tezbrolin& form) : form_(form) {
    Services.Keys = &ownKeys_;
    Services.DefaultKeys = DefaultKeyTable;
  }

  // Every handler, under its exact name.
  void FillHandlerTable(THandlerTable& table);
  // Gives each label the text of the "Strings" entry named like it with the language code, so a
  // layout written once shows in every language.
  void TranslateLabels();

  void On_Link_Enter_Button(TObject* sender);
  void On_Link_Exit_Button(TObject* sender);
  void On_Link_MainPanel_Show(TObject* sender);
  void On_Link_MainPanel_ShowLocalTopList(TObject* sender);
  void On_Link_Main_DXKey_Ok(TObject* sender, TDXInputStates& states);
  void On_Link_Main_DXKey_Cancel(TObject* sender, TDXInputStates& states);
  void On_Link_Tezbrolin_Exit(TObject* sender);
  void On_Link_OnClick_Halt(TObject* sender);
  void On_Link_NewGame_Show(TObject* sender);
  void On_Link_NewGame_Hide(TObject* sender);
  void On_Link_OnClick_Tema(TObject* sender);
  void On_Link_Difficulty_CheckBox(TObject* sender);
  void On_Link_NewGame_DXKey_Ok(TObject* sender, TDXInputStates& states);
  void On_Link_OnClick_StartNewGame(TObject* sender);
  void On_Link_CallBackMain(TObject* sender);
  void On_Link_OnClick_Concel(TObject* sender);
  void On_Link_DXKeyDown(TObject* sender, TDXInputStates& states);
  void On_Link_Message_DXKey_Ok(TObject* sender, TDXInputStates& states);
  void On_Link_OnClick_Option(TObject* sender);
  void On_Link_Help(TObject* sender);
  void On_Link_Credits_Create(TObject* sender);
  void On_Link_ShowHelp(TObject* sender);
  void On_Link_HelpHTML(TObject* sender);
  void On_Link_Credits_Show(TObject* sender);
  void On_Link_About_Show(TObject* sender);
  void On_Link_OptionPanel_Show(TObject* sender);
  void On_Link_OptionPanel_Hide(TObject* sender);
  void On_Link_OptionPanel_Ok(TObject* sender);
  void On_Link_Option_DXKey_Ok(TObject* sender, TDXInputStates& states);
  void On_Link_OptionPanel_Reset(TObject* sender);
  void On_Link_OptionGrid_Click(TObject* sender);
  void On_Link_OptionGrid_Exit(TObject* sender);
  void On_Link_KeyDown_SetKey(TObject* sender, uint16_t& key, uint8_t shift);
  void On_Link_cWav_cMIDI_Button(TObject* sender);
  void On_Link_OptionPanel_Wav_Value(TObject* sender);
  void On_Link_OptionPanel_MIDI_Value(TObject* sender);
  void On_Link_Option_Option_Show(TObject* sender);
  // The main menu's load button opens the load screen; the other save handlers do nothing.
  void On_Link_OnClick_LoadSave(TObject* sender);
  void On_Link_LoadSave_Show(TObject* sender);
  void On_Link_Save_Games(TObject* sender);
  // The load screen: six slots with their previews; a click loads a slot, or saves the running
  // game into it when the screen was opened during play.
  void On_Link_Load_Show(TObject* sender);
  void On_Link_Load_Games(TObject* sender);
  void On_Link_Enter_ImageLoad(TObject* sender);
  // The menus' own key input while no game session reads the keys: a set of input states acts
  // once its keys are released, and goes to the active screen's key handler.
  void MenuInput(TObject* sender, TDXInputStates& states);
  // A key that went down, so that a tap shorter than a tick still counts; a key that a focused
  // control (an edit field) took is no menu command.
  void KeyPressed(uint16_t key, bool takenByControl) {
    if (key >= tapped_.size()) return;
    if (takenByControl)
      takenByControl_.set(key);
    else
      tapped_.set(key);
  }

  TMenuServices Services;
  TNewGameChoice Choice;
  // The listed subjects while the new-game screen is open; empty otherwise.
  std::vector<std::unique_ptr<TSubjectEntry>> SubjectList;
  const TSubjectEntry* SelectedSubject = nullptr;

 private:
  void ShowScreenFromMain(const std::string& name);
  // Hides a screen opened from play and lets the game go on; false when no game waits under it.
  bool ReturnToPlay(const TGPBaseInterface& screen);
  bool SavingGame() const;
  void PlaySound(TObject* sender, uint16_t sound);
  void ClearPointerPressed();
  void StopEditingName(TGPStructure* screen);
  void ListSubjects(TGPStructure* screen);
  void FillKeyGrid(TGPStructure* screen, const char* gridName);
  // The key the options screen's grid assigned to row `row` since it was shown; 0 for none.
  std::array<uint16_t, 7> typedKeys_{};
  TDXInputStates pendingKeys_;
  std::bitset<256> tapped_;
  std::bitset<256> takenByControl_;
  TKeyTable ownKeys_ = DefaultKeyTable();
  bool newGameShown_ = false;
  TDlg_Tezbrolin& form_;
};

// The top-level screen an element belongs to (itself for a screen).
TGPBaseInterface* ScreenOf(TObject* element);
// Keys that can never be assigned to an input state.
bool KeyCanBeAssigned(uint16_t key);
// The options screen's volume bars: bar position and volume, both ways, rounded halves to even.
int32_t SoundVolumeOfBar(int32_t min, int32_t max, int32_t value);
int32_t BarOfSoundVolume(int32_t min, int32_t max, int32_t volume);
int32_t MusicVolumeOfBar(int32_t min, int32_t max, int32_t value);
int32_t BarOfMusicVolume(int32_t min, int32_t max, int32_t volume);
