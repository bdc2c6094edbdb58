// Draws a shipped subject's pictures and writes the class descriptions that lay them out, into a
// copy of the subject's source folder, and lists both in that folder's manifest so that the data
// tool packs them with the rest. The subject's look follows the folder's name.
//
//   subject_pictures FOLDER
//
// Each unit is one table row: its class number, frame size, the number of frame columns (size
// steps of the bat, for example) and rows (animation phases), its standing order and how to draw
// one frame. Pictures and descriptions come from the same row, so they always agree.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "anim/picture_loading.h"
#include "platform/sys/text.h"
#include "subject_sprites.h"
#include "tiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFieldWidth = 576;
constexpr int32_t kFieldHeight = 512;
const char* const kConditions[] = {"Birth", "Quietness", "Work", "Move", "Attack", "Death", "Sail"};
constexpr int kBirth = 0, kDeath = 5;

Mood MoodOf(int condition) {
  if (condition == 3 || condition == 6) return Mood::Moving;
  if (condition == 4) return Mood::Struck;
  if (condition == kDeath) return Mood::Dying;
  return Mood::Calm;
}

// One frame: column, row, number of rows of this condition, condition index.
using FrameDrawer = std::function<Canvas(int col, int row, int rows, int condition)>;

struct Unit {
  std::string Name;
  int Id;
  int Width, Height;
  int Columns = 1;
  int AppearRows = 1;  // rows of the Birth and Death conditions (appearing, breaking)
  int MoveRows = 1;    // rows of the other conditions
  int Order = -1;      // the standing order type, -1 for none
  int Ticks = 0;       // ticks per animation row
  bool SizeSteps = false;
  // The bat, the balls and the exit token start moving: their first description (the one a new
  // object takes) is the moving one.
  bool MovesFirst = false;
  int IncSize = 0, DefaultStep = 0;
  int BaseLeft = 0, BaseTop = 0, BaseRight = 0, BaseBottom = 0;
  FrameDrawer Draw;
};

