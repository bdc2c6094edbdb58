/*
 * Turns the named events of the menu screens into actions on the game's form, kernel and session.
 * FillHandlerTable binds the names to handlers, and MenuInput turns polled keys into one command
 * for the active screen, where On_Link_DXKeyDown offers it to the child controls before acting on
 * it itself. Handlers find their screen with ScreenOf and its controls by name, and skip a control
 * that is absent. The new game screen gathers its result in Choice, whose subject comes from
 * SubjectList, a list filled on show and emptied on hide. The option screen applies sound, music
 * and mouse changes at once, but typed keys reach Services.Keys when it is hidden.
 */
#include "app/menu_handlers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "anim/image_registry.h"
#include "app/awards.h"
#include "app/game_session.h"
#include "app/local_texts.h"
#include "app/main_form.h"
#include "app/saved_games.h"
#include "data/bitmap_codec.h"
#include "data/format.h"
#include "data/resource_archive.h"
#include "data/utilities.h"
#include "engine/data_fields.h"
#include "engine/kernel.h"
#include "engine/mouse.h"
#include "engine/sound_settings.h"
#include "levels/level_stream.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell_open.h"
#include "platform/sys/text.h"
#include "ui/controls.h"
#include "ui/grid.h"
#include "ui/handler_table.h"
#include "ui/labels.h"

namespace fs = std::filesystem;

namespace {

// Input states of the menus: quit (F12), Escape and Enter by default.
constexpr size_t kStateQuit = 9;
constexpr size_t kStateBack = 14;
constexpr size_t kStateConfirm = 16;
// Sounds of the screens' buttons.
constexpr uint16_t kSoundEnter = 0;
constexpr uint16_t kSoundExit = 1;
// Subject archives are recognised by their "TypeIG" value.
constexpr int32_t kSubjectTypes[] = {677787, 979797};
// Limits the rows of the grid, not the list behind it: SubjectList may hold more entries than are
// shown.
constexpr int32_t kMaxListedSubjects = 10;
// Files this large are the big subjects; they head the list.
constexpr uintmax_t kLargeSubjectBytes = 5000000;
// The window message that a save failed, with the reason as its argument.
constexpr int kMessageNotSaved = 28;
// The extended help grid's rows 1 to 10 show these input states.
constexpr size_t kHelpStates[] = {15, 11, 12, 7, 10, 8, 6, 13, 9, 14};

// A command made of two states at once matches nothing here, so Enter and Escape released together
// neither confirm nor go back.
bool Only(const TDXInputStates& states, size_t state) { return states.count() == 1 && states.test(state); }

template <class T>
T* Child(TGPStructure* screen, std::string_view name) {
  // A null screen, an unknown name and a control of another type all end as null, so callers can
  // pass the result of ScreenOf straight in and test once.
  return screen ? dynamic_cast<T*>(screen->FindInterface(name)) : nullptr;
}

void SetLabel(TGPStructure* screen, std::string_view name, const std::string& text) {
  if (auto* label = Child<TGPLabel>(screen, name)) label->Text = text;
}

void SetEnabled(TGPStructure* screen, std::string_view name, bool enabled) {
  if (auto* button = Child<TGPButton>(screen, name)) button->Enabled = enabled;
}

// The short string (length byte, then up to `capacity` characters) at `offset` of a header.
std::string HeaderShortString(const TStreamHeader& header, size_t offset, size_t capacity) {
  // The length byte comes from a file, so it is cut to the capacity: a byte of 200 with a capacity
  // of 20 reads 20 characters. The caller must choose an offset and capacity that stay inside the
  // header.
  const size_t length = std::min<size_t>(header[offset], capacity);
  return std::string(reinterpret_cast<const char*>(header.data() + offset + 1), length);
}

// The people behind the game, by the roles of the credits screen.
struct TCredit {
  const char* Role;
  const char* Name;
};
// On_Link_Credits_Show walks these by a fixed count of eight rows, so adding or removing an entry
// means changing that loop too. An entry's position also picks its translation: the first one uses
// "Credit_1".
constexpr TCredit kCredits[] = {
    {"Producer", "Marit Oyelaran"},          {"Lead Programmer", "Teodor Vashkevich"},
    {"Internet Programmer", "Ines Bragado"}, {"3D Artist", "Kasimir Lindqvist"},
    {"Original Music", "Aurelia Moncada"},   {"Level Design", "Yusuf Demirtas"},
    {"Web Master", "Petra Hollanek"},        {"Web Design", "Lior Abramovich"},
};

}  // namespace

// Climbs the ParentElement links to the outermost interface element. An element without a parent
// is its own screen, and a sender that is null or of another type gives null, which Child accepts.
TGPBaseInterface* ScreenOf(TObject* element) {
  auto* e = dynamic_cast<TGPBaseInterface*>(element);
  while (e && e->ParentElement) {
    auto* parent = dynamic_cast<TGPBaseInterface*>(e->ParentElement);
    if (!parent) break;
    e = parent;
  }
  return e;
}

// Both ends of each range are refused. For example 37 to 44 pass, because they lie between the
// refused ranges 33 to 36 and 45 to 47, while 45 itself does not.
bool KeyCanBeAssigned(uint16_t key) {
  const auto in = [key](int from, int to) { return key >= from && key <= to; };
  return !(in(1, 15) || in(20, 31) || in(33, 36) || in(45, 47) || in(91, 93) || in(96, 105) || key == 144 ||
           key == 145 || in(186, 192) || in(219, 222));
}

// Maps the bar linearly to a volume from -2000 at min to 0 at max. On a bar from 0 to 100, the
// value 75 gives -(100 - 75) * 2000 / 100 = -500. The division needs max to differ from min, which
// the callers check first.
int32_t SoundVolumeOfBar(int32_t min, int32_t max, int32_t value) {
  return static_cast<int32_t>(std::nearbyint(-static_cast<double>(max - value) * 2000.0 / (max - min)));
}

// The inverse of SoundVolumeOfBar: on a bar from 0 to 100, a volume of -500 gives 100 - 500 * 100
// / 2000 = 75.
int32_t BarOfSoundVolume(int32_t min, int32_t max, int32_t volume) {
  const auto v =
      static_cast<int32_t>(std::nearbyint(max - static_cast<double>(-volume) * (max - min) / 2000.0));
  // Volumes below -2000 would fall left of the bar: -3000 computes to -50 on a bar from 0 to 100
  // and is raised to 0. The upper end is not limited, so volumes are expected to be 0 or less.
  return std::max(v, min);
}

// Music runs from 0 at min to 65534 at max, unlike the negative scale of the sound effects. The
// middle of a bar from 0 to 100 gives 65534 - 50 * 65534 / 100 = 32767.
int32_t MusicVolumeOfBar(int32_t min, int32_t max, int32_t value) {
  return static_cast<int32_t>(
      std::nearbyint(65534.0 - static_cast<double>(max - value) * 65534.0 / (max - min)));
}

