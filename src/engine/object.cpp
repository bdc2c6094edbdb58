/*
 * Runs one moving object of a nation: its picture, position, velocity, orders, selection and the
 * objects it carries. Positions and speeds are fixed-point numbers, and the cell numbers are
 * updated with each change of position. Each tick Move picks the picture and lets the handler of
 * the current order act on the object. Slides tie the parts together: SetState chooses one,
 * SetSlide takes over its sizes and box, and ApplyDefaultOrder starts the order it names.
 * SetAlive(false) and Kill(true) both end in ReleaseToPool.
 */
#include "engine/object.h"

#include <cmath>
#include <cstdlib>

#include "anim/class_tables.h"
#include "anim/image_registry.h"
#include "data/errors.h"
#include "data/utilities.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/mouse.h"
#include "engine/nation.h"
#include "engine/object_pool.h"
#include "platform/display.h"

namespace {

// Class records may forbid shaking: their objects run the vibration but keep still.
constexpr int32_t kNoShake = 2;

// The fraction is dropped before the division, so a position of 63.5 still lies in cell 0 although
// GetX rounds it to 64.
int32_t CellOf(int32_t fixed) { return FixedToInt(fixed) / 64; }

int32_t Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

void CheckInt16(intptr_t v) {
  if (v < -32768 || v > 32767) throw ERangeError();
}

}  // namespace

// ---- life cycle

TGPObject::TGPObject(TGPNation* nation, int32_t idClass) : TGPSprite(nation, idClass) {
  // Nation and Kernel must be set before LoadClass, which asks the nation for the class record and
  // the kernel for a weapon. The record must be there before SetState, since it names the first
  // slide.
  Nation = nation;
  if (nation != nullptr) Kernel = nation->Kernel;
  Children = std::make_unique<TListStructure>();
  LoadClass();
  Slides = GetObjectClass(SubjectArchive(Kernel), idClass);
  if (Slides == nullptr) {
    Valid = false;
  } else {
    SetState(ClassInfo != nullptr ? ClassInfo->DefaultSlide : 1);
  }
  // SetState puts Row to 0, so the slide's own starting row has to be taken after it.
  if (Slide != nullptr) Row = Slide->AnimationSprite;
  Rotating = ClassInfo != nullptr && ClassInfo->Rotate != 0;
  if (Rotating && Slide != nullptr) Column = Slide->LinesWidth * Facing / 256;
  Alive = true;
  Spin1 = 0.6;
  Spin2 = -0.6;
  DGCA = 1.0;
  DGCB = 1.0;
  ActionValue = 100;
  TickCounter = 0;
  Strength = ClassInfo != nullptr ? ClassInfo->Toughness : 0;
  const int32_t cell = Kernel != nullptr && Kernel->Map ? Kernel->Map->CellSize : 64;
  // Size in whole cells, at least one: with 64-pixel cells a picture 100 wide gives 1.56 and
  // counts as 2, one 20 wide gives 0.31 and still counts as 1.
  const auto span = [cell](int32_t pixels) {
    const int64_t n = Round(static_cast<double>(pixels) / cell);
    if (n > 255) throw ERangeError();
    return static_cast<uint8_t>(n <= 0 ? 1 : n);
  };
  CellsWide = span(PatternWidth);
  CellsHigh = span(PatternHeight);
  RotatePeriod = 100;
  Picture = 0;
  Facing = 0;
}

// Objects are freed only from the pool, possibly after their kernel is gone: the order records
// belong to the kernel's pool and go with it, so only the weapon is handed back.
TGPObject::~TGPObject() {
  if (Weapon == nullptr) return;
  if (TStructurePool* pool = StructurePool(pkWeapon)) pool->Release(Weapon);
}

