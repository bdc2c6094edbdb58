// The program's "--" options, --load among them.
#include "app/play_options.h"

#include <gtest/gtest.h>

namespace {

// The row's first argument is printed on failure, so no row may be empty. "33" is refused as a
// whole value although its last digit names a slot. Combined with --play, slot 2 is still parsed,
// but the error is set.
TEST(PlayOptions, LoadTakesASlotAndExcludesANewGame) {
  struct Case {
    std::vector<std::string> args;
    int32_t slot;
    bool error;
  };
  const Case cases[] = {
      {{"--load", "3"}, 3, false},
      {{"--load", "6", "Lang", "407"}, 6, false},
      {{"--load", "0"}, 0, true},
      {{"--load", "7"}, 0, true},
      {{"--load", "33"}, 0, true},
      {{"--load"}, 0, true},
      {{"--play", "Testfield", "--load", "2"}, 2, true},
  };
  for (const Case& c : cases) {
    const TPlayOptions o = ParsePlayOptions(c.args);
    EXPECT_EQ(o.LoadSlot, c.slot) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(!o.Error.empty(), c.error) << o.Error;
  }
}

}  // namespace
