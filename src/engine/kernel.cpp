#include "engine/kernel.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

#include "anim/class_tables.h"
#include "audio/midi_player.h"
#include "audio/sound_registry.h"
#include "data/resource_archive.h"
#include "engine/data_fields.h"
#include "engine/executor.h"
#include "engine/map.h"
#include "engine/map_element.h"
#include "engine/mouse.h"
#include "engine/object.h"
#include "engine/structure_pool.h"
#include "engine/world.h"
#include "levels/level_stream.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/sys/trace.h"

namespace {

void ReportDrawFailure(std::string_view what) {
  const std::string line = "a frame failed to draw: " + std::string(what);
  platform::TraceOnce(line, line);
}

bool IsInterfaceCondition(TConditionKernel c) { return c == ck_Interface || c == ck_MainInterface; }

}  // namespace

TGPKernel::TGPKernel(platform::Display* display, platform::Mixer* sound, platform::Input* input)
    : TGPStructure(nullptr, -1),
      world_(std::make_unique<TGPWorld>()),
      Display(display),
      Input(input),
      Sound(sound),
      PanelImages(std::make_unique<TDXRegisterPanel>()),
      EffectImages(std::make_unique<TDXRegisterEffects>()),
      FormImages(std::make_unique<TDXRegisterForms>()) {
  Timer.SetEnabled(false);
  Timer.SetInterval(40);
  Children = std::make_unique<TListStructure>();
  Executor = std::make_unique<TGP_CMD0>(this, 0);
  DefaultNation = new TGPNation(this, 0);
  world_->Kernel = this;
  Data = std::make_unique<TGPData>();
  SoundRegistry = std::make_unique<TDXRegisterSound>(sound);
  SoundState = std::make_unique<TSoundState>();
  SoundState->SoundOn = sound != nullptr;
}

TGPKernel::~TGPKernel() {
  Music.reset();
  Timer.SetEnabled(false);
  Timer.SetOnTimer(nullptr);
  OnDestroy(this);
  Nations.ClearAll();
  Children->ReleaseAll();
  Children.reset();
  if (Map) {
    Map->ReleaseChildren();
    Map.reset();
  }
  Data->Clear();
  GameFields() = TGameFields{};
  Data.reset();
  ClearGameClasses();
  Executor.reset();
  if (GameInterfaces) GameInterfaces->Clear();
  GameInterfaces.reset();
  // The top-level screens belong to the kernel; each frees its own elements. They go before
  // the picture registries they draw from.
  for (TGPStructure* element : Interfaces) delete element;
  Interfaces.clear();
  FocusedControl = nullptr;
  ActiveForm = nullptr;
  Mouse.reset();
  SoundRegistry.reset();
  SoundState.reset();
  FormImages.reset();
  PanelImages.reset();
  EffectImages.reset();
  world_->Kernel = nullptr;
  RemoveFonts();
}

void TGPKernel::BindKernel(TGPStructure* structure, int32_t value) {
  if (structure != nullptr) structure->KernelNotify(this, value);
}

void TGPKernel::Start() {
  Nations.NumberByClassAndSort();
  Timer.SetOnTimer([this] { Tick(); });
  Timer.SetEnabled(true);
}

void TGPKernel::Tick() {
  if (Suspended) {
    // Hidden: nothing moves or draws until the window comes back, which is an event.
    Timer.Rest(platform::NowMs(), kStillRestMs);
    return;
  }
  PollInput();
  MoveWorld();
  MoveForms();
  if (Condition == ck_EndLife) {
    // The handler is expected to change the condition; until it does, it is asked every tick.
    if (EndLifeDelay > 0) {
      --EndLifeDelay;
    } else {
      OnGPNewLife(this);
    }
  }
  if (Timer.Active()) {
    if (FrameCount == FrameSkip) {
      if (FrameNeeded()) {
        TGPStructure* hoveredBefore = Mouse ? Mouse->Hovered : nullptr;
        // What a handler run by this frame invalidates is drawn by the next one.
        redraw_ = false;
        // A frame that fails to draw is still shown and the game goes on with the next tick;
        // each kind of failure is traced the first time it happens.
        try {
          Draw();
        } catch (const std::exception& e) {
          ReportDrawFailure(e.what());
        } catch (...) {
          ReportDrawFailure("an unknown error");
        }
        SetFieldValue(GameFields().FrameRateField, static_cast<int32_t>(Timer.FrameRate()));
        if (Display != nullptr) Display->Present();
        framePresented_ = true;
        drawnMouseX_ = MouseX;
        drawnMouseY_ = MouseY;
        drawnPressed_ = Mouse && Mouse->Pressed;
        drawnHovered_ = Mouse ? Mouse->Hovered : nullptr;
        // The pointer passing between two elements settles on the new one a frame later.
        if (drawnHovered_ != hoveredBefore) redraw_ = true;
        // A button released before a frame saw it pressed, with the pointer settled on an
        // element, counts as a click all the same.
        if (Mouse && Mouse->ReleasePending && drawnHovered_ == hoveredBefore) {
          Mouse->Pressed = false;
          Mouse->ReleasePending = false;
        }
      }
      Timer.FrameDrawn(platform::NowMs());
      FrameCount = 0;
    } else {
      ++FrameCount;
    }
  }
  ExecuteCommands();
  RestWhenStill();
}

