/*
 * Checks the helpers behind the menu screens: which keys may be assigned, how volume bars convert
 * to volumes and back, and how the side panels' script is read. The functions are called directly
 * with tables of inputs, without a form or a kernel. The script test is the exception in depending
 * on order, since each line found is removed from the list it passes in.
 */
#include "app/menu_handlers.h"

#include <gtest/gtest.h>

#include "app/side_panels.h"

namespace {

TEST(KeyAssignment, RefusesTheKeysThatCannotBeAssigned) {
  struct Case {
    uint16_t key;
    bool assignable;
  };
  // Refused codes stand beside accepted neighbours, such as 19 and 20, 192 and 193 or 222 and 223,
  // so a limit moved by one fails.
  const Case cases[] = {
      {8, false},   {13, false},  {27, false}, {16, true},   {17, true},   {18, true},   {19, true},
      {20, false},  {32, true},   {33, false}, {37, true},   {40, true},   {45, false},  {48, true},
      {65, true},   {91, false},  {96, false}, {106, true},  {112, true},  {144, false}, {145, false},
      {186, false}, {192, false}, {193, true}, {219, false}, {222, false}, {223, true},  {240, true},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCanBeAssigned(c.key), c.assignable) << c.key;
}

TEST(VolumeBars, MapTheBarToDecibelsAndMusicVolumeAndBack) {
  // A bar from 0 to 20: the minimum cuts 20 dB, the maximum plays at full volume.
  EXPECT_EQ(SoundVolumeOfBar(0, 20, 0), -2000);
  EXPECT_EQ(SoundVolumeOfBar(0, 20, 20), 0);
  // Sound volume is in hundredths of a decibel, 100 for each step below the maximum: 10 steps
  // below 20 give -1000.
  EXPECT_EQ(SoundVolumeOfBar(0, 20, 10), -1000);
  EXPECT_EQ(BarOfSoundVolume(0, 20, -990), 10);  // 10.1 rounds to 10
  EXPECT_EQ(BarOfSoundVolume(5, 20, -5000), 5);  // never below the minimum
  EXPECT_EQ(MusicVolumeOfBar(0, 20, 20), 65534);
  EXPECT_EQ(MusicVolumeOfBar(0, 20, 0), 0);
  // 39320 * 20 / 65534 is about 11.9999, so the result must be rounded; cutting it off would give
  // 11.
  EXPECT_EQ(BarOfMusicVolume(0, 20, 39320), 12);
  EXPECT_EQ(MusicVolumeOfBar(0, 4, 1), 16384);  // 16383.5 rounds to the even neighbour
}

TEST(PanelScript, CorrespondenceListsNeedACommaAndOneMoreCharacter) {
  struct Case {
    const char* line;
    // Holds nullopt both for a line without the list and for one whose list is empty.
    std::optional<std::vector<int32_t>> map;
  };
  const Case cases[] = {
      {"TGPIcon.Create IDClass=23 Correspondence[23, 24, 25]", std::vector<int32_t>{23, 24, 25}},
      {"TGPIcon.Create IDClass=23 Correspondence[7]", std::vector<int32_t>{7}},
      {"TGPIcon.Create IDClass=23 Correspondence[]", std::nullopt},  // an empty value is no number
      // Without the blank, the separator takes the next value's first digit with it.
      {"TGPIcon.Create IDClass=23 Correspondence[23,24,25]", std::vector<int32_t>{23, 4, 5}},
      {"TGPIcon.Create IDClass=23", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCorrespondence(c.line), c.map) << c.line;
}

TEST(PanelScript, LinesAreTakenOncePerPanelAndCommentsNever) {
  std::vector<std::string> script = {
      ";OwnerClass=1, TGPText.Create(IDClass=1)",
      "OwnerClass=2, TGPCount.Create(IDClass=18, Field=fd_Life)",
      "OwnerClass=1, TGPDataText.Create(IDClass=1, Field=fd_Level)",
      "OwnerClass=x, TGPText.Create",
  };
  EXPECT_EQ(TSidePanels::NextPanelLine(script, 1),
            "OwnerClass=1, TGPDataText.Create(IDClass=1, Field=fd_Level)");
  // The only other line naming panel 1 is a comment, which is skipped and not returned as a match.
  EXPECT_EQ(TSidePanels::NextPanelLine(script, 1), std::nullopt);
  EXPECT_EQ(TSidePanels::NextPanelLine(script, 2),
            "OwnerClass=2, TGPCount.Create(IDClass=18, Field=fd_Life)");
  EXPECT_EQ(TSidePanels::NextPanelLine(script, -1),
            "OwnerClass=x, TGPText.Create");  // unreadable counts as -1
  // Three of the four lines were taken out; the comment is what remains.
  EXPECT_EQ(script.size(), 1u);
}

}  // namespace
