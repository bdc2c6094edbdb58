#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anim/image_registry.h"
#include "engine/nation.h"
#include "engine/structure.h"
#include "platform/frame_timer.h"
#include "script/execute_line.h"
#include "script/record_pools.h"

namespace platform {
class Display;
class Input;
class Mixer;
}  // namespace platform

class TGPData;
class TLevelStream;
class TGPMap;
class TGPMouse;
class TGPObject;
class TGPResource;
class TGP_CMD0;
class TDXRegisterSound;
class TGPMidi;
class TGPWorld;
struct TSoundState;

// What the engine is doing; decides what a tick moves and draws.
enum TConditionKernel : uint8_t {
  ck_Play = 0,     // the world moves
  ck_EndLife = 1,  // a life was lost: count EndLifeDelay down, then ask for a new life
  ck_Designer = 2,
  ck_Interface = 3,      // a screen over the game: forms move, typed keys go to the focused control
  ck_MainInterface = 4,  // a full screen: only the forms are drawn
  ck_EndGames = 5,
};

// Velocity components a velocity check is asked about.
enum TVelocityAxis : uint8_t { vaX = 0, vaY = 1, vaSpeed = 4 };

using TConditionKernelEvent = TEvent<TObject*, TConditionKernel>;
// (Value, Sender, Axis): the handler may shrink the value a moving object is about to take.
using TCheckVelocityEvent = TEvent<double&, TObject*, TVelocityAxis>;

// Options bits of the kernel.
enum TKernelOption : uint8_t {
  koObjectsTakePointer = 1,  // a pointer over a moving object makes it the hovered element
  koTrackPointer = 2,        // interface elements track the pointer
};

// The key code handlers set to mark a key as consumed.
constexpr uint16_t kKeyConsumed = 266;

// The engine's single root: it owns the nations with their objects, the map, the pointer, the
// command queue, the collision requests of a tick and the data fields, and every frame of the
// game is one of its timer ticks.
class TGPKernel : public TGPStructure {
  // Made before and ended after every member below, so all of them may use its pools and values.
  std::unique_ptr<TGPWorld> world_;

 public:
  static constexpr TClass Class{"TGPKernel", &TGPStructure::Class};

  // Any of the three may be null: the kernel then neither draws, plays nor reads input.
  TGPKernel(platform::Display* display, platform::Mixer* sound, platform::Input* input);
  ~TGPKernel() override;

  const TClass& ClassType() const override { return Class; }
  void Draw() override;
  // Answers with the structure's KernelNotify.
  void BindKernel(TGPStructure* structure, int32_t value) override;

  // Numbers the nations by the classes of their objects, sorts them and starts the clock.
  void Start();
  // One frame: input, world, forms, end-of-life count, drawing, queued commands.
  void Tick();
  void PollInput();
  void MoveWorld();
  void MoveForms();
  // Resolves the collision requests the objects made while the nations moved.
  void ProcessAskMoves();
  // Runs the queued commands; what they queue waits for the next tick.
  void ExecuteCommands();

  void SetCondition(TConditionKernel value);
  // The nation of that number, created (and OnGPSortNation raised) when there is none yet.
  TGPNation* GetNation(int32_t number);
  // A phantom (kind 1), moving object (2) or weapon (3) from its pool; nullptr for other kinds.
  TGPStructure* AcquireObject(uint8_t kind, TGPStructure* owner, bool checkLimit, int32_t idClass);
  // Hands the structure to the pool of its kind (1 to 3), then raises OnPUSH whatever the kind.
  void ReleaseObject(uint8_t kind, TGPStructure* structure);

  void NewLife(TObject* sender) { OnGPNewLife(sender); }
  void EndLife() { OnGPEndLife(this); }
  void NextLevel(TObject* sender) { OnGPNextLevel(sender); }
  void LastLevel(TObject* sender);
  // Stops the game: every nation gives its objects back, without OnPUSH for each.
  void EndGames();
  // Empties everything a game put into the kernel.
  void DestroyWorld();

