#pragma once
// The engine's test world: a fresh world for every test. The fixture makes a kernel without
// devices, and the kernel makes a new world (pools, game values, rules, hooks, data fields), so
// nothing an earlier test left behind is seen and nothing has to be reset by hand. Object classes
// are made in code and every map states its shape, so each test shows the geometry it relies on.
#include <gtest/gtest.h>

#include <memory>

#include "anim/class_tables.h"
#include "anim/formats/class_descriptions.h"
#include "data/random.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/weapon.h"

class EngineWorld : public ::testing::Test {
 protected:
  struct MapShape {
    int32_t rows;
    int32_t cols;
    int32_t originY;
    int32_t originX;
  };
  // The game's default map: 9 x 9 cells of 64 pixels, field corner at (34, 48).
  static constexpr MapShape kGameMap{9, 9, 48, 34};
  // The play field of the order tests: 9 x 8 cells (576 x 512 pixels) from the screen corner.
  static constexpr MapShape kPlayField{8, 9, 0, 0};

  // One condition's slide of a class made in code.
  struct SlideSpec {
    int32_t width = 32;
    int32_t height = 32;
    TRect box{0, 0, 32, 32};
    int32_t linesWidth = 1;
    int32_t linesHeight = 1;
    TStyleAniSprite style = swAll;
    uint8_t ticks = 0;
    uint8_t incSize = 0;
    uint8_t incSizeH = 0;
    uint8_t defaultColumn = 0;
    int32_t condition = 2;  // the condition of the first slide; slide N > 1 has condition N
  };

  explicit EngineWorld(MapShape shape = kGameMap, uint32_t seed = 12345);
  // The world goes with its kernel, before anything of the test that derives from this is freed.
  void TearDown() override;

  // Registers class `idClass` whose every condition shows the given slide.
  static void DefineClass(int32_t idClass, const SlideSpec& shape);
  // A class of pattern w x h, hit box = the whole pattern, `columns` size columns (boxes growing
  // by `incSize` per column).
  static void DefineClass(int32_t idClass, int32_t w, int32_t h, int32_t columns = 1, int32_t incSize = 0);

  // One world step: every nation moves, then the collision requests are answered.
  void Tick() { kernel->MoveWorld(); }

  std::unique_ptr<TGPKernel> kernel;
  TGPMap* map = nullptr;  // owned by the kernel
};

// Objects placed in one nation (4) of the game's default map, with no rules of play.
class WorldTest : public EngineWorld {
 protected:
  WorldTest() : nation(kernel->GetNation(4)) {}

  TGPObject* Place(int32_t x, int32_t y, int32_t idClass = 62);

  TGPNation* nation;
};

// A world in play: the orders installed, the bat line at 450, the score and difficulty fields,
// objects placed in the nation of their class group with a class record each.
class OrdersWorld : public EngineWorld {
 protected:
  static constexpr int32_t kFieldWidth = 576;
  static constexpr int32_t kFieldHeight = 512;

  OrdersWorld();

  // The class record of a class in a nation, made on first use.
  TGPGeneralObject& Record(int32_t nation, int32_t idClass);
  // An object placed (not snapped) at (x, y) in its group's nation and entered in the cells.
  TGPObject& Place(int32_t idClass, int32_t x, int32_t y);
  // A ball flying from (x, y) in direction d at a steady speed (no acceleration).
  TGPObject& Ball(int32_t x, int32_t y, int32_t d, double speed = 4, int32_t idClass = clBallNormal);
  // The bat of class 1 standing on the bat line with its box's left edge at x.
  TGPObject& Bat(int32_t x, int32_t width = 80);
  TGPNation& NationOf(int32_t idClass);

  int32_t Score() const;
  // Commands of an opcode waiting in the command line.
  int32_t Queued(uint16_t opcode) const;

  TGPField* score = nullptr;
  TGPField* difficulty = nullptr;
};

bool Overlap(const TRect& a, const TRect& b);
