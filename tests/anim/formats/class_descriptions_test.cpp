/*
 * Checks how component records become typed descriptions: named properties replace defaults, while
 * unpublished properties and missing records raise EReadError. Most tests build records by hand,
 * write them to a memory stream and read them back with ReadDescriptions. The rest cover the
 * property order, the slide rectangle, the weapon list and the lookups by name and number.
 */
#include "anim/formats/class_descriptions.h"

#include <gtest/gtest.h>

#include "data/component_stream.h"

namespace {

TComponentRecord Record(const std::string& cls, std::vector<TStreamProperty> props) {
  TComponentRecord r;
  r.ClassName = cls;
  r.Name = "Item";
  r.Properties = std::move(props);
  return r;
}

// The records stand one after another in a single stream, and ReadDescriptions takes as many as it
// is asked for.
TMemoryStream StreamOf(const std::vector<TComponentRecord>& records) {
  return TMemoryStream(WriteComponentRecords(records));
}

}  // namespace

TEST(ClassDescriptions, StreamSetsOnlyWhatItNamesOverTheDefaults) {
  // The class name "Anything" is accepted: the type asked for decides what is built, not the name
  // in the record.
  auto stream = StreamOf({Record("Anything", {{"PatternWidth", TStreamValue::Integer(64)},
                                              {"StyleAniSprite", TStreamValue::Ident("swSize")},
                                              {"IDWav", TStreamValue::Integer(3)}})});
  auto slides = ReadDescriptions<TOneSlide>(stream, 1);
  const TOneSlide& s = *slides.at(0);
  EXPECT_EQ(s.PatternWidth, 64);
  EXPECT_EQ(s.StyleAniSprite, swSize);
  EXPECT_EQ(s.IDWav, 3);
  // From here on the values are defaults, as the record names none of these properties.
  EXPECT_EQ(s.IDSlide, "No");
  EXPECT_EQ(s.IDName, 1);
  EXPECT_EQ(s.IDCondition, 1);

  TOneEffects effect;
  EXPECT_EQ(effect.IDClasse, "No");
  EXPECT_EQ(effect.IDWav, -1);
}

TEST(ClassDescriptions, SevenSlidesInARowAndFewerFail) {
  std::vector<TComponentRecord> records;
  for (int i = 1; i <= 7; ++i)
    records.push_back(Record("TOneSlide", {{"IDCondition", TStreamValue::Integer(i)}}));
  auto stream = StreamOf(records);
  auto slides = ReadDescriptions<TOneSlide>(stream, 7);
  ASSERT_EQ(slides.size(), 7u);
  EXPECT_EQ(slides[6]->IDCondition, 7);

  // Six records are left for a request of seven. A fresh stream is needed because the first has
  // been read through.
  records.pop_back();
  auto shortStream = StreamOf(records);
  EXPECT_THROW(ReadDescriptions<TOneSlide>(shortStream, 7), EReadError);
}

TEST(ClassDescriptions, PropertyTheClassDoesNotPublishIsAnError) {
  auto stream = StreamOf({Record("TOneCursor", {{"fiReal", TStreamValue::Float(1.5)}})});
  EXPECT_THROW(ReadDescriptions<TOneCursor>(stream, 1), EReadError);
  // The same property is read without error by a class that publishes it, so the failure above
  // comes from the class and not from the float value.
  auto effects = StreamOf({Record("TOneEffects", {{"fiReal", TStreamValue::Float(1.5)}})});
  EXPECT_DOUBLE_EQ(ReadDescriptions<TOneEffects>(effects, 1)[0]->fiReal, 1.5);
}

TEST(ClassDescriptions, GaugeClassAddsItsPropertiesAfterTheEffectOnes) {
  const auto& props = TOneInterface::Table().Properties();
  const auto& effect = TOneEffects::Table().Properties();
  // Position matters as well as presence: the effect properties come first and the three added
  // ones follow, from "Left" to "Position".
  ASSERT_EQ(props.size(), effect.size() + 3);
  EXPECT_EQ(props[effect.size() - 1].Name, "StyleImposition");
  EXPECT_EQ(props[effect.size()].Name, "Left");
  EXPECT_EQ(props.back().Name, "Position");
}