// The nation keeps ownership of the record; the object just points to it. Without a record the
// weapon, media and script fields keep the values they had.
void TGPObject::LoadClass() {
  ClassInfo = Nation != nullptr ? Nation->ClassRecord(IDClass) : nullptr;
  if (ClassInfo == nullptr) return;
  if (ClassInfo->ConnectWeapon && ClassInfo->SizeWeapon > 0 && Kernel != nullptr &&
      ClassInfo->CurrentWeapon >= 0 && ClassInfo->CurrentWeapon < ClassInfo->SizeWeapon) {
    const int32_t weaponClass = ClassInfo->Weapons[static_cast<size_t>(ClassInfo->CurrentWeapon)];
    Weapon = Kernel->AcquireObject(pkWeapon, this, true, weaponClass);
  }
  Media = ClassInfo->Media;
  CPBMoving = ClassInfo->CPBMoving;
  ProcessingEvents = ClassInfo->ProcessingEvents;
  if (ProcessingEvents && !ClassInfo->MDName.empty() && !Script && ScriptLoader() != nullptr)
    Script = ScriptLoader()(*this, ClassInfo->MDName);
}

void TGPObject::SetIDClass(int32_t value) {
  if (value == IDClass) return;
  IDClass = value;
  Slides = nullptr;
  // The old slide must be forgotten first. SetState returns early when the current slide has the
  // requested condition number, so the former class's pictures would stay if both classes use the
  // same number.
  Slide = nullptr;
  Slides = GetObjectClass(SubjectArchive(Kernel), value);
  if (Slides == nullptr) {
    Valid = false;
    return;
  }
  // The class record stays that of the class the object was made with.
  SetState(ClassInfo != nullptr ? ClassInfo->DefaultSlide : 1);
}

bool TGPObject::ShakeSuppressed() const {
  return ClassInfo != nullptr && (ClassInfo->AddParamInt3 & kNoShake) != 0;
}

// ---- slides and pictures

void TGPObject::SetSlide(TOneSlide* slide) {
  if (slide == nullptr || slide == Slide) return;
  Slide = slide;
  RollTick = slide->HTicksPerChange;
  // The direction units covered by one column of a full turn of 256: 8 columns give 32. A single
  // column would give 256, which does not fit into the byte, hence 255.
  DirectionStep = slide->LinesWidth == 1 ? 255 : static_cast<uint8_t>(256 / std::max(slide->LinesWidth, 1));
  PatternWidth = slide->PatternWidth;
  PatternHeight = slide->PatternHeight;
  // Set before ApplyBoxRule, which reads the box of the current column.
  Column = slide->DefaultAniSprite;
  ApplyBoxRule();
}

void TGPObject::ApplyBoxRule() {
  // Each column of the picture grid is one size step: the bat grows and shrinks this way.
  Box = Slide->BaseRect(Column);
}

void TGPObject::SetState(int32_t n) {
  // Asking for the state already shown changes nothing, so the animation does not restart and
  // running orders go on.
  if (Slide != nullptr && Slide->IDCondition == n) return;
  TGPSprite::SetState(n);
  ApplyDefaultOrder();
  Row = 0;
}

void TGPObject::SetColumn(int32_t c) {
  if (Slide == nullptr || c < 0 || c >= Slide->LinesWidth || c == Column) return;
  Column = c;
  ApplyBoxRule();
}

// Pictures are numbered row by row: with 4 columns, row 2 and column 1 give 9. The call can also
// advance Row, and both Move and Draw make it, so an additional call may speed the animation up.
int32_t TGPObject::ComputePicture() {
  if (Rotating) return Column;
  if (Slide == nullptr) return 0;
  const int32_t w = Slide->LinesWidth;
  const int32_t h = Slide->LinesHeight;
  switch (Slide->StyleAniSprite) {
    case swSize:
      ApplyBoxRule();
      return Column;
    case swAll:
      if (!Pace()) return w * Row + Column;
      Row = Row < h - 1 ? Row + 1 : 0;
      return w * Row + Column;
    // A row beyond the grid starts over at row 0; otherwise this style runs like swOnce, which
    // stops at the last row where swAll wraps to the first.
    case swNo:
      if (Row >= h) {
        Row = 0;
        return Column;
      }
      [[fallthrough]];
    case swOnce:
      if (Row >= h || !Pace()) return w * Row + Column;
      if (Row < h - 1) ++Row;
      return w * Row + Column;
    default:
      return 0;
  }
}

// ---- position and motion

int32_t TGPObject::GetX() const { return FixedToInt(X) + ((X & 0x8000) != 0 ? 1 : 0); }

