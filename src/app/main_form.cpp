#include "app/main_form.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/game_session.h"
#include "app/message_boxes.h"
#include "audio/midi_player.h"
#include "audio/sound_registry.h"
#include "audio/sound_settings.h"
#include "data/data_stream.h"
#include "app/system_check.h"
#include "anim/formats/picture_set.h"
#include "anim/picture_loading.h"
#include "app/system_messages.h"
#include "data/random.h"
#include "data/resource_archive.h"
#include "engine/mouse.h"
#include "engine/orders.h"
#include "platform/frame_loop.h"
#include "platform/media_versions.h"
#include "platform/mixer.h"
#include "platform/fonts.h"
#include "platform/message_box.h"
#include "platform/sys/build_info.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/single_instance.h"
#include "platform/sys/system_info.h"
#include "ui/data_fields.h"
#include "ui/font.h"
#include "ui/layout_reader.h"

namespace {

constexpr const char* kInstanceName = "tezbrolin";
constexpr uint16_t kVkF10 = 121;
// The command-line switch word that sets the level a new game starts at, kept enciphered.
constexpr const char* kStartLevelSwitch = "09D4D0CCB3FB8AC0D6AA";
constexpr uint32_t kTimerInterval = 17;
constexpr int32_t kClientWidth = 800;
constexpr int32_t kClientHeight = 600;

// Start-up and shutdown leave a line on standard error when TEZBROLIN_TRACE is set, so tests and
// bug reports can see how far the program came; the game keeps no log file.
void Trace(const std::string& line) {
  if (std::getenv("TEZBROLIN_TRACE")) std::fprintf(stderr, "tezbrolin: %s\n", line.c_str());
}

}  // namespace

int32_t StartLevelFrom(std::string_view parameter) {
  // Only a whole number counts: "3x" is refused as a whole, as the integer conversion does.
  int32_t level = 0;
  const char* end = parameter.data() + parameter.size();
  const auto [stop, error] = std::from_chars(parameter.data(), end, level);
  return error == std::errc{} && stop == end ? level : 0;
}

TDlg_Tezbrolin::TDlg_Tezbrolin() = default;

TDlg_Tezbrolin::~TDlg_Tezbrolin() { FormDestroy(); }

int TDlg_Tezbrolin::Run() {
  FormCreate();
  if (!terminated_ && showMainForm_) FormShow();
  while (!terminated_ && DXDrawGP) {
    platform::RunLoopOnce(*DXDrawGP, LoopTimer(), [this](const platform::Event& e) { HandleEvent(e); });
    HandleInstanceMessages();
  }
  FormDestroy();
  return exitCode_;
}