void TGPKernel::PollInput() {
  if (Input == nullptr || !OnDXKeyDown) return;
  TDXInputStates states;
  OnDXKeyDown(this, states);
}

void TGPKernel::MoveWorld() {
  PollMusic();
  if (!Running() || Condition != ck_Play) return;
  const TRect none{};
  for (int32_t i = 0; i < Nations.Count(); ++i) Nations.Items(i)->Move(0, none, nullptr);
  if (Map) Map->Move(0, none, nullptr);
  ProcessAskMoves();
  OnGPMove(this);
}

void TGPKernel::MoveForms() {
  if (!IsInterfaceCondition(Condition)) return;
  const TRect none{};
  for (int32_t i = 0; i < InterfaceCount(); ++i) {
    TGPStructure* element = Interfaces[static_cast<size_t>(i)];
    if (element->Visible && element->Is("TGPForm")) element->Move(0, none, nullptr);
  }
}

void TGPKernel::ProcessAskMoves() {
  if (AskMoves.InUse == 0) return;
  const TCollisionRules& rules = CollisionRules();
  const auto usable = [](const TAskMove* r) {
    return r->Mover != nullptr && r->Other != nullptr && r->Active != 0;
  };
  const auto mutual = [&rules](const TAskMove* r) {
    return rules.Mutual != nullptr && rules.Mutual(*r->Other);
  };
  const int32_t count = AskMoves.InUse;
  TListStructure& scratch = scratch_;

  // A mover that touched several objects gets one notice with their united rectangle and the
  // first of them; a ball hits the others at once.
  for (int32_t i = 0; i < count; ++i) {
    TAskMove* r = AskMoves.Items(i);
    if (!usable(r) || mutual(r)) continue;
    TRect area = UnionRect(TRect{}, r->Other->GetRect());
    scratch.Add(r->Other);
    for (int32_t j = i + 1; j < count; ++j) {
      TAskMove* s = AskMoves.Items(j);
      if (!usable(s) || mutual(s) || s->Mover != r->Mover) continue;
      area = UnionRect(area, s->Other->GetRect());
      if (IsBallClass(r->Mover->IDClass) && rules.Hit != nullptr) rules.Hit(*s->Other, *r->Mover);
      s->Active = 0;
    }
    r->Mover->Move(1, area, &scratch);
    scratch.Detach();
  }

  // Objects that answer in kind both react, once per pair whatever the number of requests.
  for (int32_t i = 0; i < count; ++i) {
    TAskMove* r = AskMoves.Items(i);
    if (!usable(r) || !mutual(r)) continue;
    TGPObject* mover = r->Mover;
    TGPObject* other = r->Other;
    scratch.Add(other);
    mover->Move(1, other->GetRect(), &scratch);
    scratch.Detach();
    scratch.Add(mover);
    other->Move(1, mover->GetRect(), &scratch);
    scratch.Detach();
    r->Active = 0;
    for (int32_t j = i + 1; j < count; ++j) {
      TAskMove* s = AskMoves.Items(j);
      if ((s->Mover == mover && s->Other == other) || (s->Mover == other && s->Other == mover)) {
        s->Active = 0;
      }
    }
  }
  AskMoves.Reset();
}

