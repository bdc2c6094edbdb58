#include "app/main_form.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "anim/formats/picture_set.h"
#include "anim/picture_loading.h"
#include "app/game_record.h"
#include "app/game_session.h"
#include "app/local_texts.h"
#include "app/menu_handlers.h"
#include "app/message_boxes.h"
#include "app/saved_games.h"
#include "app/side_panels.h"
#include "app/system_check.h"
#include "app/system_messages.h"
#include "audio/midi_player.h"
#include "audio/sound_registry.h"
#include "data/data_stream.h"
#include "data/published.h"
#include "data/random.h"
#include "data/resource_archive.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/mouse.h"
#include "engine/orders.h"
#include "engine/sound_settings.h"
#include "platform/fonts.h"
#include "platform/frame_loop.h"
#include "platform/media_versions.h"
#include "platform/message_box.h"
#include "platform/mixer.h"
#include "platform/sys/build_info.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/single_instance.h"
#include "platform/sys/startup_trace.h"
#include "platform/sys/system_info.h"
#include "platform/sys/trace.h"
#include "ui/font.h"
#include "ui/layout_reader.h"

namespace {

using platform::Trace;

constexpr const char* kInstanceName = "tezbrolin";
constexpr uint16_t kVkF10 = 121;
// The command-line switch word that sets the level a new game starts at, kept enciphered.
constexpr const char* kStartLevelSwitch = "09D4D0CCB3FB8AC0D6AA";
constexpr uint32_t kTimerInterval = 17;
constexpr int32_t kClientWidth = 800;
constexpr int32_t kClientHeight = 600;

}  // namespace

int32_t StartLevelFrom(std::string_view parameter) {
  // Only a whole number counts: "3x" is refused as a whole, as the integer conversion does.
  int32_t level = 0;
  const char* end = parameter.data() + parameter.size();
  const auto [stop, error] = std::from_chars(parameter.data(), end, level);
  return error == std::errc{} && stop == end ? level : 0;
}

TDlg_Tezbrolin::TDlg_Tezbrolin(std::unique_ptr<platform::Display> display) : DXDrawGP(std::move(display)) {}

TDlg_Tezbrolin::~TDlg_Tezbrolin() { FormDestroy(); }

int TDlg_Tezbrolin::Run() {
  FormCreate();
  if (!terminated_ && showMainForm_) FormShow();
  while (!terminated_ && DXDrawGP) Step();
  FormDestroy();
  return exitCode_;
}

void TDlg_Tezbrolin::Step() {
  platform::RunLoopOnce(*DXDrawGP, LoopTimer(), [this](const platform::Event& e) { HandleEvent(e); });
  HandleInstanceMessages();
}