// The inverse of MusicVolumeOfBar: 32767 on a bar from 0 to 100 gives 50 again. A negative volume
// is raised to min.
int32_t BarOfMusicVolume(int32_t min, int32_t max, int32_t volume) {
  const auto v =
      static_cast<int32_t>(std::nearbyint(max - static_cast<double>(65534 - volume) * (max - min) / 65534.0));
  return std::max(v, min);
}

// The strings are the keys under which the handlers are looked up, so a method can be renamed
// freely but its string cannot without changing whatever refers to it. Three event shapes occur: a
// sender alone, a sender with input states, and a sender with a key code.
void TMenuHandlers::FillHandlerTable(THandlerTable& table) {
  using M = TMenuHandlers;
  const auto notify = [&](const char* name, void (M::*method)(TObject*)) {
    table.Add(name, TNotifyEvent(this, method));
  };
  const auto keys = [&](const char* name, void (M::*method)(TObject*, TDXInputStates&)) {
    table.Add(name, TDXKeyDown(this, method));
  };
  notify("On_Link_Enter_Button", &M::On_Link_Enter_Button);
  notify("On_Link_Exit_Button", &M::On_Link_Exit_Button);
  notify("On_Link_MainPanel_Show", &M::On_Link_MainPanel_Show);
  notify("On_Link_MainPanel_ShowLocalTopList", &M::On_Link_MainPanel_ShowLocalTopList);
  keys("On_Link_Main_DXKey_Ok", &M::On_Link_Main_DXKey_Ok);
  keys("On_Link_Main_DXKey_Cancel", &M::On_Link_Main_DXKey_Cancel);
  notify("On_Link_Tezbrolin_Exit", &M::On_Link_Tezbrolin_Exit);
  notify("On_Link_OnClick_Halt", &M::On_Link_OnClick_Halt);
  notify("On_Link_NewGame_Show", &M::On_Link_NewGame_Show);
  notify("On_Link_NewGame_Hide", &M::On_Link_NewGame_Hide);
  notify("On_Link_OnClick_Tema", &M::On_Link_OnClick_Tema);
  notify("On_Link_Difficulty_CheckBox", &M::On_Link_Difficulty_CheckBox);
  keys("On_Link_NewGame_DXKey_Ok", &M::On_Link_NewGame_DXKey_Ok);
  notify("On_Link_OnClick_StartNewGame", &M::On_Link_OnClick_StartNewGame);
  notify("On_Link_CallBackMain", &M::On_Link_CallBackMain);
  notify("On_Link_OnClick_Concel", &M::On_Link_OnClick_Concel);
  keys("On_Link_DXKeyDown", &M::On_Link_DXKeyDown);
  keys("On_Link_Message_DXKey_Ok", &M::On_Link_Message_DXKey_Ok);
  notify("On_Link_OnClick_Option", &M::On_Link_OnClick_Option);
  notify("On_Link_Help", &M::On_Link_Help);
  notify("On_Link_Credits_Create", &M::On_Link_Credits_Create);
  notify("On_Link_ShowHelp", &M::On_Link_ShowHelp);
  notify("On_Link_HelpHTML", &M::On_Link_HelpHTML);
  notify("On_Link_Credits_Show", &M::On_Link_Credits_Show);
  notify("On_Link_About_Show", &M::On_Link_About_Show);
  notify("On_Link_OptionPanel_Show", &M::On_Link_OptionPanel_Show);
  notify("On_Link_OptionPanel_Hide", &M::On_Link_OptionPanel_Hide);
  notify("On_Link_OptionPanel_Ok", &M::On_Link_OptionPanel_Ok);
  keys("On_Link_Option_DXKey_Ok", &M::On_Link_Option_DXKey_Ok);
  notify("On_Link_OptionPanel_Reset", &M::On_Link_OptionPanel_Reset);
  notify("On_Link_OptionGrid_Click", &M::On_Link_OptionGrid_Click);
  notify("On_Link_OptionGrid_Exit", &M::On_Link_OptionGrid_Exit);
  // The key code is passed by reference, so this event fits neither helper above and is added
  // directly.
  table.Add("On_Link_KeyDown_SetKey", TKeyEvent(this, &M::On_Link_KeyDown_SetKey));
  notify("On_Link_cWav_cMIDI_Button", &M::On_Link_cWav_cMIDI_Button);
  notify("On_Link_OptionPanel_Wav_Value", &M::On_Link_OptionPanel_Wav_Value);
  notify("On_Link_OptionPanel_MIDI_Value", &M::On_Link_OptionPanel_MIDI_Value);
  notify("On_Link_Option_Option_Show", &M::On_Link_Option_Option_Show);
  notify("On_Link_OnClick_LoadSave", &M::On_Link_OnClick_LoadSave);
  notify("On_Link_LoadSave_Show", &M::On_Link_LoadSave_Show);
  notify("On_Link_Save_Games", &M::On_Link_Save_Games);
  notify("On_Link_Load_Show", &M::On_Link_Load_Show);
  notify("On_Link_Load_Games", &M::On_Link_Load_Games);
  notify("On_Link_Enter_ImageLoad", &M::On_Link_Enter_ImageLoad);
  // The last two entries forward to methods of the form, so small lambdas stand in for member
  // functions. They capture this object, which must therefore outlive any use of the table.
  table.Add("TrayIconClick", TNotifyEvent([this](TObject*) { form_.RestoreFromTray(); }, this));
  table.Add("Close1Click", TNotifyEvent([this](TObject*) { form_.Close1Click(); }, this));
}

// Replaces the text of named labels with the string stored under the label's name, an underscore
// and the language. A label without such a string keeps the text it has.
void TMenuHandlers::TranslateLabels() {
  if (!form_.Kernel || !form_.Archive) return;
  const std::string suffix = "_" + form_.Language;
  // An explicit stack walks the whole tree of controls, so labels nested at any depth are found.
  // The order of the visit does not matter, since each label is handled on its own.
  std::vector<TGPStructure*> pending(form_.Kernel->Interfaces.begin(), form_.Kernel->Interfaces.end());
  while (!pending.empty()) {
    TGPStructure* element = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), element->Interfaces.begin(), element->Interfaces.end());
    auto* label = dynamic_cast<TGPLabel*>(element);
    if (!label || label->Name.empty() || !form_.Archive->Locate("Strings", label->Name + suffix)) continue;
    label->Text = form_.Archive->ReadString("Strings", label->Name + suffix);
  }
}

