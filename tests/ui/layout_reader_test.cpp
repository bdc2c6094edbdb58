/*
 * Checks that a layout record becomes a tree of live interface objects. Record builds an element
 * with its class's pairs in published order, Read writes the layout to a temporary file and
 * constructs a TBaseInterfacesStream over it, and the tests then look the objects up through the
 * kernel. Handler names in the layout resolve against the fixture's handler table, whose handlers
 * write to the journal, so a test proves a binding by calling the event and comparing journal
 * lines. Values bind by place and name together, events by name alone.
 */
#include "ui/layout_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "data/byte_stream.h"
#include "data/resource_archive.h"
#include "levels/layout_properties.h"
#include "ui/controls.h"
#include "ui/grid.h"
#include "ui/handler_table.h"
#include "ui/labels.h"
#include "ui_fixture.h"

namespace {

// A layout record with every pair of its class in order, the given values filled in.
TLayoutElement Record(const std::string& className, const std::map<std::string, std::string>& values,
                      std::vector<TLayoutElement> children = {}) {
  TLayoutElement e;
  e.ClassName = className;
  // The reader matches values by place, so the order comes from the class table itself, and
  // properties without a given value are written as empty strings. A key the class does not
  // publish never reaches the record, so keys must be spelt exactly.
  for (const TPropertyInfo& p : InterfaceClassTable(className)->Properties()) {
    auto it = values.find(p.Name);
    e.Pairs.emplace_back(p.Name, it == values.end() ? "" : it->second);
  }
  e.Children = std::move(children);
  return e;
}

class LayoutReaderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The handlers capture this and write to journal, so they must not be called once the fixture
    // is gone.
    handlers.Add("On_Show", TNotifyEvent([this](TObject* s) { Log("show", s); }));
    handlers.Add("On_Click", TNotifyEvent([this](TObject* s) { Log("click", s); }));
    handlers.Add("On_Key", TKeyEvent([this](TObject* s, uint16_t& key, uint8_t) {
                   Log("key " + std::to_string(key), s);
                 }));
  }

  void Log(const std::string& what, TObject* sender) {
    auto* structure = dynamic_cast<TGPStructure*>(sender);
    journal.push_back(what + " " + (structure ? structure->Name : "?"));
  }

  // Writes the layout to a file and reads it the way the game reads a layout file.
  TBaseInterfacesStream Read(const TLayoutFile& layout) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    const std::string path = std::string(TZB_TEST_TMP) + "/layout_" + std::to_string(::getpid()) + ".gpi";
    const std::vector<uint8_t> bytes = WriteLayoutStream(layout);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TStreamHeader header = MakeStreamHeader();
    TBaseInterfacesStream stream(path, nullptr, &handlers, kernel.get(), header, fmOpenReadShared);
    // The constructor has done the whole read by now, so the file is no longer needed; the objects
    // live on in the kernel when the caller drops the stream.
    std::filesystem::remove(path);
    return stream;
  }

  THandlerTable handlers;
  std::vector<std::string> journal;
};

