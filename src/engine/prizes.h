#pragma once
#include <cstdint>
#include <vector>

#include "anim/class_groups.h"
#include "engine/order_kinds.h"

class TGPObject;
class TListStructure;

// One entry of a distribution table: a draw from 0..ChanceScale - 1 between Lower and Upper
// gives Class. Param is the record's AddParamInt1: for prizes, the effect code of a catch.
struct TPrizeEntry {
  int32_t Kind = 0;  // 1 prize, 2 target
  int32_t Lower = 0;
  int32_t Upper = 0;
  int32_t Param = 0;
  int32_t Class = 0;
};

// The prize rules' state shared with the game session: the session rebuilds the tables at every
// level start from the level's weights, counts the net's ticks and hands out the bonus lives;
// the prize effects read the tables, lay the net and earn the lives.
struct TPrizeRules {
  std::vector<TPrizeEntry> PrizeTable;   // nation 1: falling prizes
  std::vector<TPrizeEntry> TargetTable;  // nation 2: moving targets
  int32_t NetCounter = 0;                // ticks since the net was laid
  int32_t BonusLives = 0;                // lives earned by letters during the game
};
TPrizeRules& PrizeRules();

// Draws are taken from 0..kChanceScale - 1.
constexpr int32_t kChanceScale = 1000;
// The part of the draws a prize record of Weight gets among records weighing Total together:
// whole percent, so weights 1 and 2 get 330 and 660 and the last draws give nothing.
int32_t PrizeShare(int32_t weight, int32_t total);
// The part a target record gets: its weight in percent of the draws.
int32_t TargetShare(int32_t weight);

// The prize that the net makes pointless: it never falls while the net is laid.
constexpr int32_t kNetPrizeClass = 99;

// The prize class to drop when Object breaks, for a draw R in 0..999; -1 for none: an
// indestructible brick or a target drops nothing, a letter becomes the first one not yet
// collected, and a prize that is already falling does not fall twice.
int32_t PickPrizeClass(const TGPObject& object, int32_t r);
// The class of the target-table entry whose closed interval [Lower, Upper] holds R, or -1.
int32_t PickTargetClass(int32_t r);

// The bat (Catcher, or the last bat among Others that touches the prize) catches Prize: its
// effect is applied, the score grows by the prize's price and the prize leaves play. False when
// there is no such bat or Prize is not a prize.
bool CollectPrize(TListStructure* others, TGPObject* catcher, TGPObject& prize);

// The player pressed fire (Fire) or the launch key: the weapon fires, and the balls riding on
// the bat fly off, aimed by where they sit on it. Only while the bat is in its attack state.
void Launch(TGPObject& bat, bool fire);

// Sends off every object the carrier holds, aimed by where it sits (the carrier's SetKind with
// -kdCarrier).
void ReleaseCarried(TGPObject& carrier);

// The letters collected so far (bit i = letter i), as the prize-marker field holds them.
uint32_t CollectedLetters();

void InstallFallOrder();