  // Takes the level stream of the game being played; nullptr keeps the current one.
  void SetLevelStream(std::unique_ptr<TLevelStream> stream);

  // Font entries "name:file" gathered from levels and layouts; installed ones read "name:-file".
  void MergeFontList(const std::vector<std::string>& list);
  void InstallFonts();
  void RemoveFonts();

  // The map hands itself to the kernel when it is made; the kernel owns it from then on.
  void SetMap(TGPMap* map);
  int32_t SurfaceWidth() const;
  int32_t SurfaceHeight() const;
  // Takes the system pointer position relative to the window.
  void ReadMouse();
  void SetMouseX(int32_t value);
  void SetMouseY(int32_t value);
  // Moves the system pointer to the centre of the object.
  void CenterPointerOn(TGPObject* object);
  void SetCursorShape(int32_t shape);

  // Called by interface elements that find the pointer over themselves.
  void PointerOver(TGPStructure* element);
  void SetHovered(TGPStructure* element);
  // The pointer's button went up; a press no frame has seen yet is kept for one drawn frame.
  void PointerReleased();
  // Accepts nullptr, or a control other than the focused one.
  void SetFocusedControl(TGPStructure* control);
  // Key dispatch for the screens; the main form calls it with the virtual key code.
  void KeyDown(TObject* sender, uint16_t& key, uint8_t shift);

  // Queue the show, show-over or hide of a top-level element by name; return the element found
  // (nullptr when there is none: the command is queued anyway and does nothing).
  TGPStructure* ShowInterface(const std::string& name, TGPStructure* caller);
  TGPStructure* InterfaceCommand(const std::string& name, int32_t value);
  TGPStructure* HideInterface(const std::string& name);

  // Music (kernel_audio.cpp): StartMusic makes the player; PollMusic lets it start queued pieces
  // once the window has shown its first frame (a piece loads the synthesiser's soundfont, which
  // takes longer than drawing the first screen); PlayMusic queues a file of the music folder and
  // returns the player's answer (false without a MIDI output, a player or a name); the setters
  // pass the player's Loop and AutoPlay.
  void StartMusic();
  void PollMusic();
  bool PlayMusic(const std::string& file, bool loop, int32_t startPosition);
  void SetMusicLoop(uint8_t value);
  void SetMusicAutoPlay(uint8_t value);

  // Asks for the next frame to be drawn even when nothing on a still screen says it changed
  // (the program changed what a screen shows, or the window needs its picture again).
  void Invalidate() { redraw_ = true; }
  // Whether the coming frame must be drawn: always while a world is shown; on a still screen
  // only when the pointer, the input, a command or an element asks for it.
  bool FrameNeeded() const;
  // A game's world is on the screen (it moves, or a screen over it shows its gauges).
  bool WorldShown() const;
  // After a tick that left a still screen over no game: lets the frame loop sleep until an
  // event, the end of the playing piece or at most kStillRestMs, whichever comes first.
  void RestWhenStill();
  static constexpr uint32_t kStillRestMs = 250;

  void SetTimerActivate(platform::FrameTimer::Handler handler);
  void SetTimerDeactivate(platform::FrameTimer::Handler handler);