void TDlg_Tezbrolin::FormCreate() {
  // The window exists from the start but stays hidden until the engine runs.
  DXDrawGP = platform::CreateDisplay(caption_, kClientWidth, kClientHeight);
  TopListShown = false;
  if (FillFileInfo("/proc/self/exe", VersionInfo)) {
    caption_ = VersionInfo.ProductName + " ver " + VersionInfo.ProductVersion;
    if (DXDrawGP) DXDrawGP->SetCaption(caption_);
  }

  // A copy that is already running gets the Restore message, and this one ends at once: going
  // on would only find the main archive locked by the first copy and report it as damaged.
  instance_ = std::make_unique<platform::SingleInstance>(kInstanceName);
  if (!instance_->BecomeFirst()) {
    instance_->Signal(platform::SingleInstance::Message::Restore);
    Trace("another copy is running; asked it to come to the front");
    showMainForm_ = false;
    Terminate();
    return;
  }

  if (!CheckSystem()) return;

  StartLevelNumber = StartLevelFrom(FindOptionExact(DecipherString(kStartLevelSwitch)));
  EngineStarted = false;

  // What an earlier update session downloaded is thrown away at every start.
  ProgramFolder = platform::ProgramFolder();
  const std::string updateFolder = platform::JoinPath(ProgramFolder, "UpDate");
  std::error_code ec;
  if (std::filesystem::is_directory(updateFolder, ec)) DeleteFiles(updateFolder, "*.*");

  WriteProgramRegistryEntries();

  Bif = platform::build::MainArchive;
  ArchivePath = platform::JoinPath(platform::JoinPath(ProgramFolder, "Resource"), Bif);
  const std::string archiveName = std::filesystem::path(ArchivePath).filename().string();
  Archive = std::make_unique<TGPResource>(ArchivePath, 18);
  if (Archive->Status == TGPResource::kStatusCannotOpen && ::access(ArchivePath.c_str(), R_OK) == 0 &&
      ::access(ArchivePath.c_str(), W_OK) != 0) {
    // An installed copy the user may read but not write is no damaged archive: the game plays
    // from it, and only what it would store there (the settings records) is not kept.
    Archive = std::make_unique<TGPResource>(ArchivePath, fmOpenRead);
    Trace("the main archive is read-only: settings are not stored into it");
  }
  if (Archive->Status != 0) {
    Archive.reset();
    ShowSystemMessage(-1, 0, archiveName);
    return;
  }
  CreateOnlineServices();
  if (Archive->Locate("Strings", "PixSetGP")) {
    try {
      LoadPictureSet("", Archive.get());
    } catch (const std::exception&) {
      // An unreadable picture set is a damaged archive: say so and end, as for the header.
      Archive.reset();
      ShowSystemMessage(-1, 0, archiveName);
      return;
    }
  }
  Trace("created");
}

void TDlg_Tezbrolin::WriteProgramRegistryEntries() {
  try {
    platform::Registry registry;
    if (!registry.OpenKey("\\SOFTWARE\\" + VersionInfo.CompanyName + "\\" + kInstanceName, true)) return;
    registry.WriteString(VersionInfo.FileDescription, ProgramFolder);
    CurrentVersion = registry.ReadString("CurrentVersion");
  } catch (const std::exception&) {
    // A registry that cannot be written does not stop the game; the version stays unknown.
  }
}

bool TDlg_Tezbrolin::CheckSystem() {
  TSystemFacts facts;
  facts.DisplayReady = DXDrawGP != nullptr;
  if (DXDrawGP) {
    facts.Screen = DXDrawGP->ScreenSize();
    facts.BitsPerPixel = DXDrawGP->ScreenBitsPerPixel();
  }
  facts.Versions = platform::LinkedMediaVersions();
  GatherSystemInfo(siAll, facts.Info);
  const TSystemCheckResult result = DecideSystemCheck(facts);
  for (const TSystemMessageRequest& m : result.Messages) ShowSystemMessage(m.Mode, m.Index);
  if (!result.Passed) return false;
  Language = result.Language;
  InterfaceCharset = result.InterfaceCharset;
  ::InterfaceCharset() = InterfaceCharset;  // the interface text's character set
  Input = std::make_unique<platform::Input>(DXDrawGP.get());
  return true;
}

void TDlg_Tezbrolin::CreateOnlineServices() {
  FrameCounter = 0;
  Randomize();
  ScreenshotsEnabled = true;
  MenuDuringPlay = false;
  ProgramFolder = platform::ProgramFolder();
  OnlineStartSettings settings;
  settings.language = Language;
  settings.programFolder = ProgramFolder;
  settings.companyName = VersionInfo.CompanyName;
  settings.version = CurrentVersion;
  settings.topList = GameLocalTopListValues(ProgramFolder);
  // Without the library the game plays on and skips the top lists; the player is told once.
  Online.Create(settings, [this](const std::string& reason) {
    Trace("online services off: " + reason);
    ShowWindowMessage(14, 11, {}, 0);
  });
}

