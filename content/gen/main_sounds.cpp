// Synthesises a wave for every sound number the game plays, and the "ListWave" table that maps
// the numbers to their entries, into a copy of the main archive's source folder; both are listed
// in that folder's manifest so that the data tool packs them.
//
//   main_sounds FOLDER
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "audio/sound_numbers.h"
#include "data/streams.h"
#include "synth.h"

namespace fs = std::filesystem;
using namespace synth;

namespace {

// One row of the table built by Effects(). Number serves both as the number the game plays and as
// the line of the name table the entry name goes to, so each row needs a number of its own. With
// two rows on one number, the later name would replace the earlier in ListWave.
struct Effect {
  int32_t Number;
  const char* Name;  // the entry name in section "Wav"
  double Peak;       // frequent small sounds are quieter than events
  // Kept as a function so that building the table synthesises nothing. The loop in main calls it
  // once per row and writes the wave before going on to the next.
  std::function<Signal()> Make;
};

// Turns a group index into the first sound number of that group. The index goes straight into
// kBases, so it must be one of the table's positions.
int32_t Base(int group) { return sound::kBases[group]; }

// A short pitched knock: the bounces of balls, prizes and shots.
Signal Pock(double from, double to, double seconds) {
  // The body glides between the two pitches over the whole length, and the third of the length at
  // the end scales the tail with it. The short noise burst mixed in at the start gives the knock
  // its click.
  Signal s = Tone(Wave::Sine, Sweep(from, to, seconds), seconds, 0.001, seconds / 3);
  Mix(s, Noise(0.01, 6000, 1500, 0.0005, 0.003, 7), 0, 0.3);
  return s;
}

// A dull knock with body: the bat.
Signal Thud(double hz, double seconds) {
  // The pitch drops from 1.6 times hz to hz within the first 0.03 seconds and then holds, which
  // gives the blow its weight: Thud(300, 0.1) falls from 480 to 300.
  Signal s = Tone(Wave::Sine, Sweep(hz * 1.6, hz, 0.03), seconds, 0.001, seconds / 4);
  // The overtone sits slightly off the octave, 603 instead of 600 for a thud at 300, so the two
  // tones drift against each other instead of fusing into one.
  Mix(s, Tone(Wave::Triangle, Steady(hz * 2.01), seconds, 0.001, seconds / 8), 0, 0.35);
  Mix(s, Noise(0.02, 3000, 200, 0.0005, 0.006, 3), 0, 0.4);
  return s;
}

// Used on its own and as the note maker handed to Arpeggio. The last argument follows the length,
// so short and long chimes keep the same proportions.
Signal Chime(double hz, double seconds) { return Bell(hz, {1, 2.0, 3.01, 4.2}, seconds, seconds / 3); }

// Each of the nine grains gets its own seed, from seed to seed + 8, so no two share the same
// noise. A caller that wants different grit should stay clear of that range: 21 here uses up 21 to
// 29.
Signal Crumble(double seconds, uint32_t seed) {
  Signal s;
  // Grains of grit, thinning out, over a short low knock.
  for (int i = 0; i < 9; ++i)
    Mix(s, Noise(0.06, 2500 + 400 * (i % 3), 300, 0.001, 0.015, seed + static_cast<uint32_t>(i)),
        i * seconds / 12, 1.0 - i * 0.09);
  // Mixed in after the grains but placed at time 0, so it sounds together with the first one. For
  // 0.35 seconds the last grain starts at 8 * 0.35 / 12, about 0.23, with a gain of 0.28.
  Mix(s, Tone(Wave::Sine, Sweep(180, 90, 0.15), 0.2, 0.001, 0.05), 0, 0.6);
  return s;
}

// A higher cutoff gives a brighter, harder burst: the cannon uses 2500 for 0.25 seconds and the
// big explosion 1800 for 0.6. The low sine falls during the first half and then holds at 40 for
// the rest.
Signal Blast(double seconds, double cutoff) {
  Signal s = Noise(seconds, cutoff, 0, 0.003, seconds / 4, 11);
  Mix(s, Tone(Wave::Sine, Sweep(110, 40, seconds / 2), seconds, 0.002, seconds / 4), 0, 0.9);
  return s;
}

Signal Zap(double from, double to, double seconds) {
  return Tone(Wave::Square, Sweep(from, to, seconds), seconds, 0.002, seconds / 2);
}

Signal Soft(double hz, double seconds) {
  return Tone(Wave::Triangle, Steady(hz), seconds, 0.004, seconds / 3);
}

// The single list of effects, from which main writes both the name table and the wave files.
// Sounds with a sender are numbered as group base plus an offset within the group, and those
// without one use their number directly. To add a sound, add a row here.
std::vector<Effect> Effects() {
  using namespace sound;
  // The order must match that of sound::kBases, since these values are used as indices into it.
  // Swapping two of them would give a whole group the numbers of another.
  enum { kBat, kBricks, kTargets, kPrizes, kBalls, kShots, kInterface };
  return {
      // Without a sender.
      {gsBounce, "Bounce", 0.5, [] { return Pock(900, 700, 0.07); }},
      {gsBounceWall, "BounceWall", 0.5, [] { return Pock(700, 540, 0.08); }},
      {gsLifeLost, "LifeLost", 0.8,
       [] {
         Signal s = Tone(Wave::Triangle, Sweep(660, 110, 0.7), 0.75, 0.01, 0.5);
         Tremolo(s, 9, 0.3);
         // The thud lands at 0.55, while the falling tone of 0.75 seconds is still fading, so the
         // two overlap without a gap.
         Mix(s, Thud(70, 0.3), 0.55, 0.8);
         return s;
       }},
      {gsLevelCleared, "LevelCleared", 0.8,
       [] {
         Signal s = Arpeggio({Note(72), Note(76), Note(79)}, 0.09, [](double hz) { return Chime(hz, 0.3); });
         // The closing chord starts at 0.27, which is three steps of 0.09: just where a fourth
         // note of the run would fall. Change the step and this time must change with it, here and
         // in the next line.
         Mix(s, Chime(Note(84), 0.7), 0.27);
         Mix(s, Chime(Note(79), 0.7), 0.27, 0.5);
         return s;
       }},
      {gsGameOver, "GameOver", 0.8,
       [] {
         return Arpeggio({Note(67), Note(63), Note(60)}, 0.28, [](double hz) { return Soft(hz, 0.6); });
       }},
      {gsExtraLife, "ExtraLife", 0.75,
       [] {
         return Arpeggio({Note(79), Note(83), Note(86), Note(91), Note(95)}, 0.06,
                         [](double hz) { return Chime(hz, 0.35); });
       }},
      {gsExplosion, "Explosion", 0.85, [] { return Blast(0.6, 1800); }},

      {Base(kBat) + bsBall, "BatBall", 0.6, [] { return Thud(300, 0.1); }},
      {Base(kBat) + bsTap, "BatTap", 0.45, [] { return Thud(400, 0.06); }},
      {Base(kBat) + bsLaser, "BatLaser", 0.55, [] { return Zap(2200, 600, 0.14); }},
      {Base(kBat) + bsCannon, "BatCannon", 0.75, [] { return Blast(0.25, 2500); }},
      {Base(kBat) + bsFireball, "BatFireball", 0.65,
       [] {
         Signal s = Noise(0.3, 1200, 150, 0.08, 0.12, 5);
         Mix(s, Tone(Wave::Saw, Sweep(120, 260, 0.3), 0.3, 0.05, 0.15), 0, 0.4);
         return s;
       }},
      {Base(kBat) + bsGrow, "BatGrow", 0.55,
       [] { return Tone(Wave::Square, Sweep(300, 900, 0.28), 0.3, 0.01, 0.2); }},
      {Base(kBat) + bsShrink, "BatShrink", 0.55,
       [] { return Tone(Wave::Square, Sweep(900, 300, 0.28), 0.3, 0.01, 0.2); }},
      {Base(kBat) + bsSide, "BatSide", 0.6, [] { return Thud(150, 0.12); }},
      {Base(kBat) + bsTop, "BatTop", 0.6, [] { return Thud(200, 0.12); }},

      {Base(kBricks) + rsHit, "BrickHit", 0.55,
       [] {
         return Bell(Note(91), {1, 1.5, 2.5}, 0.15, 0.05);
       }},
      {Base(kBricks) + rsBreak, "BrickBreak", 0.7, [] { return Crumble(0.35, 21); }},
      {Base(kBricks) + rsMetal, "BrickMetal", 0.6,
       [] {
         return Bell(523, {1, 2.27, 3.72, 5.14}, 0.5, 0.18);
       }},
      {Base(kBricks) + rsShake, "BrickShake", 0.45,
       [] {
         Signal s = Noise(0.1, 3000, 600, 0.002, 0.04, 31);
         Tremolo(s, 60, 0.8);
         return s;
       }},
      {Base(kBricks) + rsExplode, "BrickExplode", 0.8, [] { return Blast(0.4, 2200); }},

      {Base(kTargets) + tsBounce, "TargetBounce", 0.5,
       [] { return Tone(Wave::Sine, Sweep(400, 620, 0.09), 0.1, 0.002, 0.04); }},
      {Base(kTargets) + tsWall, "TargetWall", 0.5,
       [] { return Tone(Wave::Sine, Sweep(520, 350, 0.09), 0.1, 0.002, 0.04); }},
      {Base(kTargets) + tsHit, "TargetHit", 0.6,
       [] {
         Signal s = Tone(Wave::Square, Steady(180), 0.16, 0.002, 0.08);
         Tremolo(s, 40, 0.7);
         return s;
       }},
      {Base(kTargets) + tsDestroyed, "TargetDestroyed", 0.7,
       [] {
         Signal s = Noise(0.05, 5000, 400, 0.001, 0.015, 41);
         Mix(s, Tone(Wave::Triangle, Sweep(1400, 200, 0.3), 0.32, 0.002, 0.15), 0.01);
         return s;
       }},

      {Base(kPrizes) + psBounce, "PrizeBounce", 0.35,
       [] { return Tone(Wave::Sine, Sweep(1300, 1100, 0.04), 0.05, 0.001, 0.015); }},
      {Base(kPrizes) + psWall, "PrizeWall", 0.35,
       [] { return Tone(Wave::Sine, Sweep(1100, 950, 0.04), 0.05, 0.001, 0.015); }},
      {Base(kPrizes) + psCaught, "PrizeCaught", 0.7,
       [] {
         return Arpeggio({Note(79), Note(84), Note(88), Note(91)}, 0.05,
                         [](double hz) { return Chime(hz, 0.25); });
       }},
      {Base(kPrizes) + psAppear, "PrizeAppear", 0.5,
       [] {
         Signal s = Tone(Wave::Sine, Sweep(800, 1600, 0.25), 0.26, 0.02, 0.12);
         Tremolo(s, 18, 0.5);
         return s;
       }},
      {Base(kPrizes) + psLetter, "LetterCaught", 0.65,
       [] {
         return Arpeggio({Note(88), Note(95)}, 0.08, [](double hz) { return Chime(hz, 0.4); });
       }},

      {Base(kBalls) + blCeiling, "BallCeiling", 0.5, [] { return Pock(1000, 800, 0.06); }},
      {Base(kBalls) + blWall, "BallWall", 0.5, [] { return Pock(800, 640, 0.06); }},
      {Base(kBalls) + blBat, "BallBat", 0.55, [] { return Pock(520, 440, 0.08); }},
      {Base(kBalls) + blBrick, "BallBrick", 0.5,
       [] {
         return Bell(1200, {1, 1.5}, 0.08, 0.025);
       }},
      {Base(kBalls) + blFast, "BallFast", 0.5, [] { return Noise(0.25, 2500, 500, 0.08, 0.08, 51); }},

      {Base(kShots) + ssBounce, "ShotBounce", 0.4, [] { return Zap(1500, 1100, 0.04); }},
      {Base(kShots) + ssWall, "ShotWall", 0.4, [] { return Zap(1200, 900, 0.04); }},
      {Base(kShots) + ssLaser, "ShotLaser", 0.5, [] { return Zap(1800, 500, 0.12); }},
      {Base(kShots) + ssHit, "ShotHit", 0.55, [] { return Noise(0.08, 4500, 300, 0.001, 0.02, 61); }},

      {Base(kInterface) + isEnter, "ButtonEnter", 0.3, [] { return Soft(1500, 0.03); }},
      {Base(kInterface) + isPress, "ButtonPress", 0.4,
       [] {
         return Arpeggio({800, 1200}, 0.025, [](double hz) { return Soft(hz, 0.04); });
       }},
      {Base(kInterface) + isToggle, "Toggle", 0.35, [] { return Soft(1000, 0.04); }},
      {Base(kInterface) + isMessage, "MessageOpen", 0.5,
       [] {
         return Arpeggio({Note(81), Note(88)}, 0.07, [](double hz) { return Chime(hz, 0.3); });
       }},
  };
}

// The table: the seven group bases, then the entry name of each number, one a line.
std::vector<uint8_t> ListWave(const std::vector<Effect>& effects) {
  // The table must reach up to the highest number in use, so the list is scanned first. The rows
  // may stand in any order.
  int32_t last = 0;
  for (const Effect& e : effects) last = std::max(last, e.Number);
  // Numbers that no effect uses keep an empty name and still get a line. Without these blank lines
  // every later name would move up and line n would no longer belong to number n.
  std::vector<std::string> names(static_cast<size_t>(last) + 1);
  for (const Effect& e : effects) names[static_cast<size_t>(e.Number)] = e.Name;
  std::string text;
  for (const std::string& n : names) text += n + "\r\n";
  TMemoryStream out;
  for (int32_t base : sound::kBases) out.WriteI32(base);
  // The length counts the bytes of the text including both characters of each line end. The text
  // follows with no terminating zero, so a reader depends on this value.
  out.WriteI32(static_cast<int32_t>(text.size()));
  out.WriteBuffer(text.data(), text.size());
  return out.Data();
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open stays in the failed state through the write, so this one test
  // covers both cases. The folder must exist already, as opening a file does not create it.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: main_sounds FOLDER\n";
    return 1;
  }
  const fs::path folder = argv[1];
  try {
    const std::vector<Effect> effects = Effects();
    fs::create_directories(folder / "Wav");
    // Opened for appending, because the folder's manifest already lists other entries that must
    // stay. Running the tool again on the same folder adds the sections a second time, so start
    // from a fresh copy.
    std::ofstream manifest(folder / "manifest", std::ios::app);
    manifest << "section Strings\n  raw ListWave Wav/ListWave.bin\n";
    WriteBytes(folder / "Wav/ListWave.bin", ListWave(effects));
    manifest << "section Wav\n";
    for (const Effect& e : effects) {
      Signal s = e.Make();
      // Peak is applied after synthesis, so the gains inside an effect only set the balance of its
      // parts and not how loud it ends up beside the others.
      Finish(s, e.Peak);
      const std::string file = std::string("Wav/") + e.Name + ".wav";
      WriteBytes(folder / file, ToWave(s));
      manifest << "  raw " << e.Name << ' ' << file << '\n';
    }
    // Stream errors stick, so one test after the loop stands for all the manifest lines written
    // above.
    if (!manifest) throw std::runtime_error("cannot write the manifest in " + folder.string());
  } catch (const std::exception& e) {
    std::cerr << "main_sounds: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