void TMenuHandlers::MenuInput(TObject*, TDXInputStates&) {
  if (!form_.Input || !form_.Kernel || !Services.Keys) return;
  // The screens' pointer follows the system's, in the window's own coordinates.
  if (form_.DXDrawGP) {
    const TPoint origin = form_.DXDrawGP->ClientOrigin();
    form_.Kernel->WindowLeft = origin.X;
    form_.Kernel->WindowTop = origin.Y;
  }
  form_.Kernel->ReadMouse();
  // Keys an edit field took count again only once they are released.
  for (size_t key = 0; key < takenByControl_.size(); ++key)
    if (takenByControl_.test(key) && !form_.Input->KeyHeld(static_cast<uint16_t>(key)))
      takenByControl_.reset(key);
  // Several keys may be bound to one state, and any one of them that is down is enough to set it.
  TDXInputStates held;
  for (size_t state = 0; state < held.size(); ++state)
    for (uint16_t key : (*Services.Keys)[state]) {
      // Zero marks an empty place in the key list. The range test comes before the bitset lookup,
      // because test throws for an index beyond the set's size.
      if (key == 0 || key >= tapped_.size() || takenByControl_.test(key)) continue;
      // A key marked in tapped_ counts as held for this one call even if it is already up, so a
      // press shorter than the time between two calls is not lost.
      if (form_.Input->KeyHeld(key) || tapped_.test(key)) held.set(state);
    }
  // Cleared after the loop has read it, so a tap counts once and the next call sees the key as up.
  tapped_.reset();
  // Called even when nothing is held, because a release shows up as the absence of a key that an
  // earlier call saw. pendingKeys_ carries that memory from call to call.
  TDXInputStates command = ReleasedCommand(held, pendingKeys_);
  if (command.none()) return;
  // The quit key ends the program on every screen, as it does in play.
  if (Only(command, kStateQuit)) {
    form_.Terminate();
    return;
  }
  TGPStructure* active = form_.Kernel->ActiveForm;
  // The command goes by reference: a handler that has used it resets the set, which tells the
  // handlers after it that nothing is left to do.
  if (active && active->OnDXKeyDown) active->OnDXKeyDown(active, command);
}

// ---- shared steps ----

void TMenuHandlers::PlaySound(TObject* sender, uint16_t sound) {
  // The sound is placed at the middle of the element, with Y passed before X. An element at X 100
  // that is 40 wide sounds from X 120.
  auto* element = dynamic_cast<TGPBaseInterface*>(sender);
  if (!element || !form_.Kernel) return;
  const TPoint p = element->AbsolutePosition();
  form_.Kernel->CommandLine.QueueSound(sound, element, 0, 0, 0,
                                       static_cast<int16_t>(p.Y + element->PatternHeight / 2),
                                       static_cast<int16_t>(p.X + element->PatternWidth / 2));
}

// Handlers that react to a click and then open a screen, a message or a document call this first,
// so that the mouse does not keep the press that led there.
void TMenuHandlers::ClearPointerPressed() {
  if (form_.Kernel && form_.Kernel->Mouse) form_.Kernel->Mouse->Pressed = false;
}

void TMenuHandlers::ShowScreenFromMain(const std::string& name) {
  if (!form_.Kernel) return;
  // The main menu goes away only after the other screen has reported that it is shown. If that
  // fails, the menu stays and the player is not left without a screen.
  if (form_.Kernel->ShowInterface(name, form_.Kernel->ActiveForm)) form_.Kernel->HideInterface("MainPanel");
}

void TMenuHandlers::StopEditingName(TGPStructure* screen) {
  auto* edit = Child<TGPEdit>(screen, "Ed_User_Name");
  if (!edit) return;
  edit->Editing = false;
  // The focus is dropped only if the name edit has it, so a control that took the focus in the
  // meantime keeps it.
  if (form_.Kernel && form_.Kernel->FocusedControl == edit) form_.Kernel->SetFocusedControl(nullptr);
}

// ---- main menu ----

void TMenuHandlers::On_Link_Enter_Button(TObject* sender) { PlaySound(sender, kSoundEnter); }
void TMenuHandlers::On_Link_Exit_Button(TObject* sender) { PlaySound(sender, kSoundExit); }

void TMenuHandlers::On_Link_MainPanel_Show(TObject* sender) {
  // Showing the main menu ends any running game. That is why the ways back from a screen opened
  // during play try ReturnToPlay before they show MainPanel.
  if (form_.Session) form_.Session->DestroyGames();
  // The two buttons are only switched off here, and nothing in this handler switches them on again
  // if the online part becomes ready later.
  if (!form_.Online.Ready()) {
    TGPStructure* screen = ScreenOf(sender);
    SetEnabled(screen, "TB_Updata", false);
    SetEnabled(screen, "BT_Hall_of_glory", false);
  }
}

void TMenuHandlers::On_Link_MainPanel_ShowLocalTopList(TObject*) {
  ClearPointerPressed();
  if (form_.Online.Ready()) form_.Online.ShowLocalTopList();
}

void TMenuHandlers::On_Link_Main_DXKey_Ok(TObject* sender, TDXInputStates& states) {
  if (Only(states, kStateConfirm)) On_Link_NewGame_Show(sender);
}

void TMenuHandlers::On_Link_Main_DXKey_Cancel(TObject* sender, TDXInputStates& states) {
  if (!Only(states, kStateBack)) return;
  // Marks the command as used before the question is asked. On_Link_DXKeyDown passes the same set
  // on to the remaining children and then tests it itself, so a back state left in it would be
  // acted on twice.
  states.reset();
  On_Link_Tezbrolin_Exit(sender);
}

void TMenuHandlers::On_Link_Tezbrolin_Exit(TObject*) {
  ClearPointerPressed();
  // An answer of 1 ends the program, and any other answer leaves the main menu as it was.
  if (form_.ShowWindowMessage(10, 10, {}, 1) == 1) form_.Terminate();
}

void TMenuHandlers::On_Link_OnClick_Halt(TObject*) { form_.Terminate(); }

// ---- new game ----