void TDlg_Tezbrolin::StartEngine() {
  if (EngineStarted || !Archive) return;
  EngineStarted = true;
  InstallOrders();
  Sound = platform::CreateMixer();  // without a device the game goes on silently
  Kernel = std::make_unique<TGPKernel>(DXDrawGP.get(), Sound.get(), Input.get());
  Kernel->Timer.SetInterval(kTimerInterval);
  Kernel->Resource = Archive.get();
  StartSound();
  Kernel->OnConditionEvent = TConditionKernelEvent(this, &TDlg_Tezbrolin::OnConditionEvent);
  Kernel->SetTimerActivate([this] { TimerActivate(); });
  Kernel->SetTimerDeactivate([this] { TimerDeactivate(); });
  Kernel->SetCondition(ck_MainInterface);
  StartScreens();
  DXDrawGP->Show();
  formVisible_ = true;
  Kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
  SetFieldValue(GameFields().DifficultyField, 1);
  HideTaskbar();
  // The trace marks the first picture on the screen and, at the end, how evenly the frames came,
  // so start-up and pacing can be measured on the real program.
  if (std::getenv("TEZBROLIN_TRACE"))
    Kernel->OnDraw = TNotifyEvent([this](TObject*) {
      if (!firstFrameTraced_) {
        Trace("first frame drawn");
        firstFrameTraced_ = true;
      }
      pacing_.Frame(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count()));
    });
  Kernel->Start();
  Trace("engine started");
  CreateSession();
  // The main menu opens unless the command line started a game at once.
  if (!StartGameFromCommandLine()) Kernel->ShowInterface("MainPanel", nullptr);
}

void TDlg_Tezbrolin::StartSound() {
  Kernel->SoundRegistry->LoadTable(Archive.get());
  Kernel->StartMusic();
  Kernel->SetMusicLoop(1);
  Kernel->SetMusicAutoPlay(1);
  TGPCfg cfg = DefaultSoundSettings();
  try {
    if (const TSettingsRecords records = ReadSettingsRecords(*Archive); records.GPCfg) cfg = *records.GPCfg;
  } catch (const std::exception&) {
    // Unreadable records keep the defaults.
  }
  ApplySoundSettings(*Kernel, cfg);
}

void TDlg_Tezbrolin::StartScreens() {
  const std::string fonts = platform::JoinPath(ResourceFolder(), "Fonts");
  platform::Fonts::System().UseFolder(fonts);
  Kernel->FontsFolder = fonts;
  Kernel->AddFontResource = [](const std::string& path) { return platform::Fonts::System().AddFontFile(path); };
  Kernel->RemoveFontResource = [](const std::string& path) {
    return platform::Fonts::System().RemoveFontFile(path);
  };
  try {
    if (!LoadScreens(*Kernel, *Archive, Handlers)) return;
  } catch (const std::exception& e) {
    Trace(std::string("screens not built: ") + e.what());
    ShowSystemMessage(-1, 2, "BIF");
    return;
  }
  Kernel->Mouse = std::make_unique<TGPMouse>(Kernel.get(), 1);
  Kernel->Mouse->SetKind(kdHidden);
  Trace("screens built");
}

void TDlg_Tezbrolin::CreateSession() {
  TSessionHost host;
  host.ShowSystemMessage = [this](int32_t mode, int32_t index, const std::string& argument) {
    ShowSystemMessage(mode, index, argument);
  };
  // Until the message screens exist a message counts as read at once; the trace names it.
  host.ShowGameMessage = [](int32_t number, int32_t, const std::vector<std::string>&, std::function<void()> onOk,
                            std::function<void()> onHide) {
    Trace("game message " + std::to_string(number));
    if (onOk) onOk();
    if (onHide) onHide();
  };
  host.ClipCursor = [this] { ClipCursorToForm(); };
  host.ReleaseCursor = [this] { ReleaseCursor(); };
  host.CloseProgram = [this] { Terminate(); };
  host.MouseCapture = [this] { return MouseCapture; };
  host.SubmitResult = [] { Trace("game over"); };
  Session = std::make_unique<TGameSession>(*Kernel, platform::JoinPath(ProgramFolder, "Resource"), std::move(host));
  Session->StartLevelNumber = StartLevelNumber;
}