void TGPKernel::Draw() {
  const bool running = Running();
  // The field and its panels do not cover the whole surface: what a screen left around them goes.
  if (clearSurface_ && running && Condition != ck_MainInterface && Display != nullptr) {
    Display->GetSurface().Fill(0);
    clearSurface_ = false;
  }
  if (running && Condition != ck_MainInterface) {
    platform::Surface* surface = Display != nullptr && Map ? &Display->GetSurface() : nullptr;
    // Whatever the drawing is limited to already (nothing at all, for a run that paints no
    // pixels) holds inside the field's frame too.
    const TRect outer = surface != nullptr ? surface->Clip() : TRect{};
    if (surface != nullptr) {
      // Nothing of the field leaves its frame, whatever shakes; a shaken ground uncovers a strip
      // that would keep the last frame's pixels.
      const TRect frame = Map->FieldOnScreen();
      TRect field;
      IntersectRect(field, frame, outer);
      surface->SetClip(field);
      if (Map->Vibration.ShakeX != 0 || Map->Vibration.ShakeY != 0) surface->FillRect(field, 0);
    }
    if (Map) Map->Draw();
    if (DropShadows) DrawShadows();
    DrawNations();
    if (surface != nullptr) {
      surface->SetClip(outer);
      Map->DrawFrame(*surface);
    }
  }
  if (running && !IsInterfaceCondition(Condition)) {
    for (TGPStructure* effect : *Children) {
      if (effect->Visible) effect->DrawEffect(this);
    }
  }
  if (running && Condition != ck_MainInterface && GameInterfaces) {
    for (TGPStructure* gauge : *GameInterfaces) gauge->Draw();
  }
  if (running && IsInterfaceCondition(Condition)) DrawForms();
  if (Mouse) Mouse->Draw();
  OnDraw(this);
}

void TGPKernel::DrawShadows() {
  if (Condition == ck_Interface) return;
  for (int32_t i = 0; i < Nations.Count(); ++i)
    for (TGPStructure* object : Nations.Items(i)->Objects)
      if ((object->Kinds & kdCarried) == 0)
        if (auto* moving = dynamic_cast<TGPObject*>(object)) moving->DrawShadow();
}

void TGPKernel::DrawNations() {
  if (Condition == ck_Interface) {
    // Under a screen only the first nation shows, and none when there is a single one.
    if (Nations.Count() > 1) Nations.Items(0)->Draw();
    return;
  }
  for (int32_t i = 0; i < Nations.Count(); ++i) Nations.Items(i)->Draw();
}

void TGPKernel::DrawForms() {
  // Only a plain form owns the screen; the controls derived from it do not.
  if (ActiveForm == nullptr || ActiveForm->ClassName() != "TGPForm") return;
  // The screens behind the active one are drawn without taking the pointer.
  if (Mouse) Mouse->Tracking = false;
  for (int32_t i = 0; i < InterfaceCount(); ++i) {
    TGPStructure* element = Interfaces[static_cast<size_t>(i)];
    if (element != ActiveForm) element->Draw();
  }
  if (Mouse) Mouse->Tracking = true;
  ActiveForm->Draw();
  if (Mouse && Mouse->Hovered != nullptr) SetCursorShape(Mouse->Hovered->Cursor);
}

bool TGPKernel::WorldShown() const {
  return Condition != ck_MainInterface &&
         (Condition != ck_Interface || Nations.Count() > 0 || (GameInterfaces && !GameInterfaces->Empty()));
}

bool TGPKernel::FrameNeeded() const {
  // A world moves, and a screen over a game shows the game's gauges: draw every frame.
  if (WorldShown()) return true;
  if (redraw_ || MouseX != drawnMouseX_ || MouseY != drawnMouseY_) return true;
  if (Mouse && (Mouse->Pressed != drawnPressed_ || Mouse->Hovered != drawnHovered_ || Mouse->NeedsRedraw()))
    return true;
  // A held button repeats its click on its own timing, which the control checks as it draws:
  // a still pointer must not stop the repeats.
  if (Mouse && Mouse->Pressed) return true;
  for (const TGPStructure* element : Interfaces)
    if (element->Visible && element->NeedsRedraw()) return true;
  return false;
}

// Ticks over a still menu found nothing to do, and each one woke the process: that was the
// menu's cost. What a still screen waits for arrives as an event (keys, the pointer, focus, the
// window, the end of the music's piece), which ends the rest. Whatever counts ticks or time
// without an event keeps the clock running: a world, queued commands, a held button, a form
// shown for a number of ticks, an edit field's caret, a joystick, music that is due to change.
void TGPKernel::RestWhenStill() {
  if (WorldShown() || FrameNeeded() || CommandLine.EndMark != 0 || FocusedControl != nullptr) return;
  if (Mouse && (Mouse->Pressed || Mouse->ReleasePending)) return;
  if (Display != nullptr && Display->Joystick().Present) return;
  for (const TGPStructure* element : Interfaces)
    if (element->Visible && element->TimeShow != 0) return;
  if (SoundState->MusicDevice && Music && !Music->IdleUntilAnEvent()) return;
  Timer.Rest(platform::NowMs(), kStillRestMs);
}

