// Whole games with tezbrolin-sim on the shipped data: the autopilot clears the first level of
// every subject, a game without input runs out of lives and ends at the menu, the same seed and
// input give the same line, and bad options are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

// Absolute or relative as the build sets it, this path is also the first element of each argument
// list built below, as the child process expects its program there.
const std::string kSim = std::string(TZB_BIN_DIR) + "/tezbrolin-sim";

std::string Sim(const std::vector<std::string>& args) {
  std::vector<std::string> argv{kSim};
  argv.insert(argv.end(), args.begin(), args.end());
  // The whole program under a sanitizer build plays many times slower than a player's build.
  return test_support::RunAndCapture(argv, {{"TEZBROLIN_BACKEND", "headless"}}, 240000);
}

// The value of a key in a one-line JSON object, as written ("3", "\"ck_Play\"", "true").
std::string Value(const std::string& json, const std::string& key) {
  // The closing quote, colon and single space are part of the search text, so asking for "level"
  // does not stop at "levels_cleared". A key that is missing gives an empty string, which callers
  // must tell apart from a real value.
  const std::string head = "\"" + key + "\": ";
  const size_t at = json.find(head);
  if (at == std::string::npos) return "";
  const size_t from = at + head.size();
  // The value runs to the next comma or closing brace, so a string value holding either would be
  // cut there. With neither left, the length is still huge and substr stops at the end of the
  // text.
  return json.substr(from, json.find_first_of(",}", from) - from);
}

std::vector<std::string> ShippedSubjects() {
  std::vector<std::string> subjects;
  for (const auto& entry : fs::directory_iterator(fs::path(TZB_BIN_DIR) / "Resource"))
    if (entry.path().extension() == ".ig") subjects.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order; sorting makes the subjects run in the same order each
  // time.
  std::sort(subjects.begin(), subjects.end());
  return subjects;
}

TEST(Sim, TheAutopilotClearsTheFirstLevelOfEverySubject) {
  const std::vector<std::string> subjects = ShippedSubjects();
  // With no subjects the loop would check nothing and the test would pass.
  ASSERT_FALSE(subjects.empty());
  for (const std::string& subject : subjects) {
    const std::string out = Sim({"--subject", subject, "--seed", "3", "--autopilot", "--ticks", "60000"});
    SCOPED_TRACE(subject + ": " + out);
    EXPECT_NE(Value(out, "levels_cleared"), "0");
    // Needed beside the check above: a failed run without the key yields "", which also differs
    // from "0".
    EXPECT_NE(Value(out, "levels_cleared"), "");
  }
}

TEST(Sim, CheckLevelsPlaysEveryLevelFresh) {
  const std::string out = Sim({"--subject", "Testfield", "--seed", "5", "--check-levels"});
  // Levels count from 0, so level 2 is the last of Testfield's three.
  EXPECT_NE(out.find("{\"level\": 0, \"cleared\": true"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"level\": 2, "), std::string::npos) << out;
  EXPECT_NE(out.find("\"lives_lost\": "), std::string::npos) << out;
  // Three levels, then the subject's line (the program's own lines on standard error between).
  std::istringstream lines(out);
  int results = 0;
  // rfind with position 0 can match only at the start of the line, so this adds one for each line
  // that opens with a brace: three levels and one summary make 4.
  for (std::string line; std::getline(lines, line);) results += line.rfind("{", 0) == 0;
  EXPECT_EQ(results, 4) << out;
  EXPECT_NE(out.find("{\"levels\": 3, \"cleared\": 3, \"rank_correlation\": "), std::string::npos) << out;
}

TEST(Sim, AGameWithoutInputLosesItsLivesAndEndsAtTheMenu) {
  const std::string out =
      Sim({"--subject", "Testfield.ig", "--difficulty", "3", "--until-end", "--ticks", "200000"});
  // Values are compared as raw text, which is why the condition below keeps its JSON quotes.
  EXPECT_EQ(Value(out, "lives"), "0") << out;
  EXPECT_EQ(Value(out, "condition"), "\"ck_MainInterface\"") << out;
}

TEST(Sim, TheSameSeedAndInputGiveTheSameLine) {
  const fs::path input = fs::path(TZB_TEST_TMP) / ("sim-input" + std::to_string(::getpid()));
  {
    // The inner block closes the stream, so the whole file is on disk before the first run reads
    // it.
    std::ofstream out(input);
    out << "# the welcome message is answered at tick 30; launch, then sweep left and right\n";
    for (int t = 0; t < 3000; ++t) {
      // x holds for 150 lines at a time: 520 for t 0 to 149, 280 for 150 to 299, then 520 again.
      const int x = 400 + ((t / 150) % 2 == 0 ? 120 : -120);
      out << (t >= 40 && t < 45 ? "32" : (t % 700 < 40 ? "37" : "-")) << ' ' << x << " 500 "
          << (t % 400 == 0 ? 1 : 0) << '\n';
    }
  }
  const std::vector<std::string> args{"--subject", "Testfield",    "--seed",  "42",
                                      "--input",   input.string(), "--ticks", "4000"};
  const std::string first = Sim(args);
  const std::string second = Sim(args);
  // Two runs that both failed silently would compare equal, so the output must hold something
  // first.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(Value(first, "ticks"), "4000");
  EXPECT_EQ(Value(first, "frame_hash").size(), 18u) << first;
  const std::string other =
      Sim({"--subject", "Testfield", "--seed", "43", "--input", input.string(), "--ticks", "4000"});
  EXPECT_NE(first, other) << "another seed plays another game";
  // Writing the frames paints them; the game played is the same.
  const fs::path frames = fs::path(TZB_TEST_TMP) / ("sim-same-frames" + std::to_string(::getpid()));
  // Starting from the same arguments leaves the frame options as the only difference, so the whole
  // line, frame_hash included, must match the unpainted run.
  std::vector<std::string> painted = args;
  painted.insert(painted.end(), {"--frames", frames.string(), "--every", "1000"});
  EXPECT_EQ(Sim(painted), first);
  fs::remove_all(frames);
  fs::remove(input);
}