std::string TDlg_Tezbrolin::DefaultSubject() const {
  const std::string folder = platform::JoinPath(ProgramFolder, "Resource");
  std::string first;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 3 && (name.ends_with(".ig") || name.ends_with(".IG")) && (first.empty() || name < first))
      first = name;
  }
  return first;
}

bool TDlg_Tezbrolin::StartGameFromCommandLine() {
  if (!Session) return false;
  const std::string folder = platform::JoinPath(ProgramFolder, "Resource");
  std::string file;
  if (Options.Subject) {
    file = SubjectFileName(folder, *Options.Subject);
    if (file.empty()) {
      std::fprintf(stderr, "tezbrolin: no subject %s in %s\n", Options.Subject->c_str(), folder.c_str());
      exitCode_ = 2;
      Terminate();
      return true;
    }
  } else if (Kernel->FindInterface("MainPanel") == nullptr) {
    file = DefaultSubject();
  }
  if (file.empty()) return false;
  Session->PlaySubject(file, Options.Difficulty, Options.Player);
  Trace("game of " + file + " started");
  return true;
}

void TDlg_Tezbrolin::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  ReleaseCursor();
  ShowTaskbar();
  Online.Done();  // DoneInternet only when the services were set up
  Session.reset();  // before the kernel, whose events lead into it
  Kernel.reset();
  Sound.reset();  // after the kernel, whose waves it plays
  if (pacing_.Intervals() > 0) {
    char line[120];
    std::snprintf(line, sizeof line, "frame intervals: %llu, median %.1f ms, 99th percentile %.1f ms",
                  static_cast<unsigned long long>(pacing_.Intervals()), pacing_.Percentile(0.5),
                  pacing_.Percentile(0.99));
    Trace(line);
  }
  Trace("FormDestroy");
}

void TDlg_Tezbrolin::ShowSystemMessage(int mode, int index, const std::string& argument) {
  const bool timerWasEnabled = Kernel && Kernel->Timer.Enabled();
  if (timerWasEnabled) Kernel->Timer.SetEnabled(false);
  const TSystemMessage message = SystemMessageText(index, argument);
  Trace("system message " + std::to_string(index));
  platform::ShowMessageBox(message.Caption, message.Text, DXDrawGP.get());
  if (mode == -1) {
    exitCode_ = 1;
    Terminate();
  }
  if (timerWasEnabled) Kernel->Timer.SetEnabled(true);
}

void TDlg_Tezbrolin::HandleEvent(const platform::Event& event) {
  using K = platform::Event::Kind;
  switch (event.Type) {
    case K::Quit: Terminate(); break;
    case K::KeyDown:
      // F10 works while the window has the focus; a desktop-wide hot key is not ours to take.
      // Holding it down toggles once.
      if (event.Key != kVkF10)
        FormKeyDown(event.Key, event.Shift);
      else if (!event.Repeat)
        WMHotKey();
      break;
    case K::MouseDown: DXDrawGPMouseDown(event.Button); break;
    case K::MouseUp:
      DXDrawGPMouseUp();
      FormMouseUp(event.Button);
      break;
    // Minimising from the window manager is hiding; restoring from it is the way back.
    case K::Minimized:
      if (formVisible_) HideToTray();
      break;
    case K::Restored:
      if (!formVisible_ && EngineStarted) RestoreFromTray();
      break;
    case K::DisplayChanged: WMDisplayChange(); break;
    // The window needs its picture again: a still screen is drawn once more.
    case K::Exposed:
    case K::FocusGained:
      if (Kernel) Kernel->Invalidate();
      break;
    default: break;
  }
}

void TDlg_Tezbrolin::HandleInstanceMessages() {
  if (!instance_) return;
  while (const auto message = instance_->Receive()) {
    if (*message == platform::SingleInstance::Message::Terminate) {
      Terminate();
      continue;
    }
    if (!formVisible_ && EngineStarted) RestoreFromTray();
    DXDrawGP->Raise();
    Trace("restored by another copy");
  }
}

