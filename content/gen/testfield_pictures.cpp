// Draws the Testfield subject's unit pictures and its field background into a copy of its source folder and
// lists them in that folder's manifest, so that the data tool packs them with the rest of the subject.
//
//   testfield_pictures FOLDER
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "anim/picture_loading.h"
#include "sprites.h"

namespace fs = std::filesystem;

namespace {

// The unit names of the subject's picture set and the condition names of its slides.
struct Unit {
  const char* Name;
  std::function<Canvas(Mood)> Draw;
};

constexpr int32_t kFieldWidth = 576;
constexpr int32_t kFieldHeight = 512;

const char* const kConditions[] = {"Birth", "Quietness", "Work", "Move", "Attack", "Death", "Sail"};

Mood MoodOf(const std::string& condition) {
  if (condition == "Move" || condition == "Sail") return Mood::Moving;
  if (condition == "Attack") return Mood::Struck;
  if (condition == "Death") return Mood::Dying;
  return Mood::Calm;
}

// The subject's picture on the new-game screen (260 x 190): the field with rows of bricks, the
// bat and a ball on its way.
Canvas DrawPreview() {
  Canvas c = DrawField(260, 190);
  const Rgb colours[] = {Rgb8(220, 90, 70), Rgb8(240, 170, 60), Rgb8(90, 200, 120), Rgb8(140, 150, 170)};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 8; ++col) {
      const float cx = 22 + col * 31.0f, cy = 26 + row * 16.0f;
      const Rgb base = colours[(row + col / 3) % 4];
      c.Fill([=](float x, float y) { return RoundRectDistance(x, y, cx, cy, 13.5f, 6, 2.5f); },
             [=](float, float y) {
               return Mix(Mix(base, Rgb8(255, 255, 255), 0.35f), base * 0.6f, (y - cy + 6) / 12);
             });
    }
  }
  c.Fill([](float x, float y) { return RoundRectDistance(x, y, 130, 170, 22, 4, 4); },
         [](float, float y) { return Mix(Rgb8(235, 240, 250), Rgb8(90, 100, 120), (y - 166) / 8); });
  c.Fill([](float x, float y) { return CircleDistance(x, y, 150, 128, 5); },
         [](float x, float y) {
           const float nx = (x - 150) / 5, ny = (y - 128) / 5;
           return LitSphere(Rgb8(90, 210, 240), nx, ny, std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)), 20);
         });
  return c;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: testfield_pictures FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  const std::vector<Unit> units = {
      {"Bat", DrawBat},
      {"BrickSoft", [](Mood m) { return DrawBrick(1, m); }},
      {"BrickHard", [](Mood m) { return DrawBrick(2, m); }},
      {"BrickTough", [](Mood m) { return DrawBrick(3, m); }},
      {"BrickStone", [](Mood m) { return DrawBrick(256, m); }},
      {"Wanderer", DrawWanderer},
      {"Ball", [](Mood m) { return DrawBall(BallKind::Plain, m); }},
      {"BallBlast", [](Mood m) { return DrawBall(BallKind::Blast, m); }},
      {"BallPierce", [](Mood m) { return DrawBall(BallKind::Pierce, m); }},
      {"BallFast", [](Mood m) { return DrawBall(BallKind::Fast, m); }},
      {"Gate", DrawGate},
      {"BrickSmall", [](Mood m) { return DrawBrick(1, m, 0.5f); }},
      {"PrizeSplit", [](Mood m) { return DrawPrize(PrizeLook::Split, m); }},
      {"PrizeGlue", [](Mood m) { return DrawPrize(PrizeLook::Glue, m); }},
      {"PrizeSlow", [](Mood m) { return DrawPrize(PrizeLook::SlowBalls, m); }},
      {"PrizePierce", [](Mood m) { return DrawPrize(PrizeLook::Pierce, m); }},
      {"PrizeBlast", [](Mood m) { return DrawPrize(PrizeLook::Blast, m); }},
      {"PrizeFast", [](Mood m) { return DrawPrize(PrizeLook::FastBalls, m); }},
      {"PrizeScore", [](Mood m) { return DrawPrize(PrizeLook::Score, m); }},
      {"PrizeNet", [](Mood m) { return DrawPrize(PrizeLook::Net, m); }},
  };
  try {
    fs::create_directories(folder / "BMP_Unit");
    std::ofstream manifest(folder / "manifest", std::ios::app);
    manifest << "section BMP_Unit\n";
    for (const Unit& unit : units) {
      for (const char* condition : kConditions) {
        const std::string entry = std::string(unit.Name) + "_" + condition;
        const std::string file = "BMP_Unit/" + entry + ".bmp";
        const TBitmapImage image = unit.Draw(MoodOf(condition)).ToBitmap(kTransparentColor, FieldColour());
        WriteBytes(folder / file, EncodeBitmap24(image));
        manifest << "  raw " << entry << ' ' << file << '\n';
      }
    }
    // The field's one map element, named "Testfield" in the picture set; as large as the field.
    const fs::path field = "BMP_MapElement/Testfield.bmp";
    fs::create_directories(folder / "BMP_MapElement");
    WriteBytes(
        folder / field,
        EncodeBitmap24(DrawField(kFieldWidth, kFieldHeight).ToBitmap(kTransparentColor, FieldColour())));
    manifest << "section BMP_MapElement\n  raw Testfield " << field.string() << '\n';
    // The new-game screen lists a subject by its preview, named like the archive file.
    const fs::path preview = "PreView_Level/Testfield.bmp";
    fs::create_directories(folder / "PreView_Level");
    WriteBytes(folder / preview, EncodeBitmap24(DrawPreview().ToBitmap(kTransparentColor, FieldColour())));
    manifest << "section PreView_Level\n  raw Testfield " << preview.string() << '\n';
    if (!manifest) throw std::runtime_error("cannot write the manifest in " + folder.string());
  } catch (const std::exception& e) {
    std::cerr << "testfield_pictures: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