void TDlg_Tezbrolin::FormCreate() {
  // The window exists from the start but stays hidden until the engine runs.
  if (!DXDrawGP) DXDrawGP = platform::CreateDisplay(caption_, kClientWidth, kClientHeight);
  platform::TraceStep("window created");
  TopListShown = false;
  if (FillFileInfo("/proc/self/exe", VersionInfo)) {
    caption_ = VersionInfo.ProductName + " ver " + VersionInfo.ProductVersion;
    if (DXDrawGP) DXDrawGP->SetCaption(caption_);
  }

  // A copy that is already running on the same user data folder gets the Restore message, and
  // this one ends at once: two copies would write the same settings and saved games. Copies
  // with data folders of their own (test runs side by side) do not see each other.
  instance_ = std::make_unique<platform::SingleInstance>(
      platform::SingleInstance::NameForFolder(kInstanceName, platform::UserDataFolder()), "",
      platform::UserDataFolder());
  if (!instance_->BecomeFirst()) {
    instance_->Signal(platform::SingleInstance::Message::Restore);
    Trace("another copy is running; asked it to come to the front");
    showMainForm_ = false;
    Terminate();
    return;
  }

  if (!CheckSystem()) return;
  platform::TraceStep("single instance and system checked");

  StartLevelNumber = StartLevelFrom(FindOptionExact(DecipherString(kStartLevelSwitch)));
  EngineStarted = false;

  // What an earlier update session downloaded is thrown away at every start.
  ProgramFolder = platform::ProgramFolder();
  const std::string updateFolder = platform::JoinPath(ProgramFolder, "UpDate");
  std::error_code ec;
  if (std::filesystem::is_directory(updateFolder, ec)) DeleteFiles(updateFolder, "*.*");

  WriteProgramRegistryEntries();
  try {
    platform::Registry registry;
    RegistryFlags =
        LoadRegistryFlags(registry, RegistryFlagsKey(VersionInfo.CompanyName, VersionInfo.ProductName));
  } catch (const std::exception&) {
    // Without a readable store the switches keep their defaults.
  }
  // The video option is switched off at every start.
  RegistryFlags.PlayAVI = 0;
  platform::TraceStep("registry read and written");

  Bif = platform::build::MainArchive;
  RegistryFlags.Bif = Bif;
  ArchivePath = platform::JoinPath(platform::JoinPath(ProgramFolder, "Resource"), Bif);
  const std::string archiveName = std::filesystem::path(ArchivePath).filename().string();
  Archive = std::make_unique<TGPResource>(ArchivePath, fmOpenReadWrite);
  if (Archive->Status == TGPResource::kStatusCannotOpen && ::access(ArchivePath.c_str(), R_OK) == 0) {
    if (::access(ArchivePath.c_str(), W_OK) != 0) {
      // An installed copy the user may read but not write is no damaged archive: the game plays
      // from it, and only what it would store there (the settings records) is not kept.
      Archive = std::make_unique<TGPResource>(ArchivePath, fmOpenRead);
      Trace("the main archive is read-only: settings are not stored into it");
    } else {
      // A copy on another user data folder holds it: the game only reads the main archive, and
      // keeps what it writes in its own folder, so both play from it.
      Archive = std::make_unique<TGPResource>(ArchivePath, fmOpenReadShared);
      Trace("the main archive is in use by another copy: read beside it");
    }
  }
  // Damaged texts are said at once, naming the entry, and end the program, as for the header.
  const std::string damage = Archive->Status == TGPResource::kStatusOpen ? FindDamagedString(*Archive) : "";
  if (Archive->Status != TGPResource::kStatusOpen || !damage.empty()) {
    Archive.reset();
    ShowSystemMessage(-1, 0, damage.empty() ? archiveName : archiveName + " (" + damage + ")");
    return;
  }
  platform::TraceStep("main archive opened");
  CreateOnlineServices();
  platform::TraceStep("online services created");
  if (Archive->Locate("Strings", "PixSetGP")) {
    try {
      LoadPictureSet("", Archive.get());
    } catch (const std::exception& e) {
      // An unreadable picture set is a damaged archive: say so and end, as for the header.
      Archive.reset();
      ShowSystemMessage(-1, 0, archiveName + " (section \"Strings\", entry \"PixSetGP\": " + e.what() + ")");
      return;
    }
  }
  platform::TraceStep("main picture set loaded");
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
  ProgramFolder = platform::ProgramFolder();
  OnlineStartSettings settings;
  settings.language = Language;
  settings.programFolder = ProgramFolder;
  settings.companyName = VersionInfo.CompanyName;
  settings.version = CurrentVersion;
  settings.topList = GameLocalTopListValues(platform::UserDataFolder());
  // Without the library the game plays on and skips the top lists; the player is told once.
  Online.Create(settings, [this](const std::string& reason) {
    Trace("online services off: " + reason);
    ShowWindowMessage(14, 11, {}, 0);
  });
}

void TDlg_Tezbrolin::StartEngine() {
  if (EngineStarted || !Archive) return;
  EngineStarted = true;
  Sound = platform::CreateMixer();  // without a device the game goes on silently
  platform::TraceStep("sound output opened");
  Kernel = MakeGameKernel(DXDrawGP.get(), Sound.get(), Input.get());
  Kernel->Timer.SetInterval(kTimerInterval);
  Kernel->Resource = Archive.get();
  StartSound();
  platform::TraceStep("kernel created and sounds loaded");
  Kernel->OnConditionEvent = TConditionKernelEvent(this, &TDlg_Tezbrolin::OnConditionEvent);
  Kernel->SetTimerActivate([this] { TimerActivate(); });
  Kernel->SetTimerDeactivate([this] { TimerDeactivate(); });
  Kernel->SetCondition(ck_MainInterface);
  StartScreens();
  platform::TraceStep("screens built");
  DXDrawGP->Show();
  formVisible_ = true;
  Kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
  SetFieldValue(GameFields().DifficultyField, 1);
  HideTaskbar();
  // The trace marks the first picture on the screen and, at the end, how evenly the frames came,
  // so start-up and pacing can be measured on the real program.
  if (platform::Tracing())
    Kernel->OnDraw = TNotifyEvent([this](TObject*) {
      if (!firstFrameTraced_) {
        Trace("first frame drawn");
        platform::TraceStep("first frame drawn");
        firstFrameTraced_ = true;
      }
      pacing_.Frame(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count()));
    });
  Kernel->Start();
  Trace("engine started");
  CreateSession();
  LoadSettings();
  // The main menu opens unless the command line started a game at once.
  if (!StartGameFromCommandLine()) Kernel->ShowInterface("MainPanel", nullptr);
  platform::TraceStep("engine started and settings applied");
  // The first tick runs now: it shows the main menu (or starts the game), which the frame loop's
  // first tick, due at once, draws. Left to the clock, that frame would wait a whole interval.
  if (!terminated_) Kernel->Tick();
}