// The notification area stand-in: the window is minimised and the kernel suspended.
void TDlg_Tezbrolin::HideToTray() {
  if (Kernel) Kernel->Suspended = true;
  DXDrawGP->Hide();
  PauseMusic();
  formVisible_ = false;
  ShowTaskbar();
  Trace("hidden");
}

void TDlg_Tezbrolin::RestoreFromTray() {
  DXDrawGP->Restore();
  formVisible_ = true;
  if (Kernel) Kernel->Suspended = false;
  HideTaskbar();
  Trace("shown again");
}

// Linux desktops have no single taskbar window that a program may hide: panels belong to the
// desktop shell. A focused borderless 800 x 600 window already covers a small screen, so
// hiding and showing the taskbar do nothing here.
void TDlg_Tezbrolin::HideTaskbar() {}
void TDlg_Tezbrolin::ShowTaskbar() {}

void TDlg_Tezbrolin::ClipCursorToForm() {
  if (MouseCapture && DXDrawGP) DXDrawGP->ConfineCursor(true);
}

void TDlg_Tezbrolin::ReleaseCursor() {
  if (DXDrawGP) DXDrawGP->ConfineCursor(false);
}

void TDlg_Tezbrolin::WMHotKey() {
  if (formVisible_) {
    HideToTray();
    ReleaseCursor();
  } else {
    RestoreFromTray();
    ClipCursorToForm();
  }
}

void TDlg_Tezbrolin::WMDisplayChange() {
  HideToTray();
  ShowSystemMessage(-1, 12);
}

void TDlg_Tezbrolin::TimerActivate() {
  if (MusicSwitchedOn()) Kernel->Music->Play();
  HideTaskbar();
  if (Kernel && Kernel->Condition == ck_Play) ClipCursorToForm();
}

void TDlg_Tezbrolin::TimerDeactivate() {
  PauseMusic();
  ShowTaskbar();
  ReleaseCursor();
}

bool TDlg_Tezbrolin::MusicSwitchedOn() const {
  return Kernel && Kernel->SoundState->MusicDevice && Kernel->Music && Kernel->Music->Enabled;
}

void TDlg_Tezbrolin::PauseMusic() {
  if (MusicSwitchedOn()) Kernel->Music->PauseIfPlaying();
}

void TDlg_Tezbrolin::OnConditionEvent(TObject*, TConditionKernel value) {
  if (value == ck_Play)
    ClipCursorToForm();
  else if (value != ck_EndLife)
    ReleaseCursor();
}

void TDlg_Tezbrolin::FormKeyDown(uint16_t key, uint8_t shift) {
  if (Session) Session->KeyPressed(key);
  if (Kernel) Kernel->KeyDown(this, key, shift);
  // Enter at the menus plays the subject --play named, or the first one, until the new-game
  // screen starts games of its own.
  constexpr uint16_t kVkReturn = 13;
  const bool atMenus = Session && Kernel && Kernel->Player == nullptr &&
                       (Kernel->Condition == ck_MainInterface || Kernel->Condition == ck_Interface);
  if (key == kVkReturn && atMenus) {
    const std::string folder = platform::JoinPath(ProgramFolder, "Resource");
    const std::string file = Options.Subject ? SubjectFileName(folder, *Options.Subject) : DefaultSubject();
    if (file.empty()) return;
    Kernel->HideInterface("MainPanel");
    Session->PlaySubject(file, Options.Difficulty, Options.Player);
  }
}

void TDlg_Tezbrolin::FormMouseUp(uint8_t button) {
  if (button == 0) LeftButton = false;
  if (button == 1) RightButton = false;
}

void TDlg_Tezbrolin::DXDrawGPMouseDown(uint8_t button) {
  if (!Kernel || !Kernel->Mouse) return;
  Kernel->Mouse->Pressed = true;
  Kernel->Mouse->Button = button;
}

void TDlg_Tezbrolin::DXDrawGPMouseUp() {
  if (Kernel && Kernel->Mouse) Kernel->Mouse->Pressed = false;
}