TEST_F(LayoutReaderTest, BuildsTheElementTreeWithItsPropertiesAndEvents) {
  TLayoutFile layout;
  layout.Fonts = {"Arial:DejaVuSans.ttf"};
  layout.Elements.push_back(Record(
      "TGPForm",
      {{"Name", "MainPanel"},
       {"Paint", "main"},
       {"PatternWidth", "400"},
       {"PatternHeight", "300"},
       {"Alignment", "gaCenter"},
       {"Condition", "ck_MainInterface"},
       {"TimeShow", "3"},
       {"OnGPShow", "On_Show"}},
      {Record("TGPButton", {{"Name", "B_New"}, {"Left", "10"}, {"Top", "20"}, {"OnGPClick", "On_Click"}}),
       Record("TGPLabel", {{"Text", "Новая игра"},
                           {"FontSize", "20"},
                           {"FontDX", "1.5"},
                           {"FontCopiesDirection", "cdUp"},
                           {"FontColorFront", "255"},
                           {"Visible", "False"}}),
       Record("TGPEdit", {{"Name", "E_Name"}, {"FontName", "Arial"}, {"OnGPKeyDown", "On_Key"}})}));

  TBaseInterfacesStream stream = Read(layout);
  EXPECT_EQ(stream.Fonts, layout.Fonts);
  ASSERT_EQ(stream.Elements.size(), 1u);

  auto* form = dynamic_cast<TGPForm*>(kernel->FindInterface("MainPanel"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(stream.Elements[0], form);
  EXPECT_EQ(form->Paint, "main");
  EXPECT_EQ(form->PatternWidth, 400);
  EXPECT_EQ(form->Alignment, gaCenter);
  EXPECT_EQ(form->Condition, ck_MainInterface);
  EXPECT_EQ(form->TimeShow, 3);
  EXPECT_EQ(form->IDClass, 200);
  ASSERT_EQ(form->InterfaceCount(), 3);

  auto* button = dynamic_cast<TGPButton*>(form->InterfaceAt(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Name, "B_New");
  EXPECT_EQ(button->Left, 10);
  EXPECT_EQ(button->Top, 20);
  EXPECT_EQ(button->ParentElement, form);

  auto* label = dynamic_cast<TGPLabel*>(form->InterfaceAt(1));
  ASSERT_NE(label, nullptr);
  // The label is the second child, index 1, and its record leaves Name empty, hence TGPLabel1.
  EXPECT_EQ(label->Name, "TGPLabel1") << "named after its class and place until the layout names it";
  EXPECT_EQ(label->Text, "Новая игра");
  EXPECT_EQ(label->Font->Size, 20);
  EXPECT_DOUBLE_EQ(label->Font->DX, 1.5);
  EXPECT_EQ(label->Font->CopiesDirection, cdUp);
  EXPECT_EQ(label->Font->ColorFront, 255u);
  // FontName was empty in the record, and an empty value does not blank the font's name.
  EXPECT_EQ(label->Font->Name, "Arial");
  EXPECT_FALSE(label->Visible);

  auto* edit = dynamic_cast<TGPEdit*>(form->FindInterface("E_Name"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Font->Name, "Arial");

  // Events are called directly with their own object as sender. The journal keeps the call order,
  // and the key handler takes a reference, hence the variable.
  form->OnGPShow(form);
  button->OnGPClick(button);
  uint16_t key = 65;
  edit->OnGPKeyDown(edit, key, 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"show MainPanel", "click B_New", "key 65 E_Name"}));
  EXPECT_FALSE(label->OnGPClick) << "an empty handler name binds nothing";
}

TEST_F(LayoutReaderTest, PairsOutOfOrderSetOnlyWhatFallsInPlaceButEventsBindByName) {
  TLayoutElement label = Record("TGPLabel", {{"Name", "L_Title"},
                                             {"Text", "Title"},
                                             {"FontSize", "18"},
                                             {"PaintAlways", "True"},
                                             {"OnGPClick", "On_Click"},
                                             {"OnGPEnter", "On_Show"}});
  // A reference into label, so the swaps must come before label is copied into the form's record
  // below.
  auto& pairs = label.Pairs;
  auto at = [&](const std::string& name) {
    return std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == name; });
  };
  // Text now stands where Name is expected and the reverse. Neither name fits its place, so the
  // label keeps its given name TGPLabel0 and an empty text.
  std::iter_swap(at("Name"), at("Text"));           // both misplaced now: neither applies
  std::iter_swap(at("OnGPClick"), at("Left"));      // an event away from its place still binds
  // On_Show follows the pair named OnGPEnter, not the place, so OnGPEnter is bound and OnGPExit
  // stays empty.
  std::iter_swap(at("OnGPEnter"), at("OnGPExit"));  // two events swapped: both bind by name
  TLayoutFile layout;
  layout.Elements.push_back(Record("TGPForm", {{"Name", "Screen"}}, {label}));

  Read(layout);
  auto* form = kernel->FindInterface("Screen");
  ASSERT_NE(form, nullptr);
  auto* read = dynamic_cast<TGPLabel*>(form->InterfaceAt(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name, "TGPLabel0");
  EXPECT_EQ(read->Text, "");
  EXPECT_EQ(read->Font->Size, 18) << "pairs in their place still apply";
  EXPECT_TRUE(read->PaintAlways);
  ASSERT_TRUE(read->OnGPClick);
  ASSERT_TRUE(read->OnGPEnter);
  EXPECT_FALSE(read->OnGPExit);
  read->OnGPClick(read);
  read->OnGPEnter(read);
  EXPECT_EQ(journal, (std::vector<std::string>{"click TGPLabel0", "show TGPLabel0"}));
}

TEST_F(LayoutReaderTest, NestedElementsFormTheirTreeAndUnknownHandlersAreReportedOnce) {
  // Two buttons with a box each give four references to On_Missing, yet a single report is
  // expected.
  auto buttonWithBox = [](const std::string& name) {
    return Record("TGPButton", {{"Name", name}, {"OnGPClick", "On_Missing"}},
                  {Record("TGPCheckBox", {{"Checked", "True"}, {"OnGPClick", "On_Missing"}})});
  };
  TLayoutFile layout;
  layout.Elements.push_back(
      Record("TGPForm", {{"Name", "Options"}}, {buttonWithBox("B1"), buttonWithBox("B2")}));

  // Capturing starts before the read, since the report is written while the layout is being read.
  testing::internal::CaptureStderr();
  Read(layout);
  const std::string err = testing::internal::GetCapturedStderr();

  auto* form = kernel->FindInterface("Options");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->InterfaceCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    auto* button = dynamic_cast<TGPButton*>(form->InterfaceAt(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Name, i == 0 ? "B1" : "B2");
    EXPECT_FALSE(button->OnGPClick);
    ASSERT_EQ(button->InterfaceCount(), 1);
    auto* box = dynamic_cast<TGPCheckBox*>(button->InterfaceAt(0));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Checked);
    EXPECT_EQ(box->ParentElement, button);
  }
  EXPECT_EQ(kernel->InterfaceCount(), 1) << "children register with their parent, not the kernel";
  size_t count = 0;
  for (size_t pos = err.find("On_Missing"); pos != std::string::npos; pos = err.find("On_Missing", pos + 1))
    ++count;
  EXPECT_EQ(count, 1u) << err;
}

