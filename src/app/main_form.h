#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/online_services.h"
#include "app/play_options.h"
#include "data/utilities.h"
#include "engine/events.h"
#include "engine/kernel.h"
#include "platform/display.h"
#include "platform/frame_timer.h"
#include "platform/input.h"

class TGameSession;
class TGPResource;
namespace platform {
class SingleInstance;
}

// The program's one window and everything that starts, hides, restores and stops the game.
// FormCreate checks the machine, keeps to a single running copy and opens the main archive;
// FormShow starts the engine; Run drives the frame loop until the program ends; FormDestroy
// tears everything down on every orderly way out.
class TDlg_Tezbrolin : public TObject {
 public:
  TDlg_Tezbrolin();
  ~TDlg_Tezbrolin() override;

  // Creates the form (FormCreate), shows it unless the start-up ended it (FormShow), runs the
  // loop, then FormDestroy. Returns the process's exit status: 0 for a normal close, 1 after a
  // fatal system message.
  int Run();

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
  // Ends the message loop; FormDestroy still runs.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  std::string ArchivePath;
  bool EngineStarted = false;
  int32_t FrameCounter = 0;
  bool ScreenshotsEnabled = true;
  bool MenuDuringPlay = false;
  std::string Language = "409";
  uint8_t InterfaceCharset = 1;
  std::string SubjectPath;
  int32_t StartLevelNumber = 0;
  bool MouseCapture = true;         // the mouse-capture setting
  bool LeftButton = false;          // the form's mouse-button flags
  bool RightButton = false;
  std::unique_ptr<platform::Display> DXDrawGP;  // the window and its back buffer
  std::unique_ptr<platform::Input> Input;
  std::unique_ptr<TGPKernel> Kernel;
  TVSFillFileInfo VersionInfo;
  std::string Bif;
  std::string ProgramFolder;
  std::string CurrentVersion;
  std::unique_ptr<TGPResource> Archive;
  bool TopListShown = false;
  OnlineServices Online;
  TPlayOptions Options;
  // The game being played and its rules; made when the engine starts.
  std::unique_ptr<TGameSession> Session;

 private:
  void HandleEvent(const platform::Event& event);
  void HandleInstanceMessages();
  void CreateSession();
  // Starts a new game at once for --play, or, while the program has no main menu screen, of
  // the first subject, so that the program always opens on something playable.
  void StartGameFromCommandLine();
  // The subject a game starts with when nobody chose one.
  std::string DefaultSubject() const;
  void WriteProgramRegistryEntries();
  // The timer the loop drives: the kernel's once it exists.
  platform::FrameTimer& LoopTimer() { return Kernel ? Kernel->Timer : idleTimer_; }

  std::unique_ptr<platform::SingleInstance> instance_;
  platform::FrameTimer idleTimer_;
  std::string caption_ = "Tezbrolin";
  bool showMainForm_ = true;
  bool formVisible_ = false;
  bool terminated_ = false;
  bool destroyed_ = false;
  int exitCode_ = 0;
};
