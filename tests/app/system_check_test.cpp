/*
 * Tests the start-up decisions drawn from the facts about a machine: whether the program may run,
 * which messages it asks for, and which language and character set it uses. Each table row changes
 * a copy of GoodMachine() and hands it to DecideSystemCheck, so the row's outcome comes from that
 * change. The language option is not among the facts but in the process-wide command line, which
 * has to be set before the decision is made.
 */
#include "app/system_check.h"

#include <gtest/gtest.h>

#include "data/utilities.h"

namespace {

// A machine that passes every check without a warning.
TSystemFacts GoodMachine() {
  TSystemFacts f;
  f.DisplayReady = true;
  f.Screen = TPoint{1024, 768};
  f.BitsPerPixel = 24;
  f.Versions = {"2.26.5", "2.26.5", "2.6.2"};
  f.Info.ProcessorCount = 1;
  f.Info.ProcessorType = 586;
  f.Info.ProcessorMHz = 2000.0;
  f.Info.TotalPhysical = 512u << 20;
  f.Info.LanguageCode = "409";
  return f;
}

class SystemCheck : public ::testing::Test {
 protected:
  // The arguments are shared by the whole process, so they are emptied before and after each test;
  // otherwise a Lang option left over would decide the next test's language.
  void SetUp() override { SetCommandLineArguments(std::vector<std::string>{}); }
  void TearDown() override { SetCommandLineArguments(std::vector<std::string>{}); }
};

TEST_F(SystemCheck, DecisionsOnTheMachine) {
  using Messages = std::vector<TSystemMessageRequest>;
  // The change is a plain function pointer, so the lambdas in the table cannot capture anything. A
  // message's second value is -1 for a fatal finding and 0 for a warning, which by itself leaves
  // Passed true.
  struct Case {
    const char* what;
    void (*change)(TSystemFacts&);
    bool passed;
    Messages messages;
  };
  // The memory rows count bytes: 15u << 20 is 15,728,640 and passes, while 104,858 less, about a
  // tenth of a megabyte, is 14.9 MB and fails.
  const Case cases[] = {
      {"good machine", [](TSystemFacts&) {}, true, {}},
      {"no display", [](TSystemFacts& f) { f.DisplayReady = false; }, false, {{6, -1}}},
      {"screen exactly 800 x 600",
       [](TSystemFacts& f) {
         f.Screen = {800, 600};
       },
       true,
       {}},
      {"screen 799 wide",
       [](TSystemFacts& f) {
         f.Screen = {799, 600};
       },
       false,
       {{10, -1}}},
      {"screen 599 high",
       [](TSystemFacts& f) {
         f.Screen = {1024, 599};
       },
       false,
       {{10, -1}}},
      {"sound library missing", [](TSystemFacts& f) { f.Versions.Sound = ""; }, false, {{13, -1}}},
      {"display library of generation 1",
       [](TSystemFacts& f) { f.Versions.Display = "1.2.15"; },
       false,
       {{14, -1}}},
      {"version without a digit", [](TSystemFacts& f) { f.Versions.Input = "x"; }, false, {{14, -1}}},
      {"next generation library",
       [](TSystemFacts& f) {
         f.Versions = {"3.1.0", "3.1.0", "3.0.0"};
       },
       true,
       {}},
      {"15 MB of memory", [](TSystemFacts& f) { f.Info.TotalPhysical = 15u << 20; }, true, {}},
      {"14.9 MB of memory",
       [](TSystemFacts& f) { f.Info.TotalPhysical = (15u << 20) - 104858; },
       false,
       {{7, -1}}},
      {"more than 4 GB, saturated", [](TSystemFacts& f) { f.Info.TotalPhysical = UINT32_MAX; }, true, {}},
      {"one processor at 166.0 MHz", [](TSystemFacts& f) { f.Info.ProcessorMHz = 166.0; }, true, {{8, 0}}},
      {"one processor at 166.1 MHz", [](TSystemFacts& f) { f.Info.ProcessorMHz = 166.1; }, true, {}},
      {"one processor, clock unknown", [](TSystemFacts& f) { f.Info.ProcessorMHz = 0; }, true, {}},
      {"two processors at 100 MHz",
       [](TSystemFacts& f) {
         // A single processor still warns at 166.0 MHz, yet with two of them even 100 MHz brings
         // no warning.
         f.Info.ProcessorCount = 2;
         f.Info.ProcessorMHz = 100;
       },
       true,
       {}},
      {"a 486 at 100 MHz warns twice",
       [](TSystemFacts& f) {
         // The processor type and the clock each raise message 8, and the two are not merged.
         f.Info.ProcessorType = 486;
         f.Info.ProcessorMHz = 100;
       },
       true,
       {{8, 0}, {8, 0}}},
      {"x86-64 type code", [](TSystemFacts& f) { f.Info.ProcessorType = 8664; }, true, {}},
      {"15 bits per pixel", [](TSystemFacts& f) { f.BitsPerPixel = 15; }, false, {{11, -1}}},
      {"16 bits per pixel", [](TSystemFacts& f) { f.BitsPerPixel = 16; }, true, {}},
      {"warning before the fatal depth check",
       [](TSystemFacts& f) {
         // The warning stays in the list, ahead of the fatal message, although the check fails in
         // the end.
         f.Info.ProcessorMHz = 100;
         f.BitsPerPixel = 8;
       },
       false,
       {{8, 0}, {11, -1}}},
  };
  for (const Case& c : cases) {
    TSystemFacts facts = GoodMachine();
    c.change(facts);
    const TSystemCheckResult r = DecideSystemCheck(facts);
    EXPECT_EQ(r.Passed, c.passed) << c.what;
    EXPECT_EQ(r.Messages, c.messages) << c.what;
  }
}

TEST_F(SystemCheck, LanguageFromTheSystemAndTheLangOption) {
  struct Case {
    const char* system;
    std::vector<std::string> arguments;
    const char* language;
    uint8_t charset;
  };
  // In the last row the option stands second, so its value is taken from the argument after it,
  // not from a fixed place.
  const Case cases[] = {
      {"407", {}, "407", 238},
      {"409", {}, "409", 1},
      {"419", {}, "419", 204},
      {"416", {}, "409", 1},                 // unknown system language
      {"", {}, "409", 1},                    // none found
      {"409", {"Lang", "419"}, "419", 204},  // the option wins
      {"407", {"-lang", "409"}, "409", 1},   // containment, case ignored
      {"419", {"Lang", "410"}, "419", 204},  // unknown code ignored
      {"409", {"Lang"}, "409", 1},           // no value
      {"409", {"Level", "Lang", "407"}, "407", 238},
  };
  for (const Case& c : cases) {
    SetCommandLineArguments(c.arguments);
    TSystemFacts facts = GoodMachine();
    facts.Info.LanguageCode = c.system;
    const TSystemCheckResult r = DecideSystemCheck(facts);
    EXPECT_EQ(r.Language, c.language) << c.system << " " << c.arguments.size();
    EXPECT_EQ(r.InterfaceCharset, c.charset) << c.system;
  }
}

}  // namespace