// Bit 15 is the half pixel, so 10.5 reads as 11. In mirror mode the flip happens on reading and Y
// keeps the unflipped value: with a field height of 480, a stored 100 reads as 380.
int32_t TGPObject::GetY() const {
  const int32_t y = FixedToInt(Y) + ((Y & 0x8000) != 0 ? 1 : 0);
  const TGameValues& game = GameValues();
  return game.MirrorMode ? game.FieldHeight - y : y;
}

// X and CellX change together here and in the step methods; writing X alone would leave the object
// with an outdated cell.
void TGPObject::SetX(int32_t v) {
  X = IntToFixed(v);
  CellX = v / 64;
}

void TGPObject::SetY(int32_t v) {
  // Read before Y is overwritten, because GetY works from Y.
  OLDY = IntToFixed(GetY());
  Y = IntToFixed(v);
  CellY = v / 64;
}

void TGPObject::StepX() {
  X += VX;
  CellX = CellOf(X);
}

void TGPObject::StepY() {
  OLDY = IntToFixed(GetY());
  Y += VY;
  CellY = CellOf(Y);
}

// Undoes StepX exactly, provided VX has not changed in between; a bounce therefore has to step
// back before it turns the direction.
void TGPObject::StepBackX() {
  X -= VX;
  CellX = CellOf(X);
}

void TGPObject::StepBackY() {
  OLDY = IntToFixed(GetY());
  Y -= VY;
  CellY = CellOf(Y);
}

TRect TGPObject::GetRect() const {
  const int32_t x = GetX();
  const int32_t y = GetY();
  return TRect{Box.Left + x, Box.Top + y, Box.Right + x, Box.Bottom + y};
}

// Speed is already fixed-point, so the products are too. DGCA and DGCB stretch the two axes, and
// no limit is applied to the components. Direction 0 gives VX = Speed * DGCA and VY = 0.
void TGPObject::RecomputeVelocity() {
  VX = static_cast<int32_t>(Round(Cos256(DGCDirection) * DGCA * Speed));
  VY = static_cast<int32_t>(Round(Sin256(DGCDirection) * DGCB * Speed));
}

// Wraps into one turn: 260 becomes 4 and -10 becomes 246. The velocity is rebuilt from Speed, so
// components set one by one are lost.
void TGPObject::SetDGCDirection(int32_t d) {
  DGCDirection = d & 0xFF;
  RecomputeVelocity();
}

// True means that a handler has judged the value, possibly changing it, and the caller then leaves
// out its own limits.
bool TGPObject::CheckVelocity(double& value, uint8_t axis) {
  if (Kernel == nullptr || !Kernel->OnCheckVelocity) return false;
  Kernel->OnCheckVelocity(value, this, static_cast<TVelocityAxis>(axis));
  return true;
}

// VX and VY keep their old values until they are recomputed, which SetDGCSpeed does.
void TGPObject::SetSpeedOnly(double v) {
  if (CheckVelocity(v, vaSpeed)) {
    Speed = DoubleToFixed(v);
    return;
  }
  Speed = DoubleToFixed(v);
  if (Speed > MaxSpeed) {
    Speed = MaxSpeed;
  } else if (Speed < MinSpeed) {
    Speed = MinSpeed;
  }
}

void TGPObject::SetDGCSpeed(double v) {
  SetSpeedOnly(v);
  RecomputeVelocity();
}

void TGPObject::SetDGCVelocityX(double v) {
  // The limit keeps the sign: with a MaxSpeed of 8, -12 becomes -8.
  if (!CheckVelocity(v, vaX) && std::abs(v) > FixedToDouble(MaxSpeed)) v = FixedToDouble(MaxSpeed) * Sign(v);
  VX = DoubleToFixed(v);
}

void TGPObject::SetDGCVelocityY(double v) {
  if (!CheckVelocity(v, vaY) && std::abs(v) > FixedToDouble(MaxSpeed)) v = FixedToDouble(MaxSpeed) * Sign(v);
  VY = DoubleToFixed(v);
}