void TDlg_Tezbrolin::StartSound() {
  Kernel->SoundRegistry->LoadTable(Archive.get());
  Kernel->StartMusic();
  Kernel->SetMusicLoop(1);
  Kernel->SetMusicAutoPlay(1);
}

void TDlg_Tezbrolin::LoadSettings() {
  SettingsArchive = UserSettingsArchive(*Archive);
  Settings = ReadSettings(SettingsArchive, *Archive);
  ApplySettings(Settings, *Kernel, *Session, MouseCapture);
  Trace(SettingsArchive.empty() ? "settings read from the main archive"
                                : "settings read from " + SettingsArchive);
}

void TDlg_Tezbrolin::SaveSettings() {
  if (!Kernel || !Session) return;
  // A settings archive that cannot be written loses this run's changes: the player is told, and
  // the program still ends.
  std::string why;
  if (!SettingsArchive.empty() &&
      !WriteSettings(SettingsArchive, GatherSettings(Settings, *Kernel, *Session, MouseCapture), &why)) {
    const TSystemMessage failed = SettingsNotWrittenMessage(SettingsArchive, why);
    platform::ShowMessageBox(failed.Caption, failed.Text, DXDrawGP.get());
  }
  try {
    platform::Registry registry;
    SaveRegistryFlags(registry, RegistryFlagsKey(VersionInfo.CompanyName, VersionInfo.ProductName),
                      RegistryFlags);
  } catch (const std::exception&) {
    // A store that cannot be written keeps its old switches.
  }
}

void TDlg_Tezbrolin::StartScreens() {
  const std::string fonts = platform::JoinPath(ResourceFolder(), "Fonts");
  if (!platform::Fonts::System().UseFolder(fonts)) {
    const TSystemMessage missing = MissingFontsMessage(fonts);
    platform::ShowMessageBox(missing.Caption, missing.Text, DXDrawGP.get());
  }
  Kernel->FontsFolder = fonts;
  Kernel->AddFontResource = [](const std::string& path) {
    return platform::Fonts::System().AddFontFile(path);
  };
  Kernel->RemoveFontResource = [](const std::string& path) {
    return platform::Fonts::System().RemoveFontFile(path);
  };
  if (!Menus) {
    Menus = std::make_unique<TMenuHandlers>(*this);
    Menus->FillHandlerTable(Handlers);
    Menus->Services.StartNewGame = [this] {
      BeginGame(
          {Menus->Choice.SubjectFile, Menus->Choice.Difficulty, Menus->Choice.PlayerName, StartLevelNumber});
    };
  }
  try {
    if (!LoadScreens(*Kernel, *Archive, Handlers)) {
      ShowSystemMessage(-1, 2, "BIF");
      return;
    }
  } catch (const std::exception& e) {
    Trace(std::string("screens not built: ") + e.what());
    ShowSystemMessage(-1, 2, "BIF");
    return;
  }
  Kernel->Mouse = std::make_unique<TGPMouse>(Kernel.get(), 1);
  Kernel->Mouse->SetKind(kdHidden);
  Menus->TranslateLabels();
  // Enter, Escape and the pointer reach the screens through the kernel's key-state event; a game
  // session puts its own input handler there, which passes them on as well.
  if (!Kernel->OnDXKeyDown) Kernel->OnDXKeyDown = TDXKeyDown(Menus.get(), &TMenuHandlers::MenuInput);
  Trace("screens built");
}

