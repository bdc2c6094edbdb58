#include "app/demo_field.h"

#include <cstdlib>
#include <stdexcept>

#include "anim/formats/class_descriptions.h"
#include "anim/picture_loading.h"
#include "app/level_start.h"
#include "data/random.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/orders.h"
#include "platform/input.h"
#include "platform/surface.h"
#include "platform/sys/paths.h"

namespace {

constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkSpace = 0x20;
constexpr uint16_t kVkLeft = 0x25;
constexpr uint16_t kVkRight = 0x27;
constexpr int32_t kCellSize = 64;
// How far the bat's centre may be from the pointer before it moves.
constexpr int32_t kSteerSlack = 4;
// A demo left alone sends its balls off by itself after this many ticks (about two seconds).
constexpr int32_t kAutoLaunchTicks = 120;
// Pixels per tick a ball leaves with; its order speeds it up from there.
constexpr double kLaunchSpeed = 5;

}  // namespace

TDemoField::TDemoField(TGPKernel& kernel, std::function<void()> quit) : kernel_(kernel), quit_(std::move(quit)) {}

TDemoField::~TDemoField() = default;

void TDemoField::Start(const std::string& subject) {
  const std::string path = platform::FindFileIgnoringCase(ResourceFolder(), subject + ".ig");
  const TLevelFile file = OpenSubjectArchive(kernel_, path);
  if (file.Levels.empty()) throw std::runtime_error(path + " has no level");
  const TRecordInterfaceGame& game = file.Game;
  // The field is drawn at the level's view corner; the map hands itself to the kernel.
  new TGPMap(&kernel_, kCellSize, game.FieldHeight / kCellSize, game.FieldWidth / kCellSize,
             game.FieldHeight / kCellSize, game.FieldWidth / kCellSize, game.ViewTop, game.ViewLeft, false);
  fieldSlide_ = std::make_unique<TOneSlide>();
  fieldSlide_->IDSlide = "Field";
  fieldSlide_->IDName = 1;
  fieldSlide_->PatternWidth = game.FieldWidth;
  fieldSlide_->PatternHeight = game.FieldHeight;
  kernel_.Map->OnDrawOver = TGPMap::TDrawOverEvent(this, &TDemoField::DrawField);
  const TStructureOfLevel_1& level = file.Levels.front().Record;
  PlaceLevelObjects(kernel_, level);
  for (const TStructurNation_1& nation : level.Nations.Nations)
    if (nation.Id == nnBalls) balls_ = nation;
  HoldBalls();
  kernel_.OnDXKeyDown = TDXKeyDown([this](TObject*, TDXInputStates&) { Steer(); }, this);
  kernel_.OnGPKeyDown = TKeyEvent(this, &TDemoField::OnKey);
  // The last ball lost ends a life: raised while the balls move, so it is answered next tick.
  kernel_.OnGPEndLife = TNotifyEvent([this](TObject*) { lifeLost_ = true; }, this);
  kernel_.SetCondition(ck_Play);
  // The level's own music, as a played level has it.
  if (kernel_.PlayMusic(level.MusicName, true, 0)) kernel_.PollMusic();
}

void TDemoField::ServeBalls() {
  PlaceNationObjects(kernel_, balls_);
  HoldBalls();
}

void TDemoField::HoldBalls() {
  launched_ = false;
  waitedTicks_ = 0;
  waiting_.clear();
  for (TGPStructure* item : kernel_.GetNation(nnBalls)->Objects) {
    auto* ball = static_cast<TGPObject*>(item);
    if (!ball->Dead) waiting_.emplace_back(ball, TPoint{ball->GetX(), ball->GetY()});
  }
}

void TDemoField::Launch() {
  if (launched_) return;
  launched_ = true;
  for (const auto& [ball, start] : waiting_) {
    // Directions count 256 to the turn; 192 is straight up.
    ball->SetDGCDirection(172 + Random(40));
    ball->SetDGCSpeed(kLaunchSpeed);
  }
  waiting_.clear();
}

TGPObject* TDemoField::Bat() const { return kernel_.GetNation(nnBat)->FindObject(1); }

void TDemoField::Steer() {
  if (kernel_.Condition != ck_Play || kernel_.Input == nullptr || kernel_.Map == nullptr) return;
  if (lifeLost_) {
    // The last ball stays below the bat line until someone clears it; new ones are served.
    lifeLost_ = false;
    std::vector<TGPObject*> lost;
    for (TGPStructure* item : kernel_.GetNation(nnBalls)->Objects) lost.push_back(static_cast<TGPObject*>(item));
    for (TGPObject* ball : lost) ball->Kill(true);
    ServeBalls();
  }
  if (!launched_ && ++waitedTicks_ >= kAutoLaunchTicks) Launch();
  for (const auto& [ball, start] : waiting_) {
    ball->SetDGCSpeed(0);
    ball->SetX(start.X);
    ball->SetY(start.Y);
  }
  TGPObject* bat = Bat();
  if (bat == nullptr) return;
  const platform::Input& input = *kernel_.Input;
  // The bat follows the pointer from the moment it moves, until an arrow key takes over.
  int32_t push = 0;
  if (input.KeyHeld(kVkLeft)) push = -1;
  if (input.KeyHeld(kVkRight)) push = 1;
  if (push != 0) pointerX_.reset();
  if (push == 0 && pointerX_) {
    const int32_t target = *pointerX_ + kernel_.Map->ViewXShaken();
    const int32_t aim = target - (bat->GetX() + bat->PatternWidth / 2);
    if (std::abs(aim) > kSteerSlack) push = aim > 0 ? 1 : -1;
  }
  if (push != 0) bat->Order(okBat, 255, 128, 0, push > 0 ? 1 : 0xFFFF);
}

void TDemoField::PointerMoved(int32_t x) { pointerX_ = x; }

void TDemoField::DrawField(TGPMap* map, platform::Surface* surface) {
  surface->Fill(platform::Rgb565(8, 10, 20));
  if (TPictureItem* picture = map->CellPicture(fieldSlide_.get(), true))
    picture->Draw(*surface, -map->ViewXShaken(), -map->ViewYShaken(), 0);
}

void TDemoField::OnKey(TObject*, uint16_t& key, uint8_t) {
  if (key == kVkEscape) {
    quit_();
  } else if (key == kVkSpace) {
    Launch();
  }
}