void TGPObject::Accelerate() {
  const TGameValues& game = GameValues();
  const double acceleration = FixedToDouble(Acceleration);
  if (Kernel != nullptr && Kernel->OnCheckVelocity) {
    double increment = acceleration * game.SpeedFactor;
    // The super and slow kinds replace SpeedFactor instead of multiplying it, and super wins if
    // both are set. With an acceleration of 0.5, a slow object gains 0.1 per call.
    if ((Kinds & kdSuperSpeed) != 0) {
      increment = acceleration * 5 * game.SuperSpeedupNow();
    } else if ((Kinds & kdSlowSpeed) != 0) {
      increment = acceleration / 5;
    }
    double v = DGCSpeed() + increment;
    Kernel->OnCheckVelocity(v, this, vaSpeed);
    Speed = DoubleToFixed(v);
  } else if (Speed != MaxSpeed) {
    Speed = std::min(DoubleToFixed(DGCSpeed() + acceleration * game.SpeedFactor), MaxSpeed);
  }
  // Uses the axis setters, not RecomputeVelocity, so that each component also passes the handler
  // or the limit.
  SetDGCVelocityX(Cos256(DGCDirection) * DGCA * DGCSpeed());
  SetDGCVelocityY(Sin256(DGCDirection) * DGCB * DGCSpeed());
}

void TGPObject::Decelerate() {
  if (Speed == MinSpeed) return;
  // The step down uses the acceleration, as the speed-down prizes were tuned with it.
  Speed = std::max(Speed - Acceleration, MinSpeed);
  SetDGCVelocityX(Cos256(DGCDirection) * DGCA * DGCSpeed());
  SetDGCVelocityY(Sin256(DGCDirection) * DGCB * DGCSpeed());
}

// Turns the vertical part round and keeps the horizontal one: direction 32 becomes 224.
void TGPObject::ReflectVertical() {
  if (DGCDirection > 0) SetDGCDirection(256 - DGCDirection);
}

// Turns the horizontal part round and keeps the vertical one: 32 becomes 352 % 256 = 96. As
// directions stay within 0 to 255, the difference is positive and the remainder valid.
void TGPObject::ReflectHorizontal() { SetDGCDirection((384 - DGCDirection) % 256); }

// ---- the per-tick step and drawing

void TGPObject::Move(uint8_t mode, const TRect& area, TListStructure* others) {
  TGPStructure::Move(mode, area, others);
  Picture = ComputePicture();
  TickCounter = TickCounter >= 65534 ? 0 : static_cast<uint16_t>(TickCounter + 1);
  if (InLine != nullptr) {
    // While an in-line command is present, the order runs only if bit 0x80 of its state is set.
    // Order gives state 3, so orders started there wait.
    if (Action != nullptr && (Action->State & 0x80) != 0 && Action->Handler != nullptr)
      Action->Handler(*this, *Action, mode, area, others);
    ++InLine->Position;
  } else if (Action != nullptr && Action->Handler != nullptr) {
    Action->Handler(*this, *Action, mode, area, others);
  }
  OnGPMove(this);
}

TPictureItem* TGPObject::ScreenPlace(int32_t& x, int32_t& y) {
  if ((Kinds & kdHidden) != 0 || Nation == nullptr || Kernel == nullptr || Kernel->Display == nullptr)
    return nullptr;
  TPictureItem* picture = Nation->ObjectPicture(Slide);
  if (picture == nullptr) return nullptr;
  const TGPMap* map = Kernel->Map.get();
  const int32_t viewX = map != nullptr ? map->ViewXShaken() : 0;
  const int32_t viewY = map != nullptr ? map->ViewYShaken() : 0;
  x = GetX() - viewX;
  y = GetY() - viewY;
  if (Slide->IDCondition == 1 || Slide->IDCondition == 3) {
    // Centred on the box.
    x += Box.Width() / 2 - PatternWidth / 2;
    y += Box.Height() / 2 - PatternHeight / 2;
  }
  const TVibration* shake = &Vibration;
  // A carried object takes its carrier's vibration, so that the two shake as one; without a usable
  // parent it falls back to its own.
  if ((Kinds & kdCarried) != 0) {
    if (const auto* carrier = dynamic_cast<const TGPStructure*>(Parent)) shake = &carrier->Vibration;
  }
  x += shake->ShakeX;
  y += shake->ShakeY;
  return picture;
}

void TGPObject::DrawShadow() {
  // Down and to the right, as if lit from the upper left like every picture of the game.
  constexpr int32_t kShadowX = 3, kShadowY = 4;
  int32_t x = 0, y = 0;
  // Uses the picture stored by Move, so drawing the shadow does not advance the animation.
  if (TPictureItem* picture = ScreenPlace(x, y))
    picture->DrawShadow(Kernel->Display->GetSurface(), x + kShadowX, y + kShadowY, Picture);
  if (Carried) {
    for (TGPStructure* carried : *Carried)
      if (auto* object = dynamic_cast<TGPObject*>(carried)) object->DrawShadow();
  }
}