void TDlg_Tezbrolin::CreateSession() {
  TSessionHost host;
  host.ShowSystemMessage = [this](int32_t mode, int32_t index, const std::string& argument) {
    ShowSystemMessage(mode, index, argument);
  };
  host.ShowGameMessage = [this](int32_t number, int32_t image, const std::vector<std::string>& args,
                                std::function<void()> onOk, std::function<void()> onHide) {
    Trace("game message " + std::to_string(number));
    std::vector<TFormatArg> formatArgs(args.begin(), args.end());
    ShowGameMessage(number, image, formatArgs, std::move(onOk), std::move(onHide));
  };
  host.BuildPanels = [this](const TRecordInterfaceGame& game, TGPResource* archive) {
    BuildPanels(game, archive);
  };
  host.ClipCursor = [this] { ClipCursorToForm(); };
  host.ReleaseCursor = [this] { ReleaseCursor(); };
  host.CloseProgram = [this] { Terminate(); };
  host.MouseCapture = [this] { return MouseCapture; };
  host.CurrentMusic = [this] { return Kernel && Kernel->Music ? Kernel->Music->FileName : std::string(); };
  host.AwardCheck = [this](int32_t level, bool final) { return Awards && Awards->AwardCheck(level, final); };
  host.SubmitResult = [this] { SubmitFinishedGame(); };
  Session =
      std::make_unique<TGameSession>(*Kernel, platform::JoinPath(ProgramFolder, "Resource"), std::move(host));
  Session->Language = Language;
  TAwardHost awardHost;
  awardHost.Text = [this](const std::string& key) { return ArchiveText(key); };
  awardHost.ShowAward = [this](const TAwardMessage& message) { ShowAwardMessage(message); };
  awardHost.ShowExtraLife = [this] {
    if (Session && Session->Host.ShowGameMessage) Session->Host.ShowGameMessage(27, 27, {}, nullptr, nullptr);
  };
  Awards = std::make_unique<TAwards>(*Session, std::move(awardHost), Language);
  // The options screen edits the keys the game reads.
  if (Menus) {
    Menus->Services.Keys = &Session->KeyAssignList;
    Menus->Services.ClearPendingKeys = [this] { Session->PendingKeys.reset(); };
    // Pads are read whenever one is plugged in: the switch is always there to be turned on.
    Menus->Services.Joystick = &Session->JoystickEnabled;
    Menus->Services.JoystickFailed = Input == nullptr;
  }
}

void TDlg_Tezbrolin::BuildPanels(const TRecordInterfaceGame& game, TGPResource* archive) {
  std::vector<int32_t> classes;
  for (const THierarchyOfInterface& panel : game.Panels) classes.push_back(panel.ClassID);
  TPlayerDisplaySource player;
  player.OnlineReady = Online.Ready();
  player.BestLocalPlayer = [this]() -> std::optional<TBestPlayer> {
    const auto best = Online.GetBestLocalPlayer();
    if (!best) return std::nullopt;
    return TBestPlayer{best->name, best->score};
  };
  player.PlayerName = Session->Record.PlayerName;
  std::vector<std::string> script;
  const bool scripted =
      game.PanelScripts != 0 && archive != nullptr && archive->Locate("Strings", "Script_Interface");
  if (scripted) script = SplitLines(archive->ReadString("Strings", "Script_Interface"));
  TSidePanels panels(*Kernel, std::move(player));
  panels.LevelFormat = LocalText(Archive.get(), "Panel_Level", Language, panels.LevelFormat);
  panels.BuildSidePanels(classes, scripted && !script.empty() ? &script : nullptr);
}

std::string TDlg_Tezbrolin::ArchiveText(const std::string& key) const {
  try {
    return Archive ? Archive->ReadString("Strings", key) : "";
  } catch (const std::exception&) {
    return "";
  }
}

void TDlg_Tezbrolin::ShowAwardMessage(const TAwardMessage& message) {
  Trace("award " + message.Picture);
  ShowMessageScreen({message.Title, message.Text, message.Picture, message.Music}, nullptr, nullptr);
}

void TDlg_Tezbrolin::SubmitFinishedGame() {
  Trace("game over");
  if (!Online.Ready()) return;
  TTopListCalls calls;
  calls.IsLocalTopListScore = [this](int32_t score) { return Online.IsLocalTopListScore(score); };
  calls.AddLocalPlayer = [this](const TopListResult& result) { Online.AddLocalPlayer(result); };
  calls.ShowLocalTopList = [this] { Online.ShowLocalTopList(); };
  if (RegistryFlags.InsertTopList != 0)
    calls.SendGlobalScore = [this](const TopListResult& result) { Online.SendGlobalScore(result); };
  SubmitResult(
      Session->Record, GameValues().MinCountForTopList, calls,
      [this](const std::string& key) { return ArchiveText(key); }, TopListShown);
}