// Places `part` in the middle of a frame-sized cell of `sheet`.
void Paste(TBitmapImage& sheet, const TBitmapImage& part, int32_t left, int32_t top, int32_t w, int32_t h) {
  const int32_t ox = left + (w - part.Width) / 2, oy = top + (h - part.Height) / 2;
  for (int32_t y = 0; y < part.Height; ++y)
    for (int32_t x = 0; x < part.Width; ++x) {
      const int32_t sx = ox + x, sy = oy + y;
      if (sx < 0 || sy < 0 || sx >= sheet.Width || sy >= sheet.Height) continue;
      sheet.Pixels[static_cast<size_t>(sy) * static_cast<size_t>(sheet.Width) + static_cast<size_t>(sx)] =
          part.Pixel(x, y);
    }
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

int RowsOf(const Unit& u, int condition) {
  return condition == kBirth || condition == kDeath ? u.AppearRows : u.MoveRows;
}

std::string Description(const Unit& u) {
  std::ostringstream out;
  const int moving[] = {3, 0, 1, 2, 4, 5, 6};
  for (int i = 0; i < 7; ++i) {
    const int k = u.MovesFirst ? moving[i] : i;
    const int rows = RowsOf(u, k);
    out << "object " << u.Name << kConditions[k] << ": TOneSlide\n"
        << "  IDSlide = '" << u.Name << '_' << kConditions[k] << "'\n"
        << "  IDName = " << u.Id << "\n  IDCondition = " << k + 1 << '\n'
        << "  PatternWidth = " << u.Width << "\n  PatternHeight = " << u.Height << '\n'
        << "  LinesWidth = " << u.Columns << "\n  LinesHeight = " << rows << '\n'
        << "  BaseLeft = " << u.BaseLeft << "\n  BaseTop = " << u.BaseTop << '\n'
        << "  BaseRight = " << u.BaseRight << "\n  BaseBottom = " << u.BaseBottom << '\n';
    if (rows > 1) out << "  HTicksPerChange = " << u.Ticks << '\n';
    if (u.Order >= 0) out << "  Ord_Default = 1\n  Type_Ord_Default = " << u.Order << '\n';
    if (u.SizeSteps) out << "  StyleAniSprite = swSize\n  IncSize = " << u.IncSize << '\n';
    if (u.DefaultStep != 0) out << "  DefaultAniSprite = " << u.DefaultStep << '\n';
    out << "end\n";
  }
  return out.str();
}

// A unit of one frame size whose base rectangle is the whole frame.
Unit Plain(std::string name, int id, int w, int h, FrameDrawer draw) {
  Unit u;
  u.Name = std::move(name);
  u.Id = id;
  u.Width = w;
  u.Height = h;
  u.BaseRight = w;
  u.BaseBottom = h;
  u.Draw = std::move(draw);
  return u;
}

float Phase(int row, int rows) {
  return rows > 1 ? static_cast<float>(row) / static_cast<float>(rows - 1) : 1.0f;
}

// The prize classes and the effect each one carries in the shipped levels.
struct PrizeKind {
  int Id;
  const char* Name;
  int Effect;
};

// Class 123 takes the glue off the bat in the cold subjects and the gun in the others.
bool Unglues(const Look& look) { return look.Name == "Glacier" || look.Name == "Mosaic"; }

std::vector<PrizeKind> PrizeKinds(const Look& look) {
  std::vector<PrizeKind> kinds = {
      {11, "PrizeLonger", 0},   {42, "PrizeSplit", 1},
      {43, "PrizeGlue", 7},     {44, "PrizeSlow", 30},
      {45, "PrizePierce", 4},   {46, "PrizeBigBalls", 2},
      {47, "PrizeBlast", 6},    {48, "PrizeFast", 31},
      {49, "PrizeGun", 3},      {50, "PrizeFreeBat", 5},
      {51, "PrizeHelper", 8},   {52, "PrizeSweep", 10},
      {53, "PrizeQuake", 11},   {54, "PrizeSnipe", 15},
      {55, "PrizeShorter", 16}, {56, "PrizeStun", 17},
      {57, "PrizeSwapX", 19},   {58, "PrizeSwapY", 20},
      {59, "PrizeQuick", 21},   {60, "PrizeReverse", 22},
      {61, "PrizeShake", 24},   {91, "PrizeSluggish", 23},
      {92, "PrizeVisitor", 25}, {93, "PrizeSkull", 26},
      {94, "PrizeMirror", 27},  {95, "PrizeExit", 28},
      {96, "PrizeShower", 29},  {97, "PrizeBounty", 32},
      {98, "PrizeCascade", 34}, {99, "PrizeNet", 9},
      {120, "PrizeDrone", 35},  {121, "PrizeCurve", 50},
      {122, "PrizeUnfree", 53}, {123, Unglues(look) ? "PrizeUnglue" : "PrizeDisarm", Unglues(look) ? 54 : 52},
  };
  return kinds;
}

std::vector<Unit> Units(const Look& look) {
  std::vector<Unit> units;
  // The bat: five sizes as columns, from 48 to 112 pixels, 80 at the start.
  Unit bat = Plain("Bat", 1, 128, 16, [look](int col, int, int, int k) {
    return DrawSizedBat(look, 128, 48.0f + 16.0f * static_cast<float>(col), MoodOf(k), false);
  });
  bat.Columns = 5;
  bat.SizeSteps = true;
  bat.IncSize = 8;
  bat.DefaultStep = 2;
  bat.BaseLeft = 40;
  bat.BaseRight = 88;
  bat.MovesFirst = true;
  units.push_back(bat);
  Unit helper = Plain("Helper", 2, 64, 16,
                      [look](int, int, int, int k) { return DrawSizedBat(look, 64, 60, MoodOf(k), true); });
  helper.Order = 8;
  helper.MovesFirst = true;
  units.push_back(helper);
  // Targets.
  Unit drone = Plain("Drone", 3, 32, 32, [](int, int, int, int k) { return DrawWanderer(MoodOf(k)); });
  drone.Order = 10;
  units.push_back(drone);
  Unit shot = Plain("Shot", 7, 8, 16, [](int, int, int, int k) { return DrawShot(MoodOf(k)); });
  shot.Order = 6;
  units.push_back(shot);
  for (const PrizeKind& p : PrizeKinds(look)) {
    Unit u = Plain(p.Name, p.Id, 32, 16,
                   [e = p.Effect](int, int, int, int k) { return DrawEffectPrize(e, 0, MoodOf(k)); });
    u.Order = 5;
    units.push_back(u);
  }
  const char* const letters = "TEZBROL";
  for (int i = 0; i < 7; ++i) {
    Unit u = Plain(std::string("Letter") + letters[i], 124 + i, 32, 16,
                   [c = letters[i]](int, int, int, int k) { return DrawEffectPrize(33, c, MoodOf(k)); });
    u.Order = 5;
    units.push_back(u);
  }
  // Bricks of toughness 1 to 5 and stone: four rows of appearing, four of breaking; on the fine
  // grid also the coloured tiles.
  struct BrickKind {
    const char* Name;
    int Id;
    int Toughness;  // the most hits it takes: one column per hit left; 256 for stone
    Rgb Face;
  };
  std::vector<BrickKind> bricks = {{"Brick1", 12, 1, look.Bricks[0]}, {"Brick2", 13, 2, look.Bricks[1]},
                                   {"Brick3", 14, 3, look.Bricks[2]}, {"Brick4", 16, 4, look.Bricks[3]},
                                   {"Brick5", 17, 5, look.Bricks[4]}, {"Stone", 15, 256, look.Stone}};
  if (look.BrickWidth < 64)
    for (const Tile& t : kTiles) bricks.push_back({t.Name, t.Id, kTileToughness, Rgb8(t.R, t.G, t.B)});
  const int bw = look.BrickWidth, bh = look.BrickWidth / 2;
  for (const BrickKind& b : bricks) {
    const int t = b.Toughness;
    const bool stone = t >= 256;
    // A hit moves the brick one column to the left.
    Unit u = Plain(b.Name, b.Id, bw, bh, [look, b, stone](int col, int row, int rows, int k) {
      const int t = b.Toughness;
      const Rgb face = b.Face;
      const int left = stone ? t : col + 1;
      // A tile's hits differ from level to level: it tells those left by its studs alone.
      const int most = b.Id >= kTiles[0].Id ? left : t;
      if (k == kBirth) return DrawGlossyTile(look, face, stone, most, left, Mood::Calm, Phase(row, rows), 0);
      if (k == kDeath)
        return DrawGlossyTile(look, face, stone, most, left, Mood::Dying, 1, Phase(row, rows) * 0.9f);
      return DrawGlossyTile(look, face, stone, most, left, MoodOf(k), 1, 0);
    });
    if (!stone) {
      u.Columns = t;
      u.DefaultStep = t - 1;
    }
    u.AppearRows = 4;
    u.Ticks = 3;
    units.push_back(u);
  }
  Unit wanderer = Plain("Wanderer", 32, 32, 32, [](int, int, int, int k) { return DrawWanderer(MoodOf(k)); });
  wanderer.Order = 7;
  units.push_back(wanderer);
  Unit hunter = Plain("Hunter", 33, 32, 32, [](int, int, int, int k) { return DrawHunter(MoodOf(k)); });
  hunter.Order = 9;
  units.push_back(hunter);
  // A target that shows up for a while and is gone again.
  Unit blinker = Plain("Blinker", 34, 32, 32, [](int, int, int, int k) {
    return DrawWanderer(k == kDeath ? Mood::Dying : Mood::Struck);
  });
  blinker.Order = 13;
  units.push_back(blinker);
  const BallKind balls[] = {BallKind::Plain, BallKind::Blast, BallKind::Pierce, BallKind::Fast};
  const char* const ballNames[] = {"Ball", "BallBlast", "BallPierce", "BallFast"};
  for (int i = 0; i < 4; ++i) {
    Unit u = Plain(ballNames[i], 62 + i, 16, 16,
                   [b = balls[i]](int, int, int, int k) { return DrawBall(b, MoodOf(k)); });
    u.Order = 4;
    u.MovesFirst = true;
    units.push_back(u);
  }
  Unit token = Plain("ExitToken", 69, 24, 24, [](int, int row, int rows, int k) {
    return DrawExitToken(MoodOf(k), Phase(row, rows));
  });
  token.Order = 4;
  token.MovesFirst = true;
  token.MoveRows = 5;
  token.AppearRows = 5;
  token.Ticks = 4;
  units.push_back(token);
  Unit deflector = Plain("Vortex", 70, 64, 64, [](int, int row, int rows, int k) {
    return DrawDeflector(MoodOf(k), static_cast<float>(row) / static_cast<float>(rows));
  });
  deflector.Order = 14;
  deflector.MoveRows = 4;
  deflector.AppearRows = 4;
  deflector.Ticks = 5;
  units.push_back(deflector);
  Unit gate = Plain("Gate", 112, 32, 32, [](int, int, int, int k) { return DrawGate(MoodOf(k)); });
  units.push_back(gate);
  Unit builder = Plain("Builder", 118, bw, bh,
                       [look](int, int row, int rows, int) { return DrawBuilder(look, Phase(row, rows)); });
  builder.Order = 12;
  builder.AppearRows = 8;
  builder.MoveRows = 8;
  builder.Ticks = 6;
  units.push_back(builder);
  return units;
}

// An effect class: its number in the effect list, frame size, frames across (sizes of the bat
// for marks that follow it) and down, how it is placed, and how long it lives.
struct Effect {
  std::string Name;
  int Id;
  int Width, Height;
  int Columns, Rows;
  const char* Imposition;
  int Ticks;
  int Lifes;
  std::function<Canvas(int col, int row)> Draw;
};

std::vector<Effect> Effects(const Look& look) {
  const auto mark = [](BatMark m) {
    return
        [m](int col, int row) { return DrawBatMark(m, 48.0f + 16.0f * static_cast<float>(col), row / 2.0f); };
  };
  const char* const letters = " TEZBROL";
  return {
      // The side panel's gauges, by the class numbers of the built-in panels.
      {"PlayerBadge", 2, 32, 32, 1, 1, "siNo", 0, 0, [look](int, int) { return DrawBatBadge(look); }},
      {"ChargeBar", 17, 160, 14, 11, 1, "siNo", 0, 0,
       [](int col, int) { return DrawChargeBar(col / 10.0f); }},
      {"LifeBall", 18, 18, 18, 1, 1, "siNo", 0, 0, [](int, int) { return DrawLifeBall(); }},
      {"LetterSlot", 19, 20, 20, 8, 1, "siNo", 0, 0,
       [letters](int col, int) { return DrawLetterSlot(col == 0 ? 0 : letters[col]); }},
      {"OneStar", 23, 120, 36, 1, 1, "siNo", 0, 0, [](int, int) { return DrawStars(1); }},
      {"TwoStars", 24, 120, 36, 1, 1, "siNo", 0, 0, [](int, int) { return DrawStars(2); }},
      {"ThreeStars", 25, 120, 36, 1, 1, "siNo", 0, 0, [](int, int) { return DrawStars(3); }},
      {"ScoreCoin", 27, 20, 20, 1, 1, "siNo", 0, 0, [](int, int) { return DrawCoin(); }},
      {"Spark", 10, 32, 32, 6, 1, "siOffset", 2, 12, [](int col, int) { return DrawSpark(col / 5.0f); }},
      {"FreeBatGlow", 4, 128, 16, 5, 2, "siScaling", 8, 0, mark(BatMark::Free)},
      {"GlueDrops", 8, 128, 16, 5, 2, "siScaling", 8, 0, mark(BatMark::Glue)},
      {"SlowChill", 9, 128, 16, 5, 2, "siScaling", 8, 0, mark(BatMark::Slow)},
      {"NetRope", 16, 64, 10, 4, 1, "siStandart", 4, 0, [](int col, int) { return DrawNetRope(col / 4.0f); }},
  };
}

// The side panels by their class numbers: the board beside the field and the strip of lives
// below it.
struct Panel {
  const char* Name;
  int Id;
  int Left, Top, Width, Height;
};

std::vector<Panel> Panels() {
  return {{"SideBoard", 1, 596, 16, 196, 512}, {"LivesStrip", 2, 16, 536, 576, 48}};
}

std::string EffectDescription(const Effect& e) {
  std::ostringstream out;
  out << "object " << e.Name << ": TOneEffects\n  IDClasse = '" << e.Name << "'\n  IDName = " << e.Id
      << "\n  PatternWidth = " << e.Width << "\n  PatternHeight = " << e.Height
      << "\n  LinesWidth = " << e.Columns << "\n  LinesHeight = " << e.Rows
      << "\n  HTicksPerChange = " << e.Ticks << "\n  TimeLifes = " << e.Lifes
      << "\n  StyleImposition = " << e.Imposition << "\nend\n";
  return out.str();
}

// The unit names by class number, the backgrounds and the effects; cursors and gauges are none.
std::string PictureSet(const Look& look, const std::vector<Unit>& units, int backgrounds,
                       const std::string& subject) {
  std::map<int, std::string> names;
  for (const Unit& u : units) names[u.Id] = u.Name;
  std::ostringstream out;
  out << "[1]\n";
  for (int id = 1; id <= 156; ++id) {
    auto it = names.find(id);
    out << (it != names.end() ? it->second : "Unused" + std::to_string(id)) << '\n';
  }
  out << "[2]\n";
  for (int i = 1; i <= backgrounds; ++i) out << subject << "Ground" << i << '\n';
  out << "[3]\n[4]\n";
  std::map<int, std::string> effects;
  for (const Effect& e : Effects(look)) effects[e.Id] = e.Name;
  for (int id = 1; id <= effects.rbegin()->first; ++id)
    out << (effects.count(id) != 0 ? effects[id] : "Unused" + std::to_string(id)) << '\n';
  out << "[5]\n";
  for (const Panel& p : Panels()) out << p.Name << '\n';
  return out.str();
}

// The subject's picture on the new-game screen (260 x 190): its ground, a few rows of its
// bricks, the bat and a ball.
Canvas DrawPreview(const Look& look) {
  Canvas c = DrawTexturedField(look, 0, 260, 190);
  // On the fine grid, twice as many bricks in the tiles' colours, in diagonal bands.
  const bool fine = look.BrickWidth < 64;
  const int rows = fine ? 7 : 4, cols = fine ? 16 : 8;
  const float step = fine ? 15.5f : 31.0f;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      const float cx = (fine ? 14.5f : 22) + col * step,
                  cy = (fine ? 22 : 26) + row * step / 2 + (fine ? 0 : 0.5f);
      const Tile& tile = kTiles[static_cast<size_t>(col + row) % std::size(kTiles)];
      const Rgb base = fine ? Rgb8(tile.R, tile.G, tile.B) : look.Bricks[(row + col / 3) % 5];
      const float hw = fine ? 6.5f : 13.5f, hh = fine ? 3 : 6;
      c.Fill([=](float x, float y) { return RoundRectDistance(x, y, cx, cy, hw, hh, fine ? 1.5f : 2.5f); },
             [=](float, float y) {
               return Mix(Mix(base, Rgb8(255, 255, 255), 0.35f), base * 0.6f, (y - cy + hh) / (2 * hh));
             });
    }
  c.Fill([](float x, float y) { return RoundRectDistance(x, y, 130, 170, 22, 4, 4); },
         [&](float, float y) { return Mix(look.BatBody, look.BatBody * 0.4f, (y - 166) / 8); });
  c.Fill([](float x, float y) { return CircleDistance(x, y, 150, 128, 5); },
         [](float, float) { return Rgb8(235, 238, 245); });
  return c;
}

