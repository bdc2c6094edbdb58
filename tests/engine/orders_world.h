#pragma once
// A small play-field for the order, weapon and phantom tests: a kernel without devices, a map
// of 9 x 8 cells (576 x 512 pixels, drawn from the screen corner) and object classes made in
// code, so every test states the geometry it relies on.
#include <gtest/gtest.h>

#include <memory>

#include "anim/class_tables.h"
#include "anim/formats/class_descriptions.h"
#include "data/random.h"
#include "engine/game_values.h"
#include "engine/kernel.h"
#include "engine/map.h"
#include "engine/nation.h"
#include "engine/object.h"
#include "engine/object_pool.h"
#include "engine/orders.h"
#include "engine/phantom.h"
#include "engine/weapon.h"
#include "ui/data_fields.h"

class OrdersWorld : public ::testing::Test {
 protected:
  static constexpr int32_t kFieldWidth = 576;
  static constexpr int32_t kFieldHeight = 512;

  OrdersWorld();
  ~OrdersWorld() override;

  // An object class of one slide per condition: pattern w x h, hit box = the whole pattern
  // unless given, `columns` size columns (boxes growing by `incSize` per column).
  void DefineClass(int32_t idClass, int32_t w, int32_t h, int32_t columns = 1, int32_t incSize = 0);
  // The class record of a class in a nation, made on first use.
  TGPGeneralObject& Record(int32_t nation, int32_t idClass);
  // An object placed (not snapped) at (x, y) in its group's nation and entered in the cells.
  TGPObject& Place(int32_t idClass, int32_t x, int32_t y);
  // A ball flying from (x, y) in direction d at a steady speed (no acceleration).
  TGPObject& Ball(int32_t x, int32_t y, int32_t d, double speed = 4, int32_t idClass = clBallNormal);
  // The bat of class 1 standing on the bat line with its box's left edge at x.
  TGPObject& Bat(int32_t x, int32_t width = 80);
  TGPNation& NationOf(int32_t idClass);

  // One world step: every nation moves, then the collision requests are answered.
  void Tick() { kernel->MoveWorld(); }
  int32_t Score() const;
  // Commands of an opcode waiting in the command line.
  int32_t Queued(uint16_t opcode) const;

  std::unique_ptr<TGPKernel> kernel;
  TGPMap* map = nullptr;
  TGPField* score = nullptr;
  TGPField* difficulty = nullptr;
};

bool Overlap(const TRect& a, const TRect& b);