void TMenuHandlers::On_Link_NewGame_Show(TObject*) {
  // With this flag off SavingGame answers false, so the load screen loads instead of saving from
  // here on.
  if (form_.Session) form_.Session->MenuDuringPlay = false;
  TGPKernel* kernel = form_.Kernel.get();
  TGPStructure* screen = kernel ? kernel->FindInterface("NewGames") : nullptr;
  if (!screen) return;
  // The field is created on the first visit only and starts at 1. Later visits keep the value that
  // On_Link_Difficulty_CheckBox wrote.
  if (!GameFields().DifficultyField) {
    kernel->Data->AddField(nullptr, ftInteger, GameFields().DifficultyField);
    SetFieldValue(GameFields().DifficultyField, 1);
  }
  SetLabel(screen, "L_CurrentSubject", "");
  kernel->ShowInterface("NewGames", kernel->ActiveForm);
  kernel->HideInterface("MainPanel");
  // An empty file name makes On_Link_OnClick_StartNewGame do nothing, so a subject chosen on an
  // earlier visit cannot start a game before one is selected again.
  Choice.SubjectFile.clear();
  SelectedSubject = nullptr;
  if (Choice.Difficulty < 1) Choice.Difficulty = 1;
  // All three boxes are cleared before the chosen one is ticked, so exactly one of the boxes
  // present stays ticked for a difficulty of 1 to 3.
  for (int i = 1; i <= 3; ++i)
    if (auto* box = Child<TGPCheckBox>(screen, "CB_Difficulty_" + std::to_string(i))) box->Checked = false;
  if (auto* box = Child<TGPCheckBox>(screen, "CB_Difficulty_" + std::to_string(Choice.Difficulty)))
    box->Checked = true;
  // Stays off until On_Link_OnClick_Tema has accepted a subject, so with no readable subject the
  // game cannot be started by this button.
  SetEnabled(screen, "TB_Start_NewGame", false);
  // The name offered until the player types one is a word of the player's language.
  if (Choice.PlayerName == TNewGameChoice{}.PlayerName)
    Choice.PlayerName = LocalText(form_.Archive.get(), "Default_Player", form_.Language, Choice.PlayerName);
  if (auto* edit = Child<TGPEdit>(screen, "Ed_User_Name")) edit->Text = Choice.PlayerName;
  // From here on the edit holds a name the player has seen, which lets On_Link_NewGame_Hide take
  // it over.
  newGameShown_ = true;
  const auto text = [this](const char* key) {
    return form_.Archive ? form_.Archive->ReadString("Strings", std::string(key) + "_" + form_.Language) : "";
  };
  SetLabel(screen, "Lb_Subject", text("Subject"));
  SetLabel(screen, "Lb_Player", text("Player"));
  SetLabel(screen, "Lb_Difficulty", text("Difficulty"));
  SetLabel(screen, "TL_MsgSubject", text("TL_MsgSubject"));
  // Without the preview picture On_Link_OnClick_Tema would refuse each row, so listing the
  // subjects would serve no purpose.
  if (Child<TGPImage>(screen, "Im_PreViewSubject")) ListSubjects(screen);
}

// Lists the subjects of the resource folder in the subject grid, big ones first, at most ten
// rows, and selects the first. Their previews are kept in memory and registered as screen
// pictures when chosen, so nothing is written beside the program.
void TMenuHandlers::ListSubjects(TGPStructure* screen) {
  const std::string folder = platform::JoinPath(form_.ProgramFolder, "Resource");
  std::vector<fs::path> large, small;
  // The overloads that take an error code do not throw: a missing or unreadable folder simply
  // yields no files, and the method returns at the empty test below.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (!it->is_regular_file(ec)) continue;
    // The extension is lowered before the comparison, so files ending in ".IG" are found on file
    // systems that keep the case of names.
    if (platform::LowerAscii(path.extension().string()) != ".ig") continue;
    (it->file_size(ec) > kLargeSubjectBytes ? large : small).push_back(path);
  }
  // The folder's own order differs from one file system to the next; names make it stable.
  std::sort(large.begin(), large.end());
  std::sort(small.begin(), small.end());
  // The large files stay in front and each group keeps its own name order: large B with small A
  // and C gives B, A, C.
  large.insert(large.end(), small.begin(), small.end());
  if (large.empty()) return;
  auto* grid = Child<TGPCustomGrid>(screen, "CG_ListSubject");
  // Destroys the entries that SelectedSubject may point to. On_Link_NewGame_Show has already set
  // that pointer to null by the time it calls this method.
  SubjectList.clear();
  for (const fs::path& path : large) {
    // Only read, never held: two copies listing at the same moment must both see every subject.
    TGPResource archive(path.string(), fmOpenReadShared);
    // An archive that cannot be opened is passed over, so one bad file does not keep the others
    // out of the list.
    if (archive.Status != TGPResource::kStatusOpen) continue;
    const std::string stem = path.stem().string();
    // An archive without the value counts as type 0, which is not among the accepted types, so it
    // is skipped below.
    const int32_t type = archive.Locate("Default", "TypeIG") ? archive.ReadInteger("Default", "TypeIG") : 0;
    if (std::find(std::begin(kSubjectTypes), std::end(kSubjectTypes), type) == std::end(kSubjectTypes))
      continue;
    // The preview is stored under the file's own name without its extension, so a subject file
    // that has been renamed no longer matches and is left out.
    if (!archive.Locate("PreView_Level", stem) || !archive.Locate("Subjects", "Subject")) continue;
    auto entry = std::make_unique<TSubjectEntry>();
    std::unique_ptr<TBitmapImage> preview;
    // A preview that cannot be read does not exclude the subject. Its surface stays empty, and
    // On_Link_OnClick_Tema registers a picture only if the width is above zero.
    if (archive.ReadBitmap("PreView_Level", stem, preview) && preview)
      entry->Preview = SurfaceFromBitmap(*preview);
    try {
      // The answer is already known from the test above. The call is repeated for its effect on
      // the archive, because the preview has been read since and the level stream is built on the
      // archive next.
      archive.Locate("Subjects", "Subject");
      TStreamHeader header = MakeStreamHeader(kLevelStreamVersion);
      TLevelStream stream(path.filename().string(), archive, header);
      entry->LevelCount = stream.LevelCount();
      // The title's length byte is at offset 12 and its text begins at 13, with at most 20
      // characters taken.
      entry->Title = HeaderShortString(stream.Header, 12, 20);
    } catch (const std::exception&) {
      continue;  // a subject whose levels cannot be read is not offered
    }
    entry->TypeIG = std::to_string(type);
    entry->PreviewName = stem;
    entry->FileName = path.filename().string();
    // A subject without a title of its own gets the translated text for its file name, and failing
    // that the bare file name.
    if (entry->Title.empty())
      entry->Title = LocalText(form_.Archive.get(), "Subject_" + stem, form_.Language, stem);
    // The list's size before the push is the index this entry is about to get, so grid row and
    // list index agree. On_Link_OnClick_Tema relies on this when it uses the row as an index.
    if (grid && static_cast<int32_t>(SubjectList.size()) < kMaxListedSubjects)
      grid->SetCell(0, static_cast<int32_t>(SubjectList.size()), entry->Title);
    SubjectList.push_back(std::move(entry));
  }
  if (!grid) return;
  grid->RowCount = std::min<int32_t>(static_cast<int32_t>(SubjectList.size()), kMaxListedSubjects);
  if (grid->RowCount >= 1) {
    // On_Link_OnClick_Tema takes its row from the grid's current row, so the hover cell is set to
    // the first row to stand for a click there. It goes back to -1 afterwards, which leaves no
    // cell marked as under the pointer.
    grid->HoverRow = 0;
    grid->HoverCol = 0;
    On_Link_OnClick_Tema(grid);
    grid->HoverRow = grid->HoverCol = -1;
  }
}

void TMenuHandlers::On_Link_NewGame_Hide(TObject* sender) {
  TGPStructure* screen = ScreenOf(sender);
  // Only a name the player saw there counts: a screen hidden without being shown holds the
  // layout's placeholder.
  if (auto* edit = Child<TGPEdit>(screen, "Ed_User_Name"); edit && newGameShown_)
    Choice.PlayerName = edit->Text.substr(0, 20);
  // Cleared so that a second hide without a show in between does not read the edit again.
  newGameShown_ = false;
  if (auto* image = Child<TGPImage>(screen, "Im_PreViewSubject")) image->SetPaint("");
  // The entries go with the screen, previews included. Choice has its own file name and title, so
  // a game can still be started from it after this.
  SubjectList.clear();
  SelectedSubject = nullptr;
}