TEST(ClassDescriptions, WeaponRecordSurvivesWriteAndRead) {
  TGPWeaponStructure w;
  w.MaxDamage = 40;
  w.RamdomDamage = true;
  // Negative numbers are included to show that the sign survives the stream.
  w.SoundID = -1;
  w.TimeOfDelays = -300;
  w.SkinOffY = -7;
  TMemoryStream stream;
  WriteComponent(stream, w, "Fire_Bal");
  // Writing leaves the position at the end, so reading has to start over from the beginning.
  stream.Seek(0);
  auto back = ReadDescriptions<TGPWeaponStructure>(stream, 1);
  EXPECT_EQ(back[0]->MaxDamage, 40);
  EXPECT_TRUE(back[0]->RamdomDamage);
  EXPECT_EQ(back[0]->SoundID, -1);
  EXPECT_EQ(back[0]->TimeOfDelays, -300);
  EXPECT_EQ(back[0]->SkinOffY, -7);
  // 8 is the last number with a weapon class; 9 gives an empty name instead of an error.
  EXPECT_EQ(WeaponClassName(8), "Fire_Alt");
  EXPECT_EQ(WeaponClassName(9), "");
}

// The step multiplies the growth and moves every edge outward: 10 - 2*2 = 6, 20 - 3*2 = 14, 30 +
// 2*2 = 34 and 40 + 3*2 = 46. Without the size style, growth needs more than one frame both across
// and down.
TEST(ClassDescriptions, BaseRectangleGrowsWithSizeStepOnlyWhenTheSlideSaysSo) {
  struct Case {
    TStyleAniSprite style;
    int32_t linesWidth, linesHeight;
    TRect expected;
  };
  // Base (10, 20, 30, 40), growth 2 across and 3 down, size step 2.
  const Case cases[] = {
      {swNo, 1, 4, {10, 20, 30, 40}},   // one column: plain
      {swNo, 4, 1, {10, 20, 30, 40}},   // one row: plain
      {swNo, 4, 4, {6, 14, 34, 46}},    // a grid of frames grows
      {swSize, 1, 1, {6, 14, 34, 46}},  // size style always grows
  };
  for (const auto& c : cases) {
    TOneSlide s;
    s.BaseLeft = 10, s.BaseTop = 20, s.BaseRight = 30, s.BaseBottom = 40;
    s.IncSize = 2, s.IncSizeH = 3;
    s.StyleAniSprite = c.style;
    s.LinesWidth = c.linesWidth;
    s.LinesHeight = c.linesHeight;
    TRect r = s.BaseRect(2);
    EXPECT_EQ(std::tie(r.Left, r.Top, r.Right, r.Bottom),
              std::tie(c.expected.Left, c.expected.Top, c.expected.Right, c.expected.Bottom));
  }
}

TEST(ClassDescriptions, WeaponTextGivesCountAndList) {
  TGPGeneralObject g;
  // One weapon number per line, separated by CR LF.
  g.IDWeapon = "8\r\n12";
  // Filled with a value that is not expected back, so the zeros below prove that the rest of the
  // list is cleared.
  g.Weapons.fill(5);
  g.ApplyWeaponText();
  EXPECT_EQ(g.SizeWeapon, 2);
  EXPECT_EQ(g.Weapons[0], 8);
  EXPECT_EQ(g.Weapons[1], 12);
  EXPECT_EQ(g.Weapons[2], 0);
  EXPECT_EQ(g.Weapons[255], 0);
}

TEST(ClassDescriptions, FactoryKnowsEveryDescribedClass) {
  for (const char* name : {"TOneSlide", "TOneCursor", "TOneEffects", "TOneInterface", "TGPGeneralObject",
                           "TGPWeaponStructure"}) {
    auto item = CreateDescription(name);
    // Fatal, since the item is dereferenced on the next line.
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->ClassName(), name);
  }
  // A screen class is no description, so the factory answers with null.
  EXPECT_EQ(CreateDescription("TGPForm"), nullptr);
  EXPECT_EQ(ConditionName(4), "Move");
  EXPECT_EQ(ConditionName(8), "");
}