TEST_F(LayoutReaderTest, ValuesTheirPropertyCannotTakeStopTheReadExceptFloats) {
  TLayoutFile floats;
  // An unreadable float becomes 0 and the read goes on, so FontDY still gets its 2.5.
  floats.Elements.push_back(Record("TGPLabel", {{"Name", "L"}, {"FontDX", "wide"}, {"FontDY", "2.5"}}));
  Read(floats);
  auto* label = dynamic_cast<TGPLabel*>(kernel->FindInterface("L"));
  ASSERT_NE(label, nullptr);
  EXPECT_DOUBLE_EQ(label->Font->DX, 0);
  EXPECT_DOUBLE_EQ(label->Font->DY, 2.5);

  // One value of each refused kind: not a number, not a name of the enumeration, and a number too
  // large for its property.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"Left", "ten"}, {"Alignment", "gaMiddle"}, {"TicksShow", "70000"}}) {
    TLayoutFile bad;
    bad.Elements.push_back(Record("TGPButton", {{name, value}}));
    EXPECT_ANY_THROW(Read(bad)) << name << " = " << value;
  }
}

TEST_F(LayoutReaderTest, EveryClassPublishesThePairsOfTheLayoutFormatInOrder) {
  // The layout reader of the game and the data tool read the same pairs in the same places.
  for (std::string_view name : LayoutClassNames()) {
    const TPropertyTable* table = InterfaceClassTable(name);
    const auto* format = LayoutProperties(name);
    ASSERT_NE(table, nullptr) << name;
    ASSERT_NE(format, nullptr) << name;
    // The loop indexes both lists with one i, so equal sizes must be certain first; ASSERT stops
    // the test otherwise.
    ASSERT_EQ(table->Properties().size(), format->size()) << name;
    for (size_t i = 0; i < format->size(); ++i) {
      EXPECT_EQ(table->Properties()[i].Name, (*format)[i].Name) << name << " #" << i;
      // Only the split between events and values is compared, as the two tables use different kind
      // enumerations.
      EXPECT_EQ(table->Properties()[i].Kind == TPropertyKind::Method,
                (*format)[i].Kind == TLayoutKind::lkEvent)
          << name << "." << (*format)[i].Name;
    }
  }
}

TEST_F(LayoutReaderTest, ReadingWithoutAKernelIsRefused) {
  TStreamHeader header = MakeStreamHeader();
  // The path names a file the test never creates, so asking for this type keeps an unrelated file
  // error from passing as the refusal.
  EXPECT_THROW(TBaseInterfacesStream("none", nullptr, &handlers, nullptr, header, fmOpenReadShared),
               EFLInterfacesCreat);
}

}  // namespace
