/*
 * Tests the stream format for layouts by writing element trees to memory and reading them back.
 * Element builds its pairs from the property table of a class, because the position of a pair
 * counts as well as its name. The later tests then disturb such a layout, through swapped pairs,
 * another version, an unknown class or missing bytes, and check what the reader does with it.
 */
#include "levels/layout_stream.h"

#include <gtest/gtest.h>

#include "data/resource_archive.h"
#include "levels/layout_properties.h"

namespace {

// An element with one pair per property of its class, in order; `values` set by name.
TLayoutElement Element(const std::string& cls, std::map<std::string, std::string> values = {}) {
  TLayoutElement e;
  e.ClassName = cls;
  // The class must be in the property table, since the pointer is used without a check. Names in
  // values that the class does not have are ignored.
  for (const auto& p : *LayoutProperties(cls)) {
    std::string name(p.Name);
    // Each property gets a pair even without a value, so the positions stay those of the table.
    e.Pairs.emplace_back(name, values.count(name) ? values[name] : "");
  }
  return e;
}

TLayoutFile ReadBack(const TLayoutFile& file) {
  // The write needs no file, and the name given to the reader serves as the file name in its error
  // messages.
  TMemoryStream stream(WriteLayoutStream(file));
  return ReadLayoutStream("Forms", stream);
}

}  // namespace

TEST(LayoutProperties, EveryClassHasItsPairCountAndTheTrackBarEndsWithWidthHeight) {
  const std::map<std::string, size_t> counts = {{"TGPForm", 27},     {"TGPButton", 31}, {"TGPCheckBox", 32},
                                                {"TGPTrackBar", 36}, {"TGPEdit", 37},   {"TGPCustomGrid", 44},
                                                {"TGPLabel", 36},    {"TGPImage", 22},  {"TGPRollImage", 23}};
  for (const auto& [cls, count] : counts) {
    const auto* props = LayoutProperties(cls);
    ASSERT_NE(props, nullptr) << cls;
    EXPECT_EQ(props->size(), count) << cls;
    // Positions 0 and 18 hold the same events in all nine classes, which pins the common start of
    // the tables.
    EXPECT_EQ((*props)[0].Name, "OnGPBeginVibration") << cls;
    EXPECT_EQ((*props)[18].Name, "OnGPEnter") << cls;
  }
  const auto& track = *LayoutProperties("TGPTrackBar");
  EXPECT_EQ(track[34].Name, "Width");
  EXPECT_EQ(track[35].Name, "Height");
  EXPECT_EQ(LayoutProperties("TGPPanel"), nullptr);
}

TEST(LayoutStream, FormWithTwoButtonsEachHoldingACheckBoxReadsAsThatTree) {
  TLayoutFile file;
  file.Header = MakeStreamHeader(kLayoutStreamVersion, "forms.pix");
  file.Fonts = {"Title:title.ttf", "Body:-body.ttf"};
  TLayoutElement form = Element("TGPForm", {{"Name", "MainPanel"}, {"OnGPShow", "On_Link_MainPanel_Show"}});
  for (int i = 0; i < 2; ++i) {
    TLayoutElement button = Element("TGPButton", {{"Name", "B" + std::to_string(i)}, {"Left", "10"}});
    // The check box goes in before the button is added to the form, because push_back stores a
    // copy and later changes to button would not reach it.
    button.Children.push_back(Element("TGPCheckBox", {{"Checked", "True"}}));
    form.Children.push_back(button);
  }
  file.Elements.push_back(form);
  TLayoutFile back = ReadBack(file);
  EXPECT_EQ(back.Fonts, file.Fonts);
  EXPECT_EQ(HeaderPictureSet(back.Header), "forms.pix");
  ASSERT_EQ(back.Elements.size(), 1u);
  const auto& f = back.Elements[0];
  EXPECT_EQ(*f.Value("Name"), "MainPanel");
  ASSERT_EQ(f.Children.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f.Children[i].ClassName, "TGPButton");
    EXPECT_EQ(*f.Children[i].Value("Name"), "B" + std::to_string(i));
    ASSERT_EQ(f.Children[i].Children.size(), 1u);
    EXPECT_EQ(*f.Children[i].Children[0].Value("Checked"), "True");
  }
  // Writing the result again must give the same bytes, which also covers the header, the fonts and
  // the empty values not checked one by one.
  EXPECT_EQ(WriteLayoutStream(back), WriteLayoutStream(file));
}

TEST(LayoutStream, PairsOutOfOrderApplyOnlyInPlaceButEventsBindByName) {
  TLayoutFile file;
  TLayoutElement label = Element("TGPLabel", {{"Text", "Hello"}, {"Left", "5"}});
  // Swap the first two label properties and an event with a plain property.
  auto& p = label.Pairs;
  // Position 19 now holds Font where the table expects Text, so neither of the two is applied.
  std::swap(p[19], p[20]);  // Text <-> Font
  std::swap(p[16], p[21]);  // OnGPClick <-> Left
  // After the swap this is the OnGPClick pair, standing in the place of Left.
  p[21].second = "On_Click";
  file.Elements.push_back(label);
  TLayoutFile back = ReadBack(file);
  const auto& l = back.Elements[0];
  EXPECT_EQ(l.Value("Text"), nullptr);
  EXPECT_EQ(l.Value("Left"), nullptr);
  // An untouched pair gives an empty string, whereas a pair out of place gives a null pointer.
  EXPECT_EQ(*l.Value("Top"), "");
  auto events = l.Events();
  // The other event pairs have empty values and are left out of the list.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (std::pair<std::string, std::string>{"OnGPClick", "On_Click"}));
}

TEST(LayoutStream, HeaderOtherThanVersionOneRaisesHeaderError) {
  for (int32_t version : {2, 0, 11}) {
    TLayoutFile file;
    file.Header = MakeStreamHeader(version);
    // The writer stores any version it is given; only the reader refuses it.
    TMemoryStream stream(WriteLayoutStream(file));
    try {
      ReadLayoutStream("main.bif", stream);
      FAIL() << version;
    } catch (const EFLReadHeder& e) {
      EXPECT_STREQ(e.what(), "Ошибка заголовка файла main.bif.");
    }
  }
}

TEST(LayoutStream, UnknownClassAndTruncationAreErrors) {
  TLayoutFile file;
  file.Elements.push_back(Element("TGPImage"));
  // Renamed only after building, because Element needs a class with a property table. The writer
  // accepts the name and the reader raises the header error.
  file.Elements[0].ClassName = "TGPPanel";
  TMemoryStream unknown(WriteLayoutStream(file));
  EXPECT_THROW(ReadLayoutStream("f", unknown), EFLReadHeder);

  // The valid name is put back first, so that the missing bytes are the only reason for the error.
  file.Elements[0].ClassName = "TGPImage";
  auto bytes = WriteLayoutStream(file);
  // Three bytes less make the data end in the middle of the last element, which raises the
  // stream's read error and not the header error.
  bytes.resize(bytes.size() - 3);
  TMemoryStream cut(bytes);
  EXPECT_THROW(ReadLayoutStream("f", cut), EReadError);
}