void TMenuHandlers::On_Link_OnClick_Tema(TObject* sender) {
  auto* grid = dynamic_cast<TGPCustomGrid*>(sender);
  if (!grid || grid->Name != "CG_ListSubject" || SubjectList.empty()) return;
  TGPStructure* screen = ScreenOf(grid);
  StopEditingName(screen);
  auto* image = Child<TGPImage>(screen, "Im_PreViewSubject");
  const int32_t row = grid->CurrentRow();
  // Rows without an entry are ignored, such as -1 when no cell is current, and the earlier choice
  // then stays in force.
  if (!image || row < 0 || row >= static_cast<int32_t>(SubjectList.size())) return;
  const TSubjectEntry& entry = *SubjectList[static_cast<size_t>(row)];
  // The picture must be registered under its name before SetPaint refers to that name. Choosing
  // the same subject again adds it under the same name.
  if (form_.Kernel && form_.Kernel->FormImages && entry.Preview.Width() > 0)
    form_.Kernel->FormImages->Add(entry.PreviewName, entry.Preview, entry.Preview.Width(),
                                  entry.Preview.Height(), false, 0);
  image->SetPaint(entry.PreviewName);
  SetLabel(screen, "L_CurrentSubject", entry.Title);
  if (auto* placeholder = Child<TGPImage>(screen, "Acr_Panel_PreView")) placeholder->SetPaint("");
  Choice.SubjectFile = entry.FileName;
  Choice.SubjectTitle = entry.Title;
  // Points into SubjectList and is valid until the list is cleared, which On_Link_NewGame_Hide
  // does before it resets this pointer.
  SelectedSubject = &entry;
  SetEnabled(screen, "TB_Start_NewGame", true);
  SetLabel(screen, "TL_MsgSubject", "");
}

// Makes the three check boxes behave as one group: the clicked box stays ticked and the others are
// cleared.
void TMenuHandlers::On_Link_Difficulty_CheckBox(TObject* sender) {
  auto* clicked = dynamic_cast<TGPCheckBox*>(sender);
  if (!clicked) return;
  TGPStructure* screen = ScreenOf(clicked);
  StopEditingName(screen);
  int32_t number = 0;
  for (int i = 1; i <= 3; ++i) {
    auto* box = Child<TGPCheckBox>(screen, "CB_Difficulty_" + std::to_string(i));
    if (!box) continue;
    if (box == clicked)
      number = i;
    else
      box->Checked = false;
  }
  // Set even if the click has just unticked the box, so clicking the current difficulty again
  // cannot leave the group empty.
  clicked->Checked = true;
  // A check box outside the group of three leaves the stored difficulty alone.
  if (number == 0) return;
  SetFieldValue(GameFields().DifficultyField, number);
  Choice.Difficulty = number;
}

void TMenuHandlers::On_Link_NewGame_DXKey_Ok(TObject* sender, TDXInputStates& states) {
  if (!Only(states, kStateConfirm)) return;
  states.reset();
  On_Link_OnClick_StartNewGame(sender);
}

void TMenuHandlers::On_Link_OnClick_StartNewGame(TObject* sender) {
  // The name typed so far counts even when the edit was not left with Enter.
  if (auto* edit = Child<TGPEdit>(ScreenOf(sender), "Ed_User_Name"))
    Choice.PlayerName = edit->Text.substr(0, 20);
  // The name has been stored by now, but without a chosen subject nothing starts and the screen
  // stays as it is.
  if (Choice.SubjectFile.empty() || !Services.StartNewGame) return;
  ClearPointerPressed();
  Services.StartNewGame();
}

// ---- moving between screens ----

void TMenuHandlers::On_Link_CallBackMain(TObject* sender) {
  if (!form_.Kernel) return;
  TGPBaseInterface* screen = ScreenOf(sender);
  // Back on a screen opened from play goes back to the game, never to a menu that would end it.
  if (screen && ReturnToPlay(*screen)) return;
  form_.Kernel->ShowInterface("MainPanel", form_.Kernel->ActiveForm);
  if (screen) form_.Kernel->HideInterface(screen->Name);
}

void TMenuHandlers::On_Link_OnClick_Concel(TObject* sender) {
  TGPBaseInterface* screen = ScreenOf(sender);
  if (!screen || !form_.Kernel) return;
  TGPBaseInterface* owner = screen->Owner;
  // A screen that was opened from another one goes back to that owner even during play. Only a
  // screen without an owner returns straight to the game.
  if (!owner && ReturnToPlay(*screen)) return;
  form_.Kernel->HideInterface(screen->Name);
  if (owner) form_.Kernel->ShowInterface(owner->Name, nullptr);
}

// Answers true if a game was waiting under the screen and the session has taken over the return.
// On false the caller has to hide or show screens itself.
bool TMenuHandlers::ReturnToPlay(const TGPBaseInterface& screen) {
  if (!form_.Session || !form_.Session->PlayUnderScreen()) return false;
  form_.Session->ReturnToPlay(screen.Name);
  return true;
}

void TMenuHandlers::On_Link_DXKeyDown(TObject* sender, TDXInputStates& states) {
  if (!form_.Kernel) return;
  // Commands are handled in the two menu conditions alone, so keys used while the kernel is in
  // another condition do not move between screens.
  const TConditionKernel condition = form_.Kernel->Condition;
  if (condition != ck_Interface && condition != ck_MainInterface) return;
  auto* screen = dynamic_cast<TGPForm*>(sender);
  if (!screen) return;
  // Children first: a screen's buttons answer Enter and Escape before the screen does.
  const std::vector<TGPStructure*> children = screen->Interfaces;
  for (TGPStructure* child : children)
    if (child->OnDXKeyDown) child->OnDXKeyDown(child, states);
  // A child that used the command has reset the set, so this test then fails and the screen does
  // not close as well.
  if (!Only(states, kStateBack)) return;
  if (screen->Owner) {
    // The name is copied before the screen is hidden, so the next call does not depend on the
    // Owner link still being set.
    const std::string owner = screen->Owner->Name;
    form_.Kernel->HideInterface(screen->Name);
    form_.Kernel->ShowInterface(owner, nullptr);
    states.reset();
  } else if (!ReturnToPlay(*screen) && screen->Name != "MainPanel") {
    form_.Kernel->HideInterface(screen->Name);
  }
}

void TMenuHandlers::On_Link_Message_DXKey_Ok(TObject* sender, TDXInputStates& states) {
  if (!Only(states, kStateConfirm)) return;
  states.reset();
  auto* ok = Child<TGPButton>(ScreenOf(sender), "Ok_Message");
  // Enter runs the button's own click handler, so key and mouse do the same thing. The handler
  // receives the sender that got the key, not the button.
  if (ok && ok->OnGPMouseDown) ok->OnGPMouseDown(sender);
}