void TGPKernel::ExecuteCommands() {
  if (!CommandLine.BeginRedirect()) return;
  // Whatever happens, the commands of this run are gone and those queued meanwhile are next.
  struct EndRun {
    TExecuteLine& line;
    ~EndRun() {
      line.Clear();
      line.EndRedirect();
    }
  } endRun{CommandLine};
  CommandLine.Rewind();
  while (!CommandLine.AtEnd()) {
    TExecuteLine::Word* command = CommandLine.Next();
    if (command == nullptr) break;
    Executor->Execute(command);
    // Whatever a command does to the screens shows in the next frame.
    redraw_ = true;
  }
}

void TGPKernel::SetCondition(TConditionKernel value) {
  if (Condition != value) clearSurface_ = true;
  Condition = value;
  redraw_ = true;
  OnConditionEvent(this, value);
}

TGPNation* TGPKernel::GetNation(int32_t number) {
  for (TGPNation* nation : Nations) {
    if (nation->Number == number) return nation;
  }
  auto* nation = new TGPNation(this, 1);
  nation->Number = number;
  OnGPSortNation(&Nations);
  return nation;
}

TGPStructure* TGPKernel::AcquireObject(uint8_t kind, TGPStructure* owner, bool checkLimit, int32_t idClass) {
  TStructurePool* pool = StructurePool(kind);
  if (pool == nullptr) return nullptr;
  TGPStructure* structure = pool->Acquire(owner, checkLimit, idClass);
  if (structure != nullptr) structure->Frame = 0;
  return structure;
}

void TGPKernel::ReleaseObject(uint8_t kind, TGPStructure* structure) {
  // A looping sound ends with the object that keeps it.
  if (SoundRegistry) SoundRegistry->StopLoopOf(structure);
  if (TStructurePool* pool = StructurePool(kind)) pool->Release(structure);
  OnPUSH(structure);
}

void TGPKernel::LastLevel(TObject* sender) {
  if (Nations.Count() > 0) EndGames();
  OnGPLastLevel(sender);
}

void TGPKernel::EndGames() {
  Condition = ck_EndGames;
  // The objects go back without a released-object event each.
  struct Restore {
    TNotifyEvent& event;
    TNotifyEvent saved;
    ~Restore() { event = saved; }
  } restore{OnPUSH, OnPUSH};
  OnPUSH.Clear();
  Nations.ReleaseAll();
}

void TGPKernel::DestroyWorld() {
  if (SoundRegistry) SoundRegistry->StopAllLoops();
  if (GameInterfaces) GameInterfaces->Clear();
  GameInterfaces.reset();
  Nations.ClearAll();
  Children->ReleaseAll();
  if (Map) {
    Map->ReleaseChildren();
    // No background until the next level gives one.
    if (Map->Elements.Count() > 0) Map->Elements[0]->SetIDClass(-1);
  }
  Data->Clear();
  ClearGameClasses();
  // Emptied rather than replaced, so whoever holds a registry keeps a valid one.
  PanelImages->Clear();
  EffectImages->Clear();
  for (uint8_t kind : {pkPhantom, pkObject, pkWeapon}) {
    if (TStructurePool* pool = StructurePool(kind)) pool->Clear();
  }
  LevelResource.reset();
  Player = nullptr;
  // The fields behind the game's slots were freed with the data set.
  GameFields() = TGameFields{};
}

void TGPKernel::SetLevelStream(std::unique_ptr<TLevelStream> stream) {
  if (stream != nullptr) LevelStream = std::move(stream);
}

void TGPKernel::MergeFontList(const std::vector<std::string>& list) {
  if (!FontList) {
    FontList = list;
    return;
  }
  for (const std::string& entry : list) {
    if (std::find(FontList->begin(), FontList->end(), entry) == FontList->end()) {
      FontList->push_back(entry);
    }
  }
}

void TGPKernel::InstallFonts() {
  if (!FontList || !AddFontResource) return;
  for (std::string& entry : *FontList) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || entry.find(":-") != std::string::npos) continue;
    if (AddFontResource(FontsFolder + "/" + entry.substr(colon + 1))) entry.insert(colon + 1, "-");
  }
}