bool TDlg_Tezbrolin::StartGameFromCommandLine() {
  if (!Session) return false;
  if (Options.LoadSlot != 0) return BeginGame(TGameStart::Saved(Options.LoadSlot));
  std::string file;
  if (Options.Subject) {
    file = SubjectFileName(platform::JoinPath(ProgramFolder, "Resource"), *Options.Subject);
    if (file.empty()) {
      std::fprintf(stderr, "tezbrolin: no subject %s in %s\n", Options.Subject->c_str(),
                   platform::JoinPath(ProgramFolder, "Resource").c_str());
      exitCode_ = 2;
      Terminate();
      return true;
    }
  }
  if (file.empty()) return false;
  return BeginGame(
      {file, Options.Difficulty, Options.Player, Options.Level != 0 ? Options.Level : StartLevelNumber});
}

bool TDlg_Tezbrolin::BeginGame(const TGameStart& start) {
  if (!Session || !Kernel) return false;
  if (start.LoadSlot != 0) {
    const TLoadResult loaded = LoadGame(*Session, start.LoadSlot);
    if (loaded.Result == TLoadResult::SubjectMissing) ShowWindowMessage(26, 11, {loaded.SubjectFile}, 0);
    if (loaded.Result != TLoadResult::Loaded) {
      Trace("slot " + std::to_string(start.LoadSlot) + " holds no saved game");
      return false;
    }
    Trace("game of slot " + std::to_string(start.LoadSlot) + " loaded");
  } else {
    if (start.SubjectFile.empty()) return false;
    // Whichever menu the game was begun from makes way for it.
    Kernel->HideInterface("MainPanel");
    Session->StartLevelNumber = start.Level;
    Session->PlaySubject(start.SubjectFile, start.Difficulty, start.Player);
    if (!Kernel->LevelStream) return false;
    Trace("game of " + start.SubjectFile + " started");
  }
  // The new-game screen offers the next game with this one's player and difficulty.
  if (Menus) {
    Menus->Choice.PlayerName = Session->Record.PlayerName;
    Menus->Choice.Difficulty = static_cast<int32_t>(Session->Record.Difficulty);
  }
  // Points the game brought with it were not gained in the level now played.
  if (Awards) Awards->ScoreAtLevelStart = Session->Record.Score;
  return true;
}

void TDlg_Tezbrolin::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  ReleaseCursor();
  ShowTaskbar();
  SaveSettings();
  Online.Done();  // DoneInternet only when the services were set up
  Awards.reset();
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
    case K::Quit:
      Terminate();
      break;
    case K::KeyDown:
      // F10 works while the window has the focus; a desktop-wide hot key is not ours to take.
      // Holding it down toggles once.
      if (event.Key != kVkF10)
        FormKeyDown(event.Key, event.Shift);
      else if (!event.Repeat)
        WMHotKey();
      break;
    case K::MouseDown:
      DXDrawGPMouseDown(event.Button);
      break;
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
    case K::DisplayChanged:
      WMDisplayChange();
      break;
    // The window needs its picture again: a still screen is drawn once more.
    case K::Exposed:
    case K::FocusGained:
      if (Kernel) Kernel->Invalidate();
      break;
    default:
      break;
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
  // A tap counts for whoever reads the input now: a key pressed in play must not act on the
  // menu that comes up after the game, nor a menu's Enter on the game it starts.
  const void* reader = Kernel ? Kernel->OnDXKeyDown.Owner() : nullptr;
  if (Session && reader == Session.get()) Session->KeyPressed(key);
  const uint16_t pressed = key;
  const bool focused = Kernel && Kernel->FocusedControl != nullptr;
  if (Kernel) Kernel->KeyDown(this, key, shift);
  if (Menus && reader == Menus.get()) Menus->KeyPressed(pressed, focused);
}

void TDlg_Tezbrolin::FormMouseUp(uint8_t button) {
  if (button == 0) LeftButton = false;
  if (button == 1) RightButton = false;
}

void TDlg_Tezbrolin::DXDrawGPMouseDown(uint8_t button) {
  if (!Kernel || !Kernel->Mouse) return;
  Kernel->Mouse->Pressed = true;
  Kernel->Mouse->ReleasePending = false;
  Kernel->Mouse->Button = button;
}

void TDlg_Tezbrolin::DXDrawGPMouseUp() {
  if (Kernel) Kernel->PointerReleased();
}