void TMenuHandlers::On_Link_OnClick_Option(TObject*) { ShowScreenFromMain("OptionPanel"); }
void TMenuHandlers::On_Link_Help(TObject*) { ShowScreenFromMain("Help"); }
void TMenuHandlers::On_Link_Credits_Create(TObject*) { ShowScreenFromMain("Credits"); }

void TMenuHandlers::On_Link_OnClick_LoadSave(TObject*) {
  ClearPointerPressed();
  ShowScreenFromMain("Load_Games");
}

void TMenuHandlers::On_Link_LoadSave_Show(TObject*) {}
void TMenuHandlers::On_Link_Save_Games(TObject*) {}

// ---- the load screen, which saves the running game when it is opened during play ----

bool TMenuHandlers::SavingGame() const {
  // The same screen serves for loading and saving, and this decides which. It saves only with a
  // player in the kernel, a game that is not over and a menu opened during play; otherwise a click
  // on a slot loads.
  return form_.Session && form_.Kernel && form_.Kernel->Player != nullptr && !form_.Session->GameOver &&
         form_.Session->MenuDuringPlay;
}

// Runs when the screen opens and again after a successful save, then with the clicked picture as
// sender, to bring the slots up to date.
void TMenuHandlers::On_Link_Load_Show(TObject* sender) {
  TGPStructure* screen = ScreenOf(sender);
  if (!screen || !form_.Kernel || !form_.Kernel->FormImages || !form_.Archive) return;
  const std::string suffix = "_" + form_.Language;
  // Both titles go into the one label "Lb_Load_Title", so the screen reads as a save or a load
  // screen without a second layout.
  const std::string title = SavingGame() ? "Lb_Save_Title" : "Lb_Load_Title";
  if (form_.Archive->Locate("Strings", title + suffix))
    SetLabel(screen, "Lb_Load_Title", form_.Archive->ReadString("Strings", title + suffix));
  const std::string resources = platform::JoinPath(form_.ProgramFolder, "Resource");
  for (const TSaveSlot& slot : ReadSaveSlots(SavesArchivePath(resources))) {
    const std::string n = std::to_string(slot.Number);
    auto* picture = Child<TGPImage>(screen, "Im_Load_" + n);
    if (!picture) continue;
    const std::string preview = "Save_Preview_" + n;
    // The preview names are reused on each showing, so the old picture is removed before a new one
    // is added. This also happens for a slot now empty, which then shows the default picture.
    if (form_.Kernel->FormImages->Find(preview)) form_.Kernel->FormImages->Remove(preview);
    if (!slot.Used) {
      picture->SetPaint("Save_Default");
      for (const char* label : {"Lb_Load_", "Lb_Load_Count_", "Lb_Load_Level_"})
        SetLabel(screen, label + n, "");
      continue;
    }
    form_.Kernel->FormImages->Add(preview, SurfaceFromBitmap(slot.Preview), kPreviewWidth, kPreviewHeight,
                                  false, 0);
    picture->SetPaint(preview);
    SetLabel(screen, "Lb_Load_" + n, slot.Record.PlayerName);
    SetLabel(screen, "Lb_Load_Count_" + n,
             Format(form_.Archive->ReadString("Strings", "Count" + suffix), {int64_t{slot.Record.Score}}));
    SetLabel(
        screen, "Lb_Load_Level_" + n,
        Format(form_.Archive->ReadString("Strings", "Level" + suffix), {int64_t{slot.Record.LevelNumber}}));
  }
}

void TMenuHandlers::On_Link_Load_Games(TObject* sender) {
  auto* picture = dynamic_cast<TGPImage*>(sender);
  // The slot number is taken from the picture's name. Zero stands for no slot and ends the
  // handler.
  const int32_t slot = picture ? SlotOfName(picture->Name) : 0;
  if (slot == 0 || !form_.Session || !form_.Kernel) return;
  ClearPointerPressed();
  if (SavingGame()) {
    // Cleared so that the message below reports an error raised by this save, not one left over
    // from an earlier call.
    errno = 0;
    if (SaveGame(*form_.Session, slot))
      On_Link_Load_Show(sender);
    else  // the save screen stays, and says why in a line
      form_.ShowWindowMessage(kMessageNotSaved, 11, {platform::WriteFailureText(errno)}, 0);
    return;
  }
  // The screen is hidden only once the saved game has begun, so after a failure the player can
  // pick another slot.
  if (form_.BeginGame(TGameStart::Saved(slot))) form_.Kernel->HideInterface("Load_Games");
}

void TMenuHandlers::On_Link_Enter_ImageLoad(TObject* sender) {
  auto* picture = dynamic_cast<TGPImage*>(sender);
  if (!picture) return;
  On_Link_Enter_Button(sender);
  const int32_t slot = SlotOfName(picture->Name);
  const std::string resources = platform::JoinPath(form_.ProgramFolder, "Resource");
  // The archive is read again each time the pointer enters, so the cursor follows the slot's
  // present state. A picture whose name gives no slot gets 8 without any read, because the zero
  // test comes first.
  picture->Cursor = slot != 0 && ReadSaveSlot(SavesArchivePath(resources), slot).Used ? 9 : 8;
}
void TMenuHandlers::On_Link_Option_Option_Show(TObject*) {}

// ---- help and credits ----

void TMenuHandlers::FillKeyGrid(TGPStructure* screen, const char* gridName) {
  auto* grid = Child<TGPCustomGrid>(screen, gridName);
  if (!grid || !Services.Keys) return;
  // Row number and input state are the same for the first six states, and only the first key of
  // each is shown. On_Link_OptionPanel_Hide reads the grid back by the same rule, so the two must
  // stay in step.
  for (int32_t row = 0; row < 6; ++row)
    grid->SetCell(
        0, row,
        ShownKeyName(form_.Archive.get(), form_.Language, (*Services.Keys)[static_cast<size_t>(row)][0]));
}

void TMenuHandlers::On_Link_ShowHelp(TObject* sender) {
  TGPStructure* screen = ScreenOf(sender);
  // Both help grids are for reading only, so they are closed to the mouse.
  if (auto* grid = Child<TGPCustomGrid>(screen, "CG_KeyHelp")) grid->AcceptsMouse = false;
  FillKeyGrid(screen, "CG_KeyHelp");
  auto* grid = Child<TGPCustomGrid>(screen, "CG_ExpanKeyHelp");
  if (!grid) return;
  grid->AcceptsMouse = false;
  const std::string key = "Title_Key_" + form_.Language;
  const bool haveTitles = form_.Archive && form_.Archive->Locate("Strings", key);
  const std::vector<std::string> titles =
      haveTitles ? platform::SplitLines(form_.Archive->ReadString("Strings", key))
                 : std::vector<std::string>{};
  // Row 0 is left alone, and row r takes entry r - 1 of the titles and of kHelpStates: row 1 shows
  // state 15 and row 10 state 14. If the string has eight lines, rows 9 and 10 get empty titles.
  for (int32_t row = 1; row <= 10; ++row) {
    const size_t i = static_cast<size_t>(row - 1);
    grid->SetCell(0, row, !haveTitles ? "Test" : i < titles.size() ? titles[i] : "");
    if (Services.Keys)
      grid->SetCell(1, row,
                    ShownKeyName(form_.Archive.get(), form_.Language, (*Services.Keys)[kHelpStates[i]][0]));
  }
}