void Generate(const fs::path& folder) {
  const std::string name = folder.filename().string();
  const Look look = LookOf(name);
  const int backgrounds = 4;
  const std::vector<Unit> units = Units(look);
  const Rgb edge = Mix(look.FieldTop, look.FieldBottom, 0.5f);

  for (const char* dir :
       {"BMP_Unit", "Classes_Unit", "BMP_MapElement", "Classes_MapElement", "PreView_Level", "Strings"})
    fs::create_directories(folder / dir);
  std::ofstream manifest(folder / "manifest", std::ios::app);
  manifest << "section Classes_Unit\n";
  for (const Unit& u : units) {
    const std::string file = "Classes_Unit/" + u.Name + ".txt";
    std::ofstream(folder / file) << Description(u);
    manifest << "  component " << u.Name << ' ' << file << '\n';
  }
  manifest << "section BMP_Unit\n";
  for (const Unit& u : units) {
    for (int k = 0; k < 7; ++k) {
      const int rows = RowsOf(u, k);
      TBitmapImage sheet;
      sheet.Width = u.Width * u.Columns;
      sheet.Height = u.Height * rows;
      sheet.Pixels.assign(static_cast<size_t>(sheet.Width) * static_cast<size_t>(sheet.Height),
                          kTransparentColor);
      for (int row = 0; row < rows; ++row)
        for (int col = 0; col < u.Columns; ++col)
          Paste(sheet, u.Draw(col, row, rows, k).ToBitmap(kTransparentColor, edge), col * u.Width,
                row * u.Height, u.Width, u.Height);
      const std::string entry = u.Name + "_" + kConditions[k];
      const std::string file = "BMP_Unit/" + entry + ".bmp";
      WriteBytes(folder / file, EncodeBitmap24(sheet));
      manifest << "  raw " << entry << ' ' << file << '\n';
    }
  }
  // One background per group of levels; a level names its ground in its "Elements" line.
  manifest << "section Classes_MapElement\n";
  for (int i = 1; i <= backgrounds; ++i) {
    const std::string ground = name + "Ground" + std::to_string(i);
    std::ofstream(folder / ("Classes_MapElement/" + ground + ".txt"))
        << "object " << ground << ": TOneSlide\n  IDSlide = '" << ground << "'\n  IDName = " << i
        << "\n  IDCondition = 1\n  PatternWidth = " << kFieldWidth << "\n  PatternHeight = " << kFieldHeight
        << "\n  LinesWidth = 1\n  LinesHeight = 1\n  BaseRight = " << kFieldWidth
        << "\n  BaseBottom = " << kFieldHeight << "\nend\n";
    manifest << "  component " << ground << " Classes_MapElement/" << ground << ".txt\n";
  }
  manifest << "section BMP_MapElement\n";
  for (int i = 1; i <= backgrounds; ++i) {
    const std::string ground = name + "Ground" + std::to_string(i);
    const std::string file = "BMP_MapElement/" + ground + ".bmp";
    WriteBytes(folder / file, EncodeBitmap24(DrawTexturedField(look, i - 1, kFieldWidth, kFieldHeight)
                                                 .ToDitheredBitmap(kTransparentColor, edge)));
    manifest << "  raw " << ground << ' ' << file << '\n';
  }
  // Effects: the bat's marks, the net and the sparks a script lights.
  fs::create_directories(folder / "Classes_Effects");
  fs::create_directories(folder / "BMP_Effects");
  manifest << "section Classes_Effects\n";
  for (const Effect& e : Effects(look)) {
    const std::string file = "Classes_Effects/" + e.Name + ".txt";
    std::ofstream(folder / file) << EffectDescription(e);
    manifest << "  component " << e.Name << ' ' << file << '\n';
  }
  manifest << "section BMP_Effects\n";
  for (const Effect& e : Effects(look)) {
    TBitmapImage sheet;
    sheet.Width = e.Width * e.Columns;
    sheet.Height = e.Height * e.Rows;
    sheet.Pixels.assign(static_cast<size_t>(sheet.Width) * static_cast<size_t>(sheet.Height),
                        kTransparentColor);
    for (int row = 0; row < e.Rows; ++row)
      for (int col = 0; col < e.Columns; ++col)
        Paste(sheet, e.Draw(col, row).ToBitmap(kTransparentColor, edge), col * e.Width, row * e.Height,
              e.Width, e.Height);
    const std::string file = "BMP_Effects/" + e.Name + ".bmp";
    WriteBytes(folder / file, EncodeBitmap24(sheet));
    manifest << "  raw " << e.Name << ' ' << file << '\n';
  }
  // The side panels' boards.
  fs::create_directories(folder / "Classes_Interface");
  fs::create_directories(folder / "BMP_Interface");
  manifest << "section Classes_Interface\n";
  for (const Panel& p : Panels()) {
    const std::string file = "Classes_Interface/" + std::string(p.Name) + ".txt";
    std::ofstream(folder / file) << "object " << p.Name << ": TOneInterface\n  IDClasse = '" << p.Name
                                 << "'\n  IDName = " << p.Id << "\n  PatternWidth = " << p.Width
                                 << "\n  PatternHeight = " << p.Height
                                 << "\n  LinesWidth = 1\n  LinesHeight = 1\n  Left = " << p.Left
                                 << "\n  Top = " << p.Top << "\nend\n";
    manifest << "  component " << p.Name << ' ' << file << '\n';
  }
  manifest << "section BMP_Interface\n";
  for (const Panel& p : Panels()) {
    const std::string file = "BMP_Interface/" + std::string(p.Name) + ".bmp";
    WriteBytes(
        folder / file,
        EncodeBitmap24(
            DrawPanelBoard(look, p.Width, p.Height).ToDitheredBitmap(kTransparentColor, Rgb8(0, 0, 0))));
    manifest << "  raw " << p.Name << ' ' << file << '\n';
  }
  const std::string preview = "PreView_Level/" + name + ".bmp";
  WriteBytes(folder / preview, EncodeBitmap24(DrawPreview(look).ToDitheredBitmap(kTransparentColor, edge)));
  manifest << "section PreView_Level\n  raw " << name << ' ' << preview << '\n';
  std::ofstream(folder / "Strings/PixSetGP.txt") << PictureSet(look, units, backgrounds, name);
  manifest << "section Strings\n  pixset PixSetGP Strings/PixSetGP.txt\n";
  if (!manifest) throw std::runtime_error("cannot write the manifest in " + folder.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: subject_pictures FOLDER\n";
    return 2;
  }
  try {
    Generate(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "subject_pictures: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
