#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_records.h"
#include "platform/geometry.h"

class TGPKernel;
class TGPObject;
class TGPMap;
class TObject;
class TOneSlide;
namespace platform {
class Surface;
}

// A subject's first level played straight after the engine starts, before the game session
// with its menus exists: the bat follows the mouse or the arrow keys, Space or a left click
// sends the waiting balls off (left alone, they go by themselves) and new ones are served when
// all are lost, Esc ends the program.
// Pointer moves and clicks come from the main form's window events.
class TDemoField {
 public:
  TDemoField(TGPKernel& kernel, std::function<void()> quit);
  ~TDemoField();
  TDemoField(const TDemoField&) = delete;
  TDemoField& operator=(const TDemoField&) = delete;

  // Opens Resource/<subject>.ig, places level 1 and switches the kernel to play. Throws
  // std::runtime_error when the subject cannot be had.
  void Start(const std::string& subject);
  // Sends the waiting balls off, upwards and a little to either side.
  void Launch();
  // The pointer moved to x in the window (passed on by the main form).
  void PointerMoved(int32_t x);

 private:
  // Once a tick, before the world moves.
  void Steer();
  // Places the level's balls again, to wait to be sent off.
  void ServeBalls();
  // The balls in play wait where they are until they are sent off.
  void HoldBalls();
  void OnKey(TObject* sender, uint16_t& key, uint8_t shift);
  // The field's background under the objects: the subject's one map element picture.
  void DrawField(TGPMap* map, platform::Surface* surface);
  TGPObject* Bat() const;

  TGPKernel& kernel_;
  std::function<void()> quit_;
  bool launched_ = false;  // the balls wait where the level put them until then
  int32_t waitedTicks_ = 0;
  bool lifeLost_ = false;
  std::vector<std::pair<TGPObject*, TPoint>> waiting_;
  TStructurNation_1 balls_;  // the level's ball records, served again when every ball is lost
  std::unique_ptr<TOneSlide> fieldSlide_;
  // Where the pointer was last moved to in the window; the bat follows it from its first move
  // until an arrow key takes over.
  std::optional<int32_t> pointerX_;
};
