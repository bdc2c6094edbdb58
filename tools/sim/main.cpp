// tezbrolin-sim: the whole game on the headless backend, without a window and as fast as the
// machine allows, driven by an input script or the autopilot.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/play_options.h"
#include "engine/object_pool.h"
#include "engine/phantom.h"
#include "engine/weapon.h"
#include "platform/sys/paths.h"
#include "sim/level_check.h"
#include "sim/simulation.h"

namespace {

// Turns the command line into one headless game run and prints its result as JSON. ParseOptions
// checks the options, ReadInput turns a script into input lines, and main hands both to a
// TSimulation, which it steps until a tick limit, the end of the game or the closing of the
// program. The level check is a separate path that takes over the simulation and returns early.
// Input that cannot be used goes through Fail, which exits with status 2; a failed save exits with
// 1.
constexpr const char* kHelp =
    "Usage: tezbrolin-sim --subject FILE [options]\n"
    "       tezbrolin-sim --load N [options]\n"
    "Plays a game of a subject of the resource folder on the headless backend and prints one\n"
    "JSON line at the end: ticks, levels_cleared, level, lives, score, condition, frame_hash.\n"
    "  --subject FILE     the subject in the resource folder (Testfield or Testfield.ig)\n"
    "  --difficulty N     1, 2 or 3 (default 1)\n"
    "  --level N          the level the game starts at (default 0)\n"
    "  --player NAME      the player's name (default Sim)\n"
    "  --seed N           the random seed (default 1); the same seed and input give the same line\n"
    "  --ticks N          stop after N ticks (default 10000)\n"
    "  --until-end        run until the game is over and back at the menu (--ticks then caps it)\n"
    "  --input FILE       one line per tick: KEYS X Y BUTTONS\n"
    "                       KEYS     virtual key codes held, comma-separated (37 left, 39 right,\n"
    "                                32 fire, 16 second fire, 27 end game), or - for none\n"
    "                       X Y      the pointer in window pixels (800 x 600)\n"
    "                       BUTTONS  mouse buttons held: 1 left, 2 right, 4 middle, added\n"
    "                     lines starting with # are comments; after the last line nothing is held;\n"
    "                     a line \"answer off\" (\"answer on\") stops (resumes) the runner's answers\n"
    "  messages           the game's messages are answered as a player answers them: Enter, half a\n"
    "                     second after each appears, unless an input script switched that off\n"
    "  --autopilot        keep the bat under the lowest falling ball, launch held balls from the\n"
    "                     middle of the field, and hold second fire to charge and fire the\n"
    "                     special weapon while no ball falls\n"
    "  --frames DIR       write drawn frames as BMP files into DIR ...\n"
    "  --every N          ... every N ticks (default 1)\n"
    "  --save N           after the run, save the game into slot N (1 to 6), as the save screen does\n"
    "  --load N           continue the game saved in slot N instead of starting a new one\n"
    "                     (saved games live in TEZBROLIN_DATA, else $XDG_DATA_HOME/tezbrolin)\n"
    "  --check-levels     play every level with the autopilot in five rounds (seeds N to N+4), each\n"
    "                     round up to three fresh games of at most 60000 ticks; one JSON line per\n"
    "                     level: level, cleared (in most rounds), ticks (median of the rounds),\n"
    "                     lives_lost (all rounds), attempts (games, all rounds), difficulty (median\n"
    "                     of ticks + 3000 per life lost); then one line: levels, cleared and\n"
    "                     rank_correlation (Spearman, level number against difficulty)\n"
    "  --again            when a game ends, start a new one of the next subject of the resource\n"
    "                     folder (in name order, the first after the last) until --ticks\n"
    "  --pools N          every N ticks one JSON line: ticks, games, the objects, phantoms and\n"
    "                     weapons kept in the pools, and the resident memory in KiB\n"
    "  --help             this text\n"
    "Bad options or a missing subject: one line on standard error, exit status 2.\n";

// Also checks the key codes of a script, so `option` is simply the label that opens the error
// line. Both bounds are inclusive.
int64_t Number(const std::string& option, const std::string& text, int64_t lo, int64_t hi) {
  try {
    size_t used = 0;
    const long long v = std::stoll(text, &used);
    // stoll stops at the first character that is no digit, so the whole text must have been used:
    // "12x" parses as 12 with used = 2, not 3, and is refused. Text without a number, or a number
    // too big for long long, throws and ends in the same Fail.
    if (used == text.size() && v >= lo && v <= hi) return v;
  } catch (const std::exception&) {
  }
  Fail(option + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
       ", not \"" + text + "\"");
}

// Reads the options left to right, a repeated one overwriting the earlier value, and checks
// combinations only after the loop, so their order does not matter.
TSimOptions ParseOptions(int argc, char** argv) {
  TSimOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves the loop's own index past it, so the value is not read as
    // an option. Call it once per option.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (a == "--subject") {
      o.Subject = value();
    } else if (a == "--difficulty") {
      o.Difficulty = static_cast<int32_t>(Number(a, value(), 1, 3));
    } else if (a == "--level") {
      o.Level = static_cast<int32_t>(Number(a, value(), 0, 1 << 20));
    } else if (a == "--player") {
      o.Player = value();
      if (o.Player.empty() || o.Player.size() > 20) Fail("--player takes a name of 1 to 20 characters");
    } else if (a == "--seed") {
      o.Seed = static_cast<uint32_t>(Number(a, value(), 0, 0xFFFFFFFFll));
    } else if (a == "--ticks") {
      o.Ticks = Number(a, value(), 0, int64_t{1} << 40);
      // Tells a typed --ticks 10000 from the default of the same value, which the --until-end rule
      // after the loop depends on.
      o.TicksGiven = true;
    } else if (a == "--until-end") {
      o.UntilEnd = true;
    } else if (a == "--input") {
      o.InputFile = value();
    } else if (a == "--autopilot") {
      o.Autopilot = true;
    } else if (a == "--frames") {
      o.FramesFolder = value();
    } else if (a == "--every") {
      // At least 1, because Tick takes the tick count modulo this value.
      o.Every = Number(a, value(), 1, int64_t{1} << 40);
    } else if (a == "--save") {
      o.SaveSlot = static_cast<int32_t>(Number(a, value(), 1, 6));
    } else if (a == "--load") {
      o.LoadSlot = static_cast<int32_t>(Number(a, value(), 1, 6));
    } else if (a == "--check-levels") {
      o.CheckLevels = true;
    } else if (a == "--again") {
      o.Again = true;
    } else if (a == "--pools") {
      o.PoolsEvery = Number(a, value(), 1, int64_t{1} << 40);
    } else {
      Fail("unknown option " + a + " (see --help)");
    }
  }
  // Slots start at 1, so 0 means that no --load was given.
  if (o.Subject.empty() && o.LoadSlot == 0) Fail("--subject FILE or --load N is required (see --help)");
  // Together with the check before it, this guarantees that a level check has a subject.
  if (o.LoadSlot != 0 && o.CheckLevels) Fail("--load and --check-levels exclude each other");
  if (!o.InputFile.empty() && o.Autopilot) Fail("--input and --autopilot exclude each other");
  // Without a typed limit the default of 10000 ticks could cut the game short, so the cap is
  // raised to 2^40.
  if (o.UntilEnd && !o.TicksGiven) o.Ticks = int64_t{1} << 40;
  return o;
}