TEST(Sim, FramesAreWrittenEveryNTicks) {
  const fs::path folder = fs::path(TZB_TEST_TMP) / ("sim-frames" + std::to_string(::getpid()));
  // Leftover files from an earlier run would show up in the listing compared below.
  fs::remove_all(folder);
  Sim({"--subject", "Testfield", "--autopilot", "--ticks", "30", "--frames", folder.string(), "--every",
       "10"});
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // 30 ticks at every 10th give 10, 20 and 30: no frame for tick 0, and the last tick is included.
  // The zero-padded numbers make name order the same as tick order.
  EXPECT_EQ(names,
            (std::vector<std::string>{"frame_00000010.bmp", "frame_00000020.bmp", "frame_00000030.bmp"}));
  fs::remove_all(folder);
}

TEST(Sim, BadOptionsAndMissingSubjectsExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The "../Resource" case would reach an existing archive if simply joined to the Resource
  // folder, so it checks that a path is refused as a subject, not just an unknown name.
  for (const Case& c :
       {Case{{}, "--subject FILE or --load N is required"},
        Case{{"--subject", "Nowhere"}, "no subject Nowhere"},
        Case{{"--subject", "../Resource/Testfield.ig"}, "no subject"},
        Case{{"--subject", "Testfield", "--difficulty", "0"}, "--difficulty takes"},
        Case{{"--subject", "Testfield", "--ticks", "x"}, "--ticks takes"},
        Case{{"--subject", "Testfield", "--frobnicate"}, "unknown option --frobnicate"},
        Case{{"--subject", "Testfield", "--input", "/nonexistent/in"}, "cannot read the input file"},
        Case{{"--load", "7"}, "--load takes"},
        Case{{"--load", "2", "--check-levels"}, "--load and --check-levels exclude each other"}}) {
    std::vector<std::string> argv{kSim};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const fs::path log = fs::path(TZB_TEST_TMP) / ("sim-options" + std::to_string(::getpid()));
    // Started directly instead of through Sim, because the exit status is checked as well as the
    // text.
    test_support::ChildProcess run(argv, {}, log.string());
    EXPECT_EQ(run.Wait(10000), 2) << c.says;
    const std::string output = run.Output();
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    // One newline means the message stands alone, with no usage text after it.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    fs::remove(log);
  }
}

// --save and --load keep a game in a slot of the user's saved-games archive (TEZBROLIN_DATA).
TEST(Sim, SavedGameIsContinuedByALaterRun) {
  const fs::path data = fs::path(TZB_TEST_TMP) / ("sim-saves" + std::to_string(::getpid()));
  fs::remove_all(data);
  // Unlike Sim, this points the program at the test's own data folder, so the later runs find what
  // the first one saved.
  const auto run = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv{kSim};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunAndCapture(
        argv, {{"TEZBROLIN_BACKEND", "headless"}, {"TEZBROLIN_DATA", data.string()}});
  };
  const std::string played = run({"--subject", "Testfield", "--difficulty", "2", "--level", "1", "--seed",
                                  "4", "--autopilot", "--ticks", "3000", "--save", "3"});
  // Without a score the comparisons below could match "" with "", and a game with no lives left
  // could not be continued in play.
  ASSERT_NE(Value(played, "score"), "") << played;
  ASSERT_NE(Value(played, "lives"), "0") << played;
  EXPECT_TRUE(fs::exists(data / "saves.bif"));

  // Zero ticks report the game just as loaded, before play can change its score or lives.
  const std::string loaded = run({"--load", "3", "--ticks", "0"});
  SCOPED_TRACE(played + "\n" + loaded);
  EXPECT_EQ(Value(loaded, "level"), Value(played, "level"));
  EXPECT_EQ(Value(loaded, "score"), Value(played, "score"));
  EXPECT_EQ(Value(loaded, "lives"), Value(played, "lives"));
  EXPECT_EQ(Value(loaded, "condition"), "\"ck_Play\"");
  // An empty slot is refused with a line on standard error and nothing on standard output.
  EXPECT_EQ(run({"--load", "5"}), "");
  fs::remove_all(data);
}

}  // namespace