void TMenuHandlers::On_Link_HelpHTML(TObject*) {
  ClearPointerPressed();
  // The page in the program's folder is tried first. If it does not open, a message says so and
  // the text file in the player's language is tried, with a second message if that fails too.
  if (platform::OpenDocument(platform::JoinPath(form_.ProgramFolder, "Index.htm"))) return;
  form_.ShowSystemMessage(2, 4, "<Index.htm> " + std::string(std::strerror(ENOENT)));
  const std::string text = platform::JoinPath(platform::JoinPath(form_.ProgramFolder, "Help"),
                                              "tezbrolin_" + form_.Language + ".TXT");
  if (!platform::OpenDocument(text))
    form_.ShowSystemMessage(2, 4,
                            "<tezbrolin_" + form_.Language + ".TXT> " + std::string(std::strerror(ENOENT)));
}

void TMenuHandlers::On_Link_Credits_Show(TObject* sender) {
  auto* grid = Child<TGPCustomGrid>(ScreenOf(sender), "TGrid_Credits");
  if (!grid) return;
  grid->AcceptsMouse = false;
  // Eight rows match the eight entries of kCredits. Translation keys count from 1, so row 0 asks
  // for "Credit_1" and falls back to the role in the table.
  for (int32_t row = 0; row < 8; ++row) {
    grid->SetCell(0, row,
                  LocalText(form_.Archive.get(), "Credit_" + std::to_string(row + 1), form_.Language,
                            kCredits[row].Role));
    grid->SetCell(1, row, kCredits[row].Name);
  }
}

void TMenuHandlers::On_Link_About_Show(TObject*) {
  ClearPointerPressed();
  form_.ShowWindowMessage(15, 8, {}, 0);
}

// ---- options ----

void TMenuHandlers::On_Link_OptionPanel_Show(TObject* sender) {
  auto* screen = dynamic_cast<TGPForm*>(sender);
  if (!screen) return;
  if (auto* grid = Child<TGPCustomGrid>(screen, "CG_KeyAssigns")) {
    // Drops any cell edit left from an earlier visit. With no editor set, On_Link_KeyDown_SetKey
    // lets keys pass untouched until a cell is being edited.
    grid->EditCol = grid->EditRow = grid->HoverCol = grid->HoverRow = -1;
    grid->Editor = nullptr;
    if (auto* editor = Child<TGPEdit>(screen, grid->NameEdit)) {
      editor->Visible = false;
      editor->Enabled = false;
    }
  }
  // Zero means that no key has been typed for that row on this visit.
  typedKeys_.fill(0);
  FillKeyGrid(screen, "CG_KeyAssigns");

  if (auto* mouse = Child<TGPCheckBox>(screen, "CB_cMouse")) {
    mouse->Enabled = true;
    mouse->Checked = form_.MouseCapture;
  }
  if (auto* joystick = Child<TGPCheckBox>(screen, "CB_cJoystick")) {
    joystick->Enabled = !Services.JoystickFailed && Services.Joystick;
    // Reads through the pointer only when the box is enabled, which already implies that the
    // pointer is set.
    if (joystick->Enabled) joystick->Checked = *Services.Joystick;
  }

  if (!form_.Kernel) return;
  TGPKernel& kernel = *form_.Kernel;
  auto* wav = Child<TGPCheckBox>(screen, "CB_cWav");
  auto* wavBar = Child<TGPTrackBar>(screen, "TB_WavValue");
  const bool device = SoundDeviceReady(kernel);
  if (wav) {
    wav->Enabled = device;
    wav->Checked = SoundEffectsOn(kernel);
  }
  if (!device) {
    if (wavBar) wavBar->Enabled = false;
  } else if (wavBar && wavBar->Max > wavBar->Min) {
    wavBar->Enabled = wav && wav->Checked;
    wavBar->Value = BarOfSoundVolume(wavBar->Min, wavBar->Max, SoundVolume(kernel));
  }

  auto* midi = Child<TGPCheckBox>(screen, "CB_cMIDI");
  auto* midiBar = Child<TGPTrackBar>(screen, "TB_MIDIValue");
  if (MusicAvailable(kernel)) {
    if (midi) midi->Checked = MusicOn(kernel);
    if (midiBar && midiBar->Max > midiBar->Min) {
      midiBar->Enabled = midi && midi->Checked;
      midiBar->Value = BarOfMusicVolume(midiBar->Min, midiBar->Max, MusicVolume(kernel));
    }
  } else {
    if (midi) midi->Enabled = false;
    if (midiBar) midiBar->Enabled = false;
  }
}

void TMenuHandlers::On_Link_OptionPanel_Hide(TObject*) {
  // The screen is looked up by name instead of through the sender, so the handler works alike for
  // a hide event, a button or a key.
  TGPStructure* screen = form_.Kernel ? form_.Kernel->FindInterface("OptionPanel") : nullptr;
  auto* grid = Child<TGPCustomGrid>(screen, "CG_KeyAssigns");
  if (!grid) return;
  // An edit still open is accepted into its cell first, because the loop below reads the new keys
  // from the cells.
  grid->EndEdit(true);
  grid->EditCol = grid->EditRow = -1;
  if (auto* editor = Child<TGPEdit>(screen, grid->NameEdit)) {
    editor->Visible = false;
    editor->Enabled = false;
  }
  if (!Services.Keys) return;
  for (int32_t row = 0; row < 6; ++row) {
    uint16_t& first = (*Services.Keys)[static_cast<size_t>(row)][0];
    const std::string name = grid->GetCell(0, row);
    // A key typed on this screen is kept by its code: most key names (F keys, Delete, the keypad)
    // have no way back from the name to the code.
    const auto shown = [this](int32_t code) {
      return ShownKeyName(form_.Archive.get(), form_.Language, code);
    };
    // A typed code wins as long as the cell still shows its name. Otherwise the code found from
    // the name is used, but only if the cell differs from the present key and the name is known;
    // in the remaining cases the binding stays.
    const int16_t code = ShownKeyCode(form_.Archive.get(), form_.Language, name);
    if (typedKeys_[static_cast<size_t>(row)] != 0 && shown(typedKeys_[static_cast<size_t>(row)]) == name)
      first = typedKeys_[static_cast<size_t>(row)];
    else if (name != shown(first) && code > 0)
      first = static_cast<uint16_t>(code);
  }
}