  platform::Display* Display = nullptr;
  platform::Input* Input = nullptr;
  platform::Mixer* Sound = nullptr;
  std::unique_ptr<TSoundState> SoundState;
  std::unique_ptr<TGPMidi> Music;
  std::unique_ptr<TDXRegisterSound> SoundRegistry;
  std::optional<std::vector<std::string>> FontList;
  // Where the font files are, and how the platform makes a font file known to text drawing
  // (true on success); set by the main form.
  std::string FontsFolder;
  std::function<bool(const std::string& path)> AddFontResource;
  std::function<bool(const std::string& path)> RemoveFontResource;
  // Pictures of the gauges, the effects and the screens.
  std::unique_ptr<TDXRegisterPanel> PanelImages;
  std::unique_ptr<TDXRegisterEffects> EffectImages;
  std::unique_ptr<TDXRegisterForms> FormImages;
  TGPResource* Resource = nullptr;
  std::unique_ptr<TGPResource> LevelResource;
  std::unique_ptr<TGPMap> Map;
  TGPObject* Player = nullptr;
  TListOrder Orders;
  TListInLineCom InLineCommands;
  TListAskMove AskMoves;
  TExecuteLine CommandLine;
  std::unique_ptr<TGP_CMD0> Executor;
  std::unique_ptr<TGPMouse> Mouse;
  int32_t MouseX = 0;
  int32_t MouseY = 0;
  int32_t OldMouseX = 0;
  int32_t OldMouseY = 0;
  int32_t MouseDX = 0;
  int32_t MouseDY = 0;
  int32_t WorldX = 0;
  int32_t WorldY = 0;
  TListNation Nations;
  TGPNation* DefaultNation = nullptr;  // number 0, made with the kernel; the nation list owns it
  std::unique_ptr<TListStructure> GameInterfaces;
  platform::FrameTimer Timer;
  bool RunInBackground = false;
  uint8_t FrameCount = 0;
  uint8_t FrameSkip = 1;
  std::unique_ptr<TGPData> Data;
  TConditionKernel Condition = ck_Play;
  int32_t EndLifeDelay = 0;
  std::unique_ptr<TLevelStream> LevelStream;
  int32_t WindowLeft = 0;
  int32_t WindowTop = 0;
  TGPStructure* FocusedControl = nullptr;
  TGPStructure* ActiveForm = nullptr;

  TNotifyEvent OnPUSH;
  TNotifyEvent OnGPNextLevel;
  TNotifyEvent OnGPLastLevel;
  TNotifyEvent OnGPNewLife;
  TNotifyEvent OnGPEndLife;
  TNotifyEvent OnGPEndLevel;
  TNotifyEvent OnGPSortNation;
  TKeyEvent OnGPKeyDown;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnDraw;
  TCheckVelocityEvent OnCheckVelocity;
  TConditionKernelEvent OnConditionEvent;

  bool Suspended = false;
  uint8_t Options = koTrackPointer;
  // The field's objects cast drop shadows on what lies under them.
  bool DropShadows = true;
  uint32_t BackColor = 0;  // a COLORREF

 private:
  bool Running() const { return RunInBackground || Timer.Active(); }
  void DrawShadows();
  void DrawNations();
  void DrawForms();

  // The objects handed to a mover with a collision notice; reused every tick.
  TListStructure scratch_;
  // What the last drawn frame showed of the pointer, and whether something asked for a frame.
  bool redraw_ = true;
  bool framePresented_ = false;  // the window has shown a frame: the music may start
  bool clearSurface_ = true;     // the condition changed since the surface was last cleared
  int32_t drawnMouseX_ = -1;
  int32_t drawnMouseY_ = -1;
  bool drawnPressed_ = false;
  const TGPStructure* drawnHovered_ = nullptr;
};

// The rules of the collision pass that belong to the objects' orders: whether the other object
// of a request answers in kind (then both react to each other), and the hit a ball deals at once
// to the further objects it touched in the same tick. The order module installs them.
struct TCollisionRules {
  bool (*Mutual)(const TGPObject& other) = nullptr;
  void (*Hit)(TGPObject& target, TGPObject& hitter) = nullptr;
};
TCollisionRules& CollisionRules();

// The kernel of the current world, or nullptr: set by its constructor, cleared by its destructor.
TGPKernel* CurrentKernel();

// The archives a kernel reads its data from: the subject archive of the game (nullptr for a
// level loaded from a plain level file, whose data lies in the resource folder) and the main
// archive; nullptr for no kernel.
inline TGPResource* SubjectArchive(const TGPKernel* kernel) {
  return kernel != nullptr ? kernel->LevelResource.get() : nullptr;
}
inline TGPResource* MainArchive(const TGPKernel* kernel) {
  return kernel != nullptr ? kernel->Resource : nullptr;
}

// The pointer position of the last SetMouseX/SetMouseY, for code without a kernel at hand.
struct TPointerPosition {
  int32_t X = 0;
  int32_t Y = 0;
};
TPointerPosition& PointerPosition();
