/*
 * Turns a SubjectPlan into level text: SubjectText writes the subject's head, then WriteLevel
 * appends one block per level. A level's index drives the rising difficulty in two ways: Progress
 * scales speeds, hits, percentages and prize weights, while the FirstLevel columns of the prize
 * and target tables decide what may appear at all. Legend translates each grid character into
 * object fields, so a new character needs an entry there or in the tile table before a plan can
 * use it. Unknown characters and rows wider than the field throw, which ends the whole text.
 */
#include "level_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tiles.h"

namespace {

// FirstLevel counts from 0 and is compared with the level's index, so an entry with 15 needs a
// subject of at least 16 levels to appear.
struct Prize {
  int Id;
  int Effect;
  bool Good;   // helps the player; the others hinder
  int Weight;  // its share at the first level it comes in
  int FirstLevel;
};

// Every prize class with its effect code, in the order they come into a subject: the plain
// helpers first, the tricks later.
std::vector<Prize> Prizes(int lastEffect) {
  // The table is built per call because the effect of class 123, the last entry, comes from the
  // plan.
  return {{11, 0, true, 8, 0},
          {42, 1, true, 10, 0},
          {43, 7, true, 6, 0},
          {44, 30, true, 6, 0},
          {124, 33, true, 3, 0},
          {45, 4, true, 4, 1},
          {46, 2, true, 5, 1},
          {48, 31, false, 2, 1},
          {49, 3, true, 5, 2},
          {47, 6, true, 4, 2},
          {50, 5, true, 3, 3},
          {55, 16, false, 3, 3},
          {99, 9, true, 4, 4},
          {51, 8, true, 2, 4},
          {56, 17, false, 2, 5},
          {59, 21, true, 2, 5},
          {52, 10, true, 1, 6},
          {95, 28, true, 1, 6},
          {60, 22, false, 2, 7},
          {53, 11, true, 1, 7},
          {61, 24, false, 2, 8},
          {54, 15, true, 1, 8},
          {57, 19, false, 1, 9},
          {58, 20, false, 1, 9},
          {91, 23, false, 2, 10},
          {96, 29, true, 1, 10},
          {92, 25, false, 2, 11},
          {97, 32, true, 1, 11},
          {93, 26, false, 1, 12},
          {98, 34, false, 1, 12},
          {94, 27, false, 1, 13},
          {120, 35, false, 2, 13},
          {121, 50, false, 2, 14},
          {122, 53, false, 1, 14},
          {123, lastEffect, false, 1, 15}};
}

// The first entry must keep FirstLevel 0: WriteLevel divides by the number of kinds admitted so
// far, and this entry keeps that number above zero.
struct Target {
  int Id;
  int Toughness;
  int Price;
  int FirstLevel;
};

// The wanderer, the hunter (whose script lights sparks when it is hit), the drone and the
// blinker that comes and goes.
const Target kTargets[] = {{32, 2, 50, 0}, {33, 3, 80, 3}, {3, 2, 60, 8}, {34, 1, 40, 13}};

// Rounds to the nearest whole number, halves away from zero, unlike the truncating casts in
// Legend.
int Round(float v) { return static_cast<int>(std::lround(v)); }

// The legend line of a grid character at a level's progress.
std::string Legend(char cell, float progress) {
  // The fixed characters are tested before the tile table, so a tile whose Cell is 1 to 5, X, o, V
  // or b would never be reached.
  std::ostringstream out;
  out << "    legend " << cell << ' ';
  if (cell >= '1' && cell <= '5') {
    // Later levels lift every brick by up to two hits.
    const int hits = std::min(5, cell - '0' + static_cast<int>(progress * 2.4f));
    // Indexed by hits - 1. A 3 at progress 0.5 gains int(1.2) = 1 hit, so it becomes class 16 with
    // 4 hits; a 4 at progress 1 would reach 6 and is held at 5. Class 15 is left out because it is
    // the stone.
    const int classes[] = {12, 13, 14, 16, 17};
    out << "ClassID=" << classes[hits - 1] << " Toughness=" << hits << " PriceForDeath=" << 10 * hits
        << " Weight=1 SizeStep=" << hits - 1;
  } else if (cell == 'X') {
    out << "ClassID=15 Toughness=256 PriceForDeath=0 Weight=0";
  } else if (cell == 'o') {
    out << "ClassID=112 Toughness=256 Weight=0";
  } else if (cell == 'V') {
    out << "ClassID=70 Toughness=256 AddParamInt1=0 AddParamInt2=1 Weight=0";
  } else if (cell == 'b') {
    out << "ClassID=118 Toughness=256 AddParamInt1=12 AddParamInt2=1 Weight=0";
  } else {
    const Tile* tile =
        std::find_if(std::begin(kTiles), std::end(kTiles), [&](const Tile& t) { return t.Cell == cell; });
    if (tile == std::end(kTiles)) throw std::runtime_error(std::string("no legend for the cell ") + cell);
    // At progress 1 the product equals kTileToughness itself; the min keeps the total at
    // kTileToughness instead of one more.
    const int hits = 1 + std::min(kTileToughness - 1, static_cast<int>(progress * kTileToughness));
    out << "ClassID=" << tile->Id << " Toughness=" << hits << " PriceForDeath=" << 10 * hits
        << " Weight=1 SizeStep=" << hits - 1;
  }
  return out.str();
}

const char* const kFalling = "Active=1 X=0 Y=0 MinSpeed=2 MaxSpeed=4 MaxSpeedUp=0.05 Toughness=1";

void WriteLevel(std::ostream& out, const SubjectPlan& plan, size_t index) {
  const LevelPlan& level = plan.Levels[index];
  const size_t count = plan.Levels.size();
  const float p = Progress(index, count);
  // Splits the levels into four runs by integer division: with 16 levels, indexes 0 to 3 give 0
  // and 12 to 15 give 3. The music is spread the same way over its own count, so the plan needs at
  // least one piece.
  const size_t group = index * 4 / count;
  out << "\nlevel " << index + 1 << ' ' << (index == 0 ? 0 : 1) << '\n'
      << "  LevelName = " << level.Name << '\n'
      << "  MusicName = " << plan.Music[index * plan.Music.size() / count] << '\n'
      << "  DifficultyPairs = 8 30, 12 30, 16 30, 0 0, 0 0, 0 0\n  Unused1 = 0\n  Unused2 = 0\n"
      << "  PercentA = " << Round(34 - 12 * p) << "\n  PercentB = " << Round(10 + 25 * p) << '\n'
      << "  PerDifficulty = " << 1 + Round(2 * p) << "\n  Elements = " << group + 1 << " 0\n"
      << "  BaseCount = 6\n  BatY = 470\n  Nation5Value = 0\n  LevelValueA = 100\n  LevelValueB = 300\n"
      << "  GaugeMaximum = " << Round(600 - 200 * p) << '\n';
  out << "  nation 3\n    object ClassID=1 Active=1 X=264 Y=470 MinSpeed=4 MaxSpeed=12 MaxSpeedUp=1.5 "
         "Toughness=256 AddParamInt1=400 SizeStep=2\n";
  out << "  nation 4\n    object ClassID=62 Active=1 X=320 Y=454 MinSpeed=" << 4 + Round(p)
      << " MaxSpeed=" << 9 + Round(3 * p) << " MaxSpeedUp=0.05 MaxDamage=1 AddParamInt1=600\n";
  out << "  nation 0\n";
  // A map gives one legend line per distinct character, in a fixed character order, so the same
  // plan yields the same text.
  std::map<char, bool> cells;
  for (const std::string& row : level.Rows)
    for (const char c : row)
      if (c != '.') cells[c] = true;
  for (const auto& [cell, used] : cells) out << Legend(cell, p) << '\n';
  out << "    grid 0 32 " << plan.CellWidth << ' ' << plan.CellWidth / 2 << '\n';
  // 576 is the FieldWidth that SubjectText writes. Cells of 64 give 9 columns.
  const size_t width = static_cast<size_t>(576 / plan.CellWidth);
  for (const std::string& row : level.Rows) {
    if (row.size() > width)
      throw std::runtime_error(level.Name + ": a row of " + std::to_string(row.size()) + " cells, not " +
                               std::to_string(width));
    // A shorter row is centred.
    const size_t left = (width - row.size()) / 2;
    out << "      " << std::string(left, '.') << row << std::string(width - row.size() - left, '.') << '\n';
  }
  out << "  nation 1\n";
  for (const Prize& prize : Prizes(plan.LastPrizeEffect)) {
    if (static_cast<size_t>(prize.FirstLevel) > index) continue;
    // Helpers grow rarer and hindrances commoner as the levels go on.
    const int weight =
        std::max(1, Round(static_cast<float>(prize.Weight) * (prize.Good ? 1 - 0.3f * p : 0.6f + 0.8f * p)));
    out << "    object ClassID=" << prize.Id << ' ' << kFalling << " PriceForDeath="
        << (prize.Id == 124 ? 100
            : prize.Good    ? 50
                            : 20)
        << " AddParamInt1=" << prize.Effect << " Weight=" << weight << '\n';
  }
  out << "  nation 2\n";
  int kinds = 0;
  // The kinds are counted first because every line's weight depends on the total: 100, 50, 33 or
  // 25 each for one to four kinds.
  for (const Target& t : kTargets) kinds += static_cast<size_t>(t.FirstLevel) <= index ? 1 : 0;
  for (const Target& t : kTargets)
    if (static_cast<size_t>(t.FirstLevel) <= index)
      out << "    object ClassID=" << t.Id
          << " Active=1 X=256 Y=224 MinSpeed=2 MaxSpeed=3 MaxSpeedUp=0.05 Toughness=" << t.Toughness
          << " PriceForDeath=" << t.Price << " Weight=" << 100 / kinds << '\n';
}

}  // namespace

float Progress(size_t index, size_t count) {
  // A single level counts as the first and gets 0, which also avoids dividing by zero.
  return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0;
}

std::string SubjectText(const SubjectPlan& plan) {
  std::ostringstream out;
  out << "# " << plan.Name << ": " << plan.Summary << "\n"
      << "# Written by content/gen/subject_levels from the level plans in content/gen/"
      << "; the legend gives each grid character's object fields.\n"
      << "PictureSetName = " << plan.Name
      << ".pix\nPanelScripts = 0\nUnused1 = 0\nViewLeft = 16\nViewTop = 16\n"
      << "FieldWidth = 576\nFieldHeight = 512\nUnused2 = 0\nIdentification = \\0 0 0 \\0 0 0\n"
      << "panel 1 0 0 0 0 0 0 Board\npanel 2 0 0 0 0 0 0 Lives\n";
  for (size_t i = 0; i < plan.Levels.size(); ++i) WriteLevel(out, plan, i);
  return out.str();
}
