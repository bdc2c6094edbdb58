#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/awards.h"
#include "app/online_services.h"
#include "app/play_options.h"
#include "app/settings.h"
#include "data/format.h"
#include "data/utilities.h"
#include "engine/events.h"
#include "engine/kernel.h"
#include "platform/display.h"
#include "platform/frame_pacing.h"
#include "platform/frame_timer.h"
#include "platform/input.h"
#include "ui/handler_table.h"

class TGameSession;
struct TRecordInterfaceGame;
struct TDlg_GPMessage;
class TMenuHandlers;
class TGPResource;
namespace platform {
class Mixer;
class SingleInstance;
}  // namespace platform

// How a game begins: a new game of a subject file of the resource folder at a level, or the game
// saved in a slot.
struct TGameStart {
  std::string SubjectFile;
  int32_t Difficulty = 1;
  std::string Player;
  int32_t Level = 0;
  int32_t LoadSlot = 0;  // 1 to 6: continue that saved game instead

  static TGameStart Saved(int32_t slot) {
    TGameStart start;
    start.LoadSlot = slot;
    return start;
  }
};

// What the in-game message screen shows.
struct TMessageScreenText {
  std::string Title;
  std::string Text;
  std::string Picture;  // a screen picture's name
  std::string Music;    // a piece of the music folder, played once
};

// The start level given after the start-level switch word; 0 unless the whole parameter is a
// number ("3x" is not 3).
int32_t StartLevelFrom(std::string_view parameter);

// The program's one window and everything that starts, hides, restores and stops the game.
// FormCreate checks the machine, keeps to a single running copy and opens the main archive;
// FormShow starts the engine; Run drives the frame loop until the program ends; FormDestroy
// tears everything down on every orderly way out.
class TDlg_Tezbrolin : public TObject {
 public:
  // Without a display, FormCreate opens the window of the first backend that starts; the runner
  // hands in its own headless one.
  explicit TDlg_Tezbrolin(std::unique_ptr<platform::Display> display = nullptr);
  ~TDlg_Tezbrolin() override;

  // Creates the form (FormCreate), shows it unless the start-up ended it (FormShow), runs the
  // loop, then FormDestroy. Returns the process's exit status: 0 for a normal close, 1 after a
  // fatal system message.
  int Run();

  // One turn of the message loop: the waiting events, then the tick when it is due.
  void Step();
  void FormCreate();
  void FormShow() { StartEngine(); }
  void FormDestroy();
  bool CheckSystem();
  void StartEngine();
  void CreateOnlineServices();
  // Shows entry `index` of the system message table; mode -1 ends the program afterwards.
  void ShowSystemMessage(int mode, int index, const std::string& argument = "");