void TGPObject::Draw() {
  int32_t x = 0, y = 0;
  TPictureItem* picture = ScreenPlace(x, y);
  if (picture == nullptr) return;
  picture->Draw(Kernel->Display->GetSurface(), x, y, ComputePicture());
  if ((Kernel->Options & koObjectsTakePointer) != 0 && Kernel->Mouse) {
    // The pointer over the picture (edges included) makes this object the hovered one, without
    // the enter and exit events of interface elements.
    const int32_t px = Kernel->MouseX;
    const int32_t py = Kernel->MouseY;
    if (px >= x && px <= x + PatternWidth && py >= y && py <= y + PatternHeight) {
      Kernel->SetCursorShape(2);
      Kernel->Mouse->Hovered = this;
    }
  }
  // Carried objects draw after their carrier, so they lie over it and also win Hovered when the
  // pointer is on both.
  if (Carried) {
    for (TGPStructure* carried : *Carried) carried->Draw();
  }
  for (TGPStructure* child : *Children) child->DrawEffect(this);
}

// ---- orders

void TGPObject::Order(int32_t type, uint8_t, int32_t value, int32_t param2, int32_t param1) {
  // An unknown type or one without a handler returns here, leaving the current orders untouched.
  if (type < 0 || type >= kOrderTypeCount || Kernel == nullptr) return;
  const TOrderType& kind = OrderTypes()[static_cast<size_t>(type)];
  if (kind.Handler == nullptr) return;
  TOrder* order = Kernel->Orders.Take();
  // Records are recycled: every field is set afresh.
  *order = TOrder{};
  // Keeps the low seven bits: the -1 passed by ApplyDefaultOrder becomes 127, and 200 becomes 72.
  order->Value = static_cast<uint8_t>(value & 127);
  order->State = 3;
  order->Handler = kind.Handler;
  // Setup still sees the previous orders in place; they are released afterwards, and the new order
  // then stands alone.
  if (kind.Setup != nullptr) kind.Setup(*this, *order, param1, param2);
  ClearAllOrders();
  Action = order;
  ActionValue = static_cast<uint8_t>(value & 127);
}

// Takes off just the first order, and that only in state 2 or 3, so the one queued behind it moves
// up. ClearAllOrders empties the whole chain whatever the states.
void TGPObject::ClearOrders() {
  if (Kernel == nullptr) return;
  if (Action != nullptr && (Action->State == 2 || Action->State == 3)) {
    TOrder* next = Action->Next;
    Kernel->Orders.Release(Action);
    Action = next;
  }
  if (InLine != nullptr) {
    Kernel->InLineCommands.Release(InLine);
    InLine = nullptr;
  }
}

void TGPObject::ClearAllOrders() {
  while (Action != nullptr) {
    // Read before the release, since a record given back may be reused.
    TOrder* next = Action->Next;
    if (Kernel != nullptr) Kernel->Orders.Release(Action);
    Action = next;
  }
  if (InLine != nullptr && Kernel != nullptr) Kernel->InLineCommands.Release(InLine);
  InLine = nullptr;
}

void TGPObject::ApplyDefaultOrder() {
  if (Slide != nullptr && Slide->Ord_Default != 0) {
    Order(Slide->Type_Ord_Default, 255, -1, -1, -1);
  } else {
    ClearOrders();
  }
}

// ---- life, selection, carrying

void TGPObject::SetAlive(bool v) {
  if (v == Alive) return;
  Alive = v;
  if (v) {
    RunHook(hkOnVisible);
  } else {
    ReleaseToPool();
  }
}

void TGPObject::Kill(bool v) {
  // The early return also keeps a second Kill(true) from releasing the object twice.
  if (v == Dead) return;
  Dead = v;
  if (!v) return;
  // The script runs while the object is still in play; after the release it may no longer be used
  // as such.
  RunHook(hkOnCarrion);
  ReleaseToPool();
}