void TGPKernel::RemoveFonts() {
  if (!FontList || !RemoveFontResource) return;
  for (std::string& entry : *FontList) {
    const size_t mark = entry.find(":-");
    if (mark == std::string::npos) continue;
    if (RemoveFontResource(FontsFolder + "/" + entry.substr(mark + 2))) entry.erase(mark + 1, 1);
  }
}

void TGPKernel::SetMap(TGPMap* map) {
  if (map != Map.get()) Map.reset(map);
}

int32_t TGPKernel::SurfaceWidth() const { return Display != nullptr ? Display->GetSurface().Width() : 0; }

int32_t TGPKernel::SurfaceHeight() const { return Display != nullptr ? Display->GetSurface().Height() : 0; }

void TGPKernel::ReadMouse() {
  if (Input == nullptr) return;
  const TPoint p = Input->MousePosition();
  SetMouseX(p.X - WindowLeft);
  SetMouseY(p.Y - WindowTop);
}

void TGPKernel::SetMouseX(int32_t value) {
  OldMouseX = MouseX;
  MouseX = value;
  MouseDX = value - OldMouseX;
  PointerPosition().X = value;
  WorldX = (Map ? Map->ViewXShaken() : 0) + value;
}

void TGPKernel::SetMouseY(int32_t value) {
  OldMouseY = MouseY;
  MouseY = value;
  MouseDY = value - OldMouseY;
  PointerPosition().Y = value;
  WorldY = (Map ? Map->ViewYShaken() : 0) + value;
}

void TGPKernel::CenterPointerOn(TGPObject* object) {
  if (object == nullptr || Display == nullptr) return;
  const int32_t originX = Map ? Map->OriginX : 0;
  const int32_t originY = Map ? Map->OriginY : 0;
  Display->WarpPointer(object->GetX() + WindowLeft - originX + object->PatternWidth / 2,
                       object->GetY() + WindowTop - originY + object->PatternHeight / 2);
}

void TGPKernel::SetCursorShape(int32_t shape) {
  if (Mouse) Mouse->SetIDClass(shape);
}

void TGPKernel::PointerOver(TGPStructure* element) {
  if ((Options & koTrackPointer) == 0) return;
  if (!Mouse) return;
  if (element == nullptr) {
    Mouse->Pressed = false;
    Mouse->Hovered = nullptr;
    return;
  }
  // The higher layer wins; on equal layers the element hovered first keeps the pointer.
  if (Mouse->Hovered == nullptr || Mouse->Hovered->Layer < element->Layer) SetHovered(element);
}

void TGPKernel::PointerReleased() {
  if (!Mouse) return;
  if (Mouse->Pressed && !drawnPressed_)
    Mouse->ReleasePending = true;
  else
    Mouse->Pressed = false;
}

void TGPKernel::SetHovered(TGPStructure* element) {
  if (!Mouse || Mouse->Hovered == element) return;
  TGPStructure* old = Mouse->Hovered;
  if (old != nullptr && element != nullptr) element->OnGPEnter(element);
  if (old != nullptr) old->OnGPExit(old);
  Mouse->Hovered = element;
}

void TGPKernel::SetFocusedControl(TGPStructure* control) {
  if (control == nullptr || (control != FocusedControl && control->Is("TGPControls"))) {
    FocusedControl = control;
  }
}

void TGPKernel::KeyDown(TObject* sender, uint16_t& key, uint8_t shift) {
  // Whatever a key changes on a screen shows in the next frame.
  redraw_ = true;
  OnGPKeyDown(sender, key, shift);
  if (key == kKeyConsumed || !IsInterfaceCondition(Condition) || FocusedControl == nullptr) return;
  FocusedControl->FocusedKeyDown(sender, key, shift);
}

TGPStructure* TGPKernel::ShowInterface(const std::string& name, TGPStructure* caller) {
  TGPStructure* element = FindInterface(name);
  CommandLine.QueueShowMain(element, caller);
  return element;
}

TGPStructure* TGPKernel::InterfaceCommand(const std::string& name, int32_t value) {
  TGPStructure* element = FindInterface(name);
  CommandLine.QueueShowOver(element, value);
  return element;
}

TGPStructure* TGPKernel::HideInterface(const std::string& name) {
  TGPStructure* element = FindInterface(name);
  CommandLine.QueueHide(element);
  return element;
}

void TGPKernel::SetTimerActivate(platform::FrameTimer::Handler handler) {
  Timer.SetOnActivate(std::move(handler));
}

void TGPKernel::SetTimerDeactivate(platform::FrameTimer::Handler handler) {
  Timer.SetOnDeactivate(std::move(handler));
}