  void HideToTray();
  void RestoreFromTray();
  void HideTaskbar();
  void ShowTaskbar();
  void ClipCursorToForm();
  void ReleaseCursor();
  void WMHotKey();
  void WMDisplayChange();
  void TimerActivate();
  void TimerDeactivate();
  void OnConditionEvent(TObject* sender, TConditionKernel value);
  void FormKeyDown(uint16_t key, uint8_t shift);
  void FormMouseUp(uint8_t button);
  void DXDrawGPMouseDown(uint8_t button);
  void DXDrawGPMouseUp();
  // The window message box: number and language pick the texts, `buttons` -1 none, odd OK
  // and Cancel, otherwise OK only. Returns 1 (OK), 2 (Cancel) or 0 when nothing was shown.
  int ShowWindowMessage(int number, int image, const std::vector<TFormatArg>& args, int buttons);
  int RunMessageWindow(const std::string& title, const std::string& text, TGPResource* archive, int buttons,
                       int image, int number);
  void AboutText(std::vector<std::string>& lines) const;
  // The in-game message screen "MessageBox": its text, title and picture by number, shown over the
  // current screen on the next tick. Its OK button runs `onOk` after closing it, `onHide` runs
  // whenever it goes. Without the screen or the text the message counts as read at once.
  void ShowGameMessage(int number, int image, const std::vector<TFormatArg>& args, std::function<void()> onOk,
                       std::function<void()> onHide);
  // Every game begins here: the new-game screen, the load screen, the command line and the
  // runner. False when nothing could be started (an empty slot, a subject that does not open).
  bool BeginGame(const TGameStart& start);
  // The start found a copy running on the same user data folder and handed over to it.
  bool HandedOverToAnotherCopy() const { return !showMainForm_; }
  // A message is on the message screen, or on its way there.
  bool MessageWaiting() const { return messageShown_ || !waitingMessages_.empty(); }
  // The close command: asks first (window message 10) and closes on OK.
  void Close1Click();
  void HideGamePointer();
  void ShowGamePointer();
  // Ends the message loop; FormDestroy still runs.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  std::string ArchivePath;
  bool EngineStarted = false;
  int32_t FrameCounter = 0;
  bool ScreenshotsEnabled = true;
  std::string Language = "409";
  uint8_t InterfaceCharset = 1;
  std::string SubjectPath;
  int32_t StartLevelNumber = 0;
  bool MouseCapture = true;  // the mouse-capture setting
  bool LeftButton = false;   // the form's mouse-button flags
  bool RightButton = false;
  std::unique_ptr<platform::Display> DXDrawGP;  // the window and its back buffer
  std::unique_ptr<platform::Input> Input;
  std::unique_ptr<platform::Mixer> Sound;  // nullptr when no audio device opened
  std::unique_ptr<TGPKernel> Kernel;
  TVSFillFileInfo VersionInfo;
  std::string Bif;
  std::string ProgramFolder;
  std::string CurrentVersion;
  std::unique_ptr<TGPResource> Archive;
  bool TopListShown = false;
  OnlineServices Online;
  TPlayOptions Options;
  // The player's settings as read at engine start, the user's settings archive they are kept in
  // ("" when it cannot be written), and the switches of the registry store.
  TSettingsValues Settings;
  std::string SettingsArchive;
  TRegistryFlags RegistryFlags;
  // The game being played and its rules; made when the engine starts.
  std::unique_ptr<TGameSession> Session;
  // Medals and ranks of the game being played.
  std::unique_ptr<TAwards> Awards;
  // The handlers the screens' element events are bound to by name.
  THandlerTable Handlers;
  // The menu screens' handlers, which Handlers names.
  std::unique_ptr<TMenuHandlers> Menus;

 private:
  void HandleEvent(const platform::Event& event);
  void HandleInstanceMessages();
  void CreateSession();
  // The side panels of a new game, from the subject's panel script when the game asks for it.
  void BuildPanels(const TRecordInterfaceGame& game, TGPResource* archive);
  // Starts the game that --play or --load asks for. Returns whether the command line decided
  // what happens next (a game, or the end for an unknown subject).
  bool StartGameFromCommandLine();
  // Registers the archive's sounds, makes the music player and applies the stored sound settings.
  void StartSound();
  bool MusicSwitchedOn() const;
  void PauseMusic();
  // Fonts, the screens of the archive's layout and the pointer over them.
  void StartScreens();
  void WriteProgramRegistryEntries();
  // Reads the settings records and hands them to the session, the pointer and the sound; at
  // shutdown writes back what they hold then.
  void LoadSettings();
  void SaveSettings();
  // A "Strings" text of the main archive, "" when missing.
  std::string ArchiveText(const std::string& key) const;
  // A medal or rank on the message screen.
  void ShowAwardMessage(const TAwardMessage& message);
  // The message screen with its texts, picture and music; OK runs `onOk` after closing it,
  // `onHide` runs whenever it goes. Without the screen the message counts as read at once.
  void ShowMessageScreen(const TMessageScreenText& message, std::function<void()> onOk,
                         std::function<void()> onHide);
  // The finished game to the top lists, when the online services are ready.
  void SubmitFinishedGame();
  // The timer the loop drives: the kernel's once it exists.
  platform::FrameTimer& LoopTimer() { return Kernel ? Kernel->Timer : idleTimer_; }

  std::unique_ptr<platform::SingleInstance> instance_;
  std::unique_ptr<TDlg_GPMessage> messageWindow_;
  // The message screen shows one message at a time; those that come meanwhile (a medal, then the
  // end of the game) wait their turn.
  struct TWaitingMessage {
    TMessageScreenText Message;
    std::function<void()> OnOk, OnHide;
  };
  std::deque<TWaitingMessage> waitingMessages_;
  bool messageShown_ = false;
  std::function<void()> shownMessageHide_;
  void MessageScreenHidden();
  platform::FrameTimer idleTimer_;
  std::string caption_ = "Tezbrolin";
  bool showMainForm_ = true;
  bool formVisible_ = false;
  bool firstFrameTraced_ = false;
  platform::FramePacing pacing_;  // drawn frames, kept only while tracing
  bool terminated_ = false;
  bool destroyed_ = false;
  int exitCode_ = 0;
};