void TGPObject::ReleaseToPool() {
  if (Kernel != nullptr) {
    Kernel->ReleaseObject(pkObject, this);
  } else {
    ObjectPool().Release(this);
  }
}

void TGPObject::SetSelected(bool v) {
  if (Nation == nullptr || !Nation->Crowd) return;
  if (v) {
    Nation->Crowd->Select(this, true);
  } else {
    Nation->Crowd->Deselect(this, true);
  }
}

int32_t TGPObject::Carry(TGPObject* other) {
  if (!Carried) Carried = std::make_unique<TListStructure>();
  const int32_t index = Carried->IndexOf(other);
  // The result is a position counted from 1, and an object already carried just gets its position
  // back.
  if (index >= 0) return index + 1;
  other->CarryX = other->GetX() - GetX() - Box.Left;
  other->CarryY = other->GetY() - GetY();
  other->SetX(GetX() + static_cast<int32_t>(Round(other->CarryX)));
  other->SetY(GetY() + static_cast<int32_t>(Round(other->CarryY)));
  // The bit itself: the rider's SetKind with the carried bit is what asks a carrier to Carry.
  other->Kinds |= kdCarried;
  other->Parent = this;
  other->ClearOrders();
  Carried->Add(other);
  SetKind(kdCarrier);
  return Carried->Count();
}

void TGPObject::Drop(TGPObject* other) {
  if (!Carried) return;
  // The carried mark is taken off only if the object really was in this list; the carrier mark
  // goes with the last one.
  if (Carried->Remove(other) >= 0) other->Kinds &= ~kdCarried;
  if (Carried->Empty()) SetKind(-kdCarrier);
}

// Carried objects are set down, not released, and the loop ends because Drop removes each from the
// list.
void TGPObject::ReleaseChildren() {
  TGPStructure::ReleaseChildren();
  while (Carried && !Carried->Empty()) Drop(static_cast<TGPObject*>((*Carried)[0]));
}

void TGPObject::ReleaseChildrenOfClass(int32_t idClass) {
  if (Kernel == nullptr) return;
  // Runs backwards so that a release which shortens the list does not make the loop skip a child.
  for (int32_t i = Children->Count() - 1; i >= 0; --i) {
    TGPStructure* child = (*Children)[i];
    if (child->IDClass == idClass) Kernel->ReleaseObject(pkPhantom, child);
  }
}

void TGPObject::RunHook(TScriptHook hook) {
  if (Script) Script->Run(hook, *this);
}

// ---- parameters

void TGPObject::SetParameter(int32_t code, intptr_t value) {
  TGPStructure::SetParameter(code, value);
  switch (code) {
    case 1:
      Param1 = static_cast<double>(value);
      break;
    case 2:
      // Checked before the move, so a value outside 16 bits throws and leaves the position as it
      // was.
      CheckInt16(value);
      SetX(static_cast<int32_t>(value));
      break;
    case 3:
      CheckInt16(value);
      SetY(static_cast<int32_t>(value));
      break;
    case 4:
      CarryX = static_cast<double>(value);
      break;
    case 5:
      CarryY = static_cast<double>(value);
      break;
    case 6:
      SetAlive(value != 0);
      break;
    case 7:
      // Given in hundredths: 150 is stored as 1.5.
      Param7 = static_cast<double>(value) / 100;
      break;
    default:
      break;
  }
}

int32_t TGPObject::SetAttachMode(TGPStructure* target, int32_t mode) {
  // The mode is recorded even when no centring follows.
  AttachMode = mode;
  if (mode != 3 || target == nullptr || Kernel == nullptr || target == Kernel) return 0;
  // Mode 3 centres the object on the target (an object or the map).
  if (const auto* other = dynamic_cast<const TGPObject*>(target)) {
    // Centres by picture size: a target at 100 that is 80 wide and an object 20 wide give 100 + 40
    // - 10 = 130.
    SetX(other->GetX() + other->PatternWidth / 2 - PatternWidth / 2);
    SetY(other->GetY() + other->PatternHeight / 2 - PatternHeight / 2);
  } else if (const auto* map = dynamic_cast<const TGPMap*>(target)) {
    SetX(map->OriginX + map->Width / 2 - PatternWidth / 2);
    SetY(map->OriginY + map->Height / 2 - PatternHeight / 2);
  }
  return 0;
}