std::vector<TInputLine> ReadInput(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail("cannot read the input file " + file);
  std::vector<TInputLine> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    // Counted before blank lines and comments are skipped, so errors name the real line of the
    // file.
    ++number;
    if (text.empty() || text[0] == '#') continue;
    if (text == "answer off" || text == "answer on") {
      TInputLine line;
      // The other fields keep their defaults; Tick returns on such a line before it looks at them.
      line.Answer = text == "answer on" ? TInputLine::AnswerOn : TInputLine::AnswerOff;
      lines.push_back(std::move(line));
      continue;
    }
    std::istringstream fields(text);
    std::string keys;
    TInputLine line;
    // Read as an int, since >> into a uint8_t would take a single character, not a number.
    int buttons = 0;
    // Three button bits give 0 to 7; 5, for example, holds left and middle.
    if (!(fields >> keys >> line.X >> line.Y >> buttons) || buttons < 0 || buttons > 7)
      Fail(file + ":" + std::to_string(number) + ": expected KEYS X Y BUTTONS");
    line.Buttons = static_cast<uint8_t>(buttons);
    if (keys != "-") {
      std::istringstream codes(keys);
      std::string code;
      // "37,32" gives the codes 37 and 32; an empty code between two commas is refused by Number.
      while (std::getline(codes, code, ',')) {
        const int64_t vk = Number(file + ":" + std::to_string(number) + " key", code, 1, 255);
        line.Keys.push_back(static_cast<uint16_t>(vk));
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Resident memory of this process in KiB; 0 when the system does not say.
int64_t ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  // statm counts in pages: with 4096-byte pages, 2500 resident pages make 2500 * 4 = 10000 KiB.
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The subject files of the resource folder in name order.
std::vector<std::string> SubjectFiles(const std::string& resourceFolder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(resourceFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 3 && (name.ends_with(".ig") || name.ends_with(".IG"))) files.push_back(name);
  }
  // The directory comes in no particular order; sorting keeps the turns of --again the same from
  // run to run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  TSimOptions options = ParseOptions(argc, argv);
  const std::string resourceFolder = platform::JoinPath(platform::ProgramFolder(), "Resource");
  // Stays empty when a saved game is continued without --subject.
  const std::string subjectFile =
      options.Subject.empty() ? "" : SubjectFileName(resourceFolder, options.Subject);
  if (!options.Subject.empty() && subjectFile.empty())
    Fail("no subject " + options.Subject + " in " + resourceFolder);
  // Must be done before the simulation is built: it copies the subject then, and keeps a reference
  // to `options`, which therefore has to outlive it.
  options.Subject = subjectFile;
  std::vector<TInputLine> script;
  if (!options.InputFile.empty()) script = ReadInput(options.InputFile);
  if (!options.FramesFolder.empty()) {
    std::error_code ec;
    // A folder that already exists is no error.
    std::filesystem::create_directories(options.FramesFolder, ec);
    if (ec) Fail("cannot make the frames folder " + options.FramesFolder);
  }

  // Returns before the game loop, so --ticks, --again, --pools and --save play no part in a level
  // check.
  if (options.CheckLevels) {
    TSimulation sim(options);
    CheckLevels(sim, options.Seed);
    return 0;
  }

  // With --again the subjects take turns, starting from the one asked for.
  std::vector<std::string> subjects = SubjectFiles(resourceFolder);
  size_t at = 0;  // the next line of the input script
  size_t next = std::find(subjects.begin(), subjects.end(), subjectFile) - subjects.begin();
  TSimulation sim(options);
  // LoadGame gets only the slot, so --level has no effect here; a slot that cannot be continued
  // ends the program inside the call.
  if (options.LoadSlot != 0)
    sim.LoadGame(options.LoadSlot);
  else
    sim.StartGame(options.Level);
  while (sim.Ticks() < options.Ticks && !sim.Closed()) {
    // Tested before --again, so with both options the run stops after the first game.
    if (options.UntilEnd && sim.GameEnded()) break;
    if (options.Again && sim.GameEnded()) {
      // Wraps round: with three subjects, index 2 is followed by (2 + 1) % 3 = 0. Later games
      // start at level 0, whatever --level said.
      next = subjects.empty() ? 0 : (next + 1) % subjects.size();
      sim.StartGame(0, subjects.empty() ? subjectFile : subjects[next]);
    }
    // A line that only switches the answers takes no tick.
    while (at < script.size() && script[at].Answer != TInputLine::None) sim.Tick(&script[at++]);
    // Past the end of the script a null line lets Tick choose: the autopilot if it is on, else
    // nothing held.
    sim.Tick(at < script.size() ? &script[at++] : nullptr);
    // Zero means off and is tested first, which also keeps it out of the modulo. With N = 500
    // nothing is printed before tick 500.
    if (options.PoolsEvery > 0 && sim.Ticks() % options.PoolsEvery == 0)
      std::printf(
          "{\"ticks\": %lld, \"games\": %lld, \"objects\": %d, \"phantoms\": %d, \"weapons\": %d, "
          "\"rss_kib\": %lld}\n",
          static_cast<long long>(sim.Ticks()), static_cast<long long>(sim.Games()), ObjectPool().Count(),
          PhantomPool().Count(), WeaponPool().Count(), static_cast<long long>(ResidentKiB()));
  }
  // Saved before Summary redraws the picture. On failure the result line is not printed.
  if (options.SaveSlot != 0 && !sim.SaveGame(options.SaveSlot)) {
    std::fprintf(stderr, "tezbrolin-sim: the game could not be saved into slot %d\n", options.SaveSlot);
    return 1;
  }
  // Summary lifts the clip and draws the picture afresh, so frame_hash covers a full frame even
  // when the run painted nothing.
  std::printf("%s\n", sim.Summary().c_str());
  return 0;
}