void TMenuHandlers::On_Link_OptionPanel_Ok(TObject* sender) {
  // Called directly so that the keys are stored before the screen closes. Should hiding the screen
  // run it again, the second pass reads the same cells and typed codes and stores the same keys.
  On_Link_OptionPanel_Hide(sender);
  On_Link_OnClick_Concel(sender);
}

void TMenuHandlers::On_Link_Option_DXKey_Ok(TObject* sender, TDXInputStates& states) {
  if (!Only(states, kStateConfirm)) return;
  states.reset();
  On_Link_OptionPanel_Ok(sender);
}

void TMenuHandlers::On_Link_OptionPanel_Reset(TObject* sender) {
  if (!Services.Keys || !Services.DefaultKeys) return;
  *Services.Keys = Services.DefaultKeys();
  // The defaults are already in force at this point, without waiting for the hide. Typed codes are
  // dropped so that the hide handler does not put one back over a default that shows the same
  // name.
  typedKeys_.fill(0);
  FillKeyGrid(ScreenOf(sender), "CG_KeyAssigns");
}

// The button is off while a cell is being edited and comes back with On_Link_OptionGrid_Exit, or
// when On_Link_KeyDown_SetKey ends the edit.
void TMenuHandlers::On_Link_OptionGrid_Click(TObject* sender) {
  SetEnabled(ScreenOf(sender), "TB_Start_Option", false);
}
void TMenuHandlers::On_Link_OptionGrid_Exit(TObject* sender) {
  SetEnabled(ScreenOf(sender), "TB_Start_Option", true);
}

void TMenuHandlers::On_Link_KeyDown_SetKey(TObject* sender, uint16_t& key, uint8_t) {
  // The key reaches the grid that has the focus; the sender is whoever read the key.
  auto* grid = dynamic_cast<TGPCustomGrid*>(sender);
  if (!grid && form_.Kernel) grid = dynamic_cast<TGPCustomGrid*>(form_.Kernel->FocusedControl);
  // Without an active editor the key is left unconsumed, so whoever sent it can still use it.
  if (!grid || !grid->Editor || !grid->Editor->Enabled) return;
  TGPStructure* screen = ScreenOf(grid);
  TGPEdit& editor = *grid->Editor;
  constexpr uint16_t kBackspace = 8, kEnter = 13, kEscape = 27;
  if (key == kBackspace) {
    SetEnabled(screen, "TB_Start_Option", false);
    if (!editor.Text.empty()) editor.Text.pop_back();
  } else if (key == kEnter) {
    grid->EndEdit(true);
    SetEnabled(screen, "TB_Start_Option", true);
  } else if (key == kEscape) {
    grid->EndEdit(false);
    SetEnabled(screen, "TB_Start_Option", true);
    // Escape is also the default back key. Forgetting it here keeps its release from closing the
    // option screen after it has cancelled the edit.
    if (Services.ClearPendingKeys) Services.ClearPendingKeys();
  } else if (KeyCanBeAssigned(key)) {
    SetEnabled(screen, "TB_Start_Option", false);
    // Keys are compared by the name shown, so a key that reads the same as another row's is
    // refused even if its code differs. The editor then stays open and waits for another key.
    const std::string name = ShownKeyName(form_.Archive.get(), form_.Language, key);
    bool taken = false;
    for (int32_t row = 0; row <= 6; ++row)
      if (row != grid->EditRow && grid->GetCell(0, row) == name) taken = true;
    if (!taken) {
      // The code is stored before EndEdit closes the edit, while EditRow still tells which row it
      // belongs to.
      if (grid->EditRow >= 0 && grid->EditRow < static_cast<int32_t>(typedKeys_.size()))
        typedKeys_[static_cast<size_t>(grid->EditRow)] = key;
      editor.Text = name;
      grid->EndEdit(true);
      SetEnabled(screen, "TB_Start_Option", true);
    }
  }
  // Reached for refused keys too, so while a cell is being edited no key passes on to anything
  // else.
  key = kKeyConsumed;
}

void TMenuHandlers::On_Link_cWav_cMIDI_Button(TObject* sender) {
  auto* box = dynamic_cast<TGPCheckBox*>(sender);
  if (!box) return;
  TGPStructure* screen = ScreenOf(box);
  if (box->Name == "CB_cWav") {
    if (form_.Kernel) SetSoundEffects(*form_.Kernel, !SoundEffectsOn(*form_.Kernel));
    SetEnabled(screen, "TB_WavValue", box->Checked);
  } else if (box->Name == "CB_cMIDI") {
    if (form_.Kernel) SetMusicOn(*form_.Kernel, box->Checked);
    SetEnabled(screen, "TB_MIDIValue", form_.Kernel && MusicAvailable(*form_.Kernel) && box->Checked);
  } else if (box->Name == "CB_cMouse") {
    // Mouse capture and joystick exclude each other: a click on either box switches the other one
    // off. Both may be off at once, since unticking one does not tick the other.
    form_.MouseCapture = box->Checked;
    if (box->Checked)
      form_.ClipCursorToForm();
    else
      form_.ReleaseCursor();
    if (!Services.JoystickFailed && Services.Joystick) *Services.Joystick = false;
    if (auto* joystick = Child<TGPCheckBox>(screen, "CB_cJoystick")) joystick->Checked = false;
  } else if (box->Name == "CB_cJoystick") {
    if (auto* mouse = Child<TGPCheckBox>(screen, "CB_cMouse")) mouse->Checked = false;
    form_.MouseCapture = false;
    form_.ReleaseCursor();
    if (!Services.JoystickFailed && Services.Joystick) *Services.Joystick = box->Checked;
  }
  PlaySound(sender, kSoundExit);
}

void TMenuHandlers::On_Link_OptionPanel_Wav_Value(TObject* sender) {
  auto* bar = dynamic_cast<TGPTrackBar*>(sender);
  // Besides a missing device, a bar whose range is empty is turned away, since SoundVolumeOfBar
  // divides by Max - Min. The new volume applies at once, not on leaving the screen.
  if (!bar || !form_.Kernel || !SoundDeviceReady(*form_.Kernel) || bar->Max <= bar->Min) return;
  SetSoundVolume(*form_.Kernel, SoundVolumeOfBar(bar->Min, bar->Max, bar->Value));
}

void TMenuHandlers::On_Link_OptionPanel_MIDI_Value(TObject* sender) {
  auto* bar = dynamic_cast<TGPTrackBar*>(sender);
  if (!bar || !form_.Kernel) return;
  // Music may be unavailable although the bar could still be moved. The bar is then switched off
  // and no volume is set.
  if (!MusicAvailable(*form_.Kernel)) {
    bar->Enabled = false;
    return;
  }
  if (bar->Max <= bar->Min) return;
  SetMusicVolume(*form_.Kernel, MusicVolumeOfBar(bar->Min, bar->Max, bar->Value));
}
