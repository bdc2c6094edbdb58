/*
 * Checks how published properties travel between objects, the binary component stream and its text
 * form. Small test classes publish their fields through static property tables; ReadComponent and
 * WriteComponent move objects through a stream, and SetPropertyPath assigns from text.
 * HandMadeEntry supplies bytes written independently of the writer, so that the reader is tested
 * on its own. EveryKind supplies records that must survive the trip from binary to text and back
 * byte for byte. Bad streams have to raise EReadError, bad text ETextError with its line, and
 * records that text cannot express EWriteError.
 */
#include "data/component_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "data/component_text.h"

namespace {

// A small class family with every property kind, as the class descriptions and interface
// elements declare theirs.
class TTestFont : public TPersistent {
 public:
  int32_t Size = 8;
  std::string Name = "Sans";
  static const TPropertyTable& Table() {
    // Built on the first call and shared by every object of the class, so it holds member pointers
    // and no object's values.
    static const TPropertyTable table(
        "TTestFont", nullptr,
        {IntProperty("Size", &TTestFont::Size), StringProperty("Name", &TTestFont::Name)});
    return table;
  }
  // Being virtual, this leads code that holds only a TPersistent reference to the table of the
  // object's real class.
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

// The values index the name list given to EnumProperty, so both must keep the same order: tsAll is
// 2 and the third name.
enum TTestStyle : uint8_t { tsNo, tsSize, tsAll };

class TTestSlide : public TComponent {
 public:
  // Several defaults differ from zero, which lets a test tell a field left alone from one that was
  // cleared.
  std::string IDSlide = "No";
  int32_t IDName = 1;
  int32_t IDWav = -1;
  uint8_t HTicks = 0;
  TTestStyle Style = tsNo;
  bool Visible = true;
  double Scale = 0;
  // Bit n stands for the nth name in the SetProperty list: opA is 1, opB is 2 and opC is 4.
  uint8_t Options = 0;
  TTestFont Font;
  TMethodBinding OnClick;

  static const TPropertyTable& Table() {
    // Naming the ancestor's table here builds it first, and its properties come before the ones
    // listed below.
    static const TPropertyTable table(
        "TTestSlide", &TComponent::Table(),
        {StringProperty("IDSlide", &TTestSlide::IDSlide), IntProperty("IDName", &TTestSlide::IDName),
         IntProperty("IDWav", &TTestSlide::IDWav), IntProperty("HTicks", &TTestSlide::HTicks),
         EnumProperty("Style", &TTestSlide::Style, {"tsNo", "tsSize", "tsAll"}),
         BoolProperty("Visible", &TTestSlide::Visible), FloatProperty("Scale", &TTestSlide::Scale),
         SetProperty("Options", &TTestSlide::Options, {"opA", "opB", "opC"}),
         ObjectProperty("Font", &TTestSlide::Font),
         CustomProperty(
             "OnClick", TPropertyKind::Method,
             [](const TPersistent& o) { return TPropertyValue(static_cast<const TTestSlide&>(o).OnClick); },
             [](TPersistent& o, const TPropertyValue& v) {
               // The cast is not checked at run time, so this accessor may only be used on a
               // TTestSlide or a class derived from it.
               static_cast<TTestSlide&>(o).OnClick = std::get<TMethodBinding>(v);
             })});
    return table;
  }
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

// A derived class that redeclares an ancestor's property.
class TTestDerived : public TTestSlide {
 public:
  int32_t Extra = 0;
  static const TPropertyTable& Table() {
    // IDName is bound to Extra on purpose: a write through the table then shows whether the
    // derived or the inherited declaration was used.
    static const TPropertyTable table(
        "TTestDerived", &TTestSlide::Table(),
        {IntProperty("Extra", &TTestDerived::Extra), IntProperty("IDName", &TTestDerived::Extra)});
    return table;
  }
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

// Bytes not given stay zero. The list must not be longer than TExtended, since the copy has no
// bound of its own.
TExtended Ext(std::initializer_list<uint8_t> bytes) {
  TExtended e{};
  std::copy(bytes.begin(), bytes.end(), e.begin());
  return e;
}

TEST(ExtendedFloat, ConvertsExactlyAsFarAsADoubleAllows) {
  // The first eight bytes are the mantissa, low byte first and with an explicit leading 1; the
  // last two hold sign and exponent with a bias of 0x3FFF. In the next case 0xC000 means negative
  // with exponent 1, and the mantissa is 1.5, which gives -3.
  EXPECT_EQ(ExtendedToDouble(Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})), 1.0);
  EXPECT_EQ(ExtendedToDouble(Ext({0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0})), -3.0);
  EXPECT_EQ(DoubleToExtended(1.0), Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
  for (double d : {0.0, -0.0, 1.1, -2.5e-300, 1e308, 4.9e-324, 2.2250738585072014e-308, 1.0 / 3}) {
    // Comparing bits instead of values tells -0.0 from 0.0. The list also covers the smallest
    // subnormal and the smallest normal double.
    EXPECT_EQ(std::bit_cast<uint64_t>(ExtendedToDouble(DoubleToExtended(d))), std::bit_cast<uint64_t>(d))
        << d;
  }
  EXPECT_TRUE(std::isinf(ExtendedToDouble(DoubleToExtended(std::numeric_limits<double>::infinity()))));
  // A NaN never compares equal, not even to itself, so it is tested by kind.
  EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));
  // 1 + 2^-63: more precision than a double holds rounds to 1; 1 + 2^-52 + 2^-53 + 2^-63 rounds up.
  EXPECT_EQ(ExtendedToDouble(Ext({1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})), 1.0);
  // A double drops the lowest 11 of the 64 mantissa bits. Here they hold 0x401, just above the
  // half 0x400, so the last kept bit goes up from 1 to 2 units of 2^-52.
  EXPECT_EQ(ExtendedToDouble(Ext({1, 0x0C, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})), 1.0 + 2 * 0x1p-52);
  // Beyond a double's range: infinity and zero.
  EXPECT_TRUE(std::isinf(ExtendedToDouble(Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F - 1}))));
  // An exponent field of 1 means 2^-16382, far below the smallest double of about 2^-1074.
  EXPECT_EQ(ExtendedToDouble(Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00})), 0.0);
}

// The bytes a class record of two components takes in an entry, written by hand.
std::vector<uint8_t> HandMadeEntry() {
  ByteWriter w;
  // One length byte precedes the text, so this form holds at most 255 bytes. An empty string is a
  // single zero byte, the same byte that ends a property list.
  auto short_string = [&w](std::string_view s) {
    w.U8(static_cast<uint8_t>(s.size()));
    w.Bytes(s.data(), s.size());
  };
  short_string("TOneSlide");  // the stream's class name is not what the reader fills
  short_string("Bat");
  short_string("IDSlide");
  // Each property is its name, a tag byte for the kind of value, and then the value itself, if
  // that kind has one.
  w.U8(6);
  short_string("BatPic");
  short_string("IDName");
  w.U8(3);
  w.I16(300);
  short_string("HTicks");
  w.U8(2);
  w.U8(7);
  short_string("Style");
  // Enumerations travel by name, not by number.
  w.U8(7);
  short_string("tsAll");
  short_string("Visible");
  // Tag 8 is itself the value False, so no bytes follow it.
  w.U8(8);
  short_string("Scale");
  w.U8(5);
  // The length is passed explicitly because the literal contains zero bytes. Exponent field 0x4000
  // and mantissa 1.5 make 3.0.
  w.Bytes("\x00\x00\x00\x00\x00\x00\x00\xC0\x00\x40", 10);  // 3.0
  short_string("Options");
  w.U8(11);
  // A set is a run of names closed by an empty one; opA and opC give bits 1 and 4, the 0b101
  // expected later.
  short_string("opA");
  short_string("opC");
  w.U8(0);
  // A dotted name reaches into the object held by a property, so the font needs no record of its
  // own.
  short_string("Font.Size");
  w.U8(4);
  w.I32(100000);
  short_string("OnClick");
  w.U8(7);
  short_string("BatClick");
  w.U8(0);  // end of properties
  w.U8(0);  // no children
  // Second component: only a name.
  short_string("TOneSlide");
  short_string("");
  short_string("IDWav");
  w.U8(2);
  // The byte is signed: 0xFE is -2.
  w.U8(0xFE);
  w.U8(0);
  w.U8(0);
  return w.Take();
}

TEST(ComponentStream, ReaderSetsDefaultsFirstThenTheStreamValues) {
  std::vector<uint8_t> entry = HandMadeEntry();
  TMemoryStream in(entry);
  // Passed to the first read only; it must become the Owner of the method binding that the stream
  // gives just by name.
  TTestSlide owner_form;
  TTestSlide first, second;
  ReadComponent(in, first, &owner_form);
  // Reading goes on where the first record ended, so a first read that took too much or too little
  // would spoil this one.
  ReadComponent(in, second);
  EXPECT_EQ(in.Remaining(), 0);

  EXPECT_EQ(first.Name, "Bat");
  EXPECT_EQ(first.IDSlide, "BatPic");
  EXPECT_EQ(first.IDName, 300);
  EXPECT_EQ(first.IDWav, -1);  // not in the stream: default kept
  EXPECT_EQ(first.HTicks, 7);
  EXPECT_EQ(first.Style, tsAll);
  EXPECT_FALSE(first.Visible);
  EXPECT_EQ(first.Scale, 3.0);
  EXPECT_EQ(first.Options, 0b101);
  EXPECT_EQ(first.Font.Size, 100000);
  // Setting Font.Size must leave the font's other fields at their defaults.
  EXPECT_EQ(first.Font.Name, "Sans");
  EXPECT_EQ(first.OnClick.Name, "BatClick");
  EXPECT_EQ(first.OnClick.Owner, &owner_form);

  EXPECT_EQ(second.IDWav, -2);
  EXPECT_EQ(second.IDSlide, "No");
  EXPECT_EQ(second.IDName, 1);
}

TEST(ComponentStream, MalformedStreamsAndWrongProperties) {
  std::vector<uint8_t> entry = HandMadeEntry();
  // Every cut of the entry fails with a stream error, never reading past it.
  for (size_t cut = 0; cut < 120; ++cut) {
    // The first component alone takes 141 bytes, so each cut below 120 falls inside it and
    // ReadComponent can never finish.
    std::vector<uint8_t> part(entry.begin(), entry.begin() + static_cast<long>(cut));
    TMemoryStream in(part);
    TTestSlide slide;
    EXPECT_THROW(ReadComponent(in, slide), EReadError) << cut;
  }

  // Applies a single property to a fresh slide without going through a stream, so that a failure
  // can come only from the assignment.
  auto apply = [](std::string property, TStreamValue value) {
    TComponentRecord r;
    r.ClassName = "TTestSlide";
    r.Name = "X";
    r.Properties.push_back({std::move(property), std::move(value)});
    TTestSlide slide;
    ApplyComponentRecord(r, slide);
  };
  EXPECT_THROW(apply("Missing", TStreamValue::Integer(1)), EReadError);
  // The first part of the path resolves and the second does not, which must fail just like an
  // unknown plain name.
  EXPECT_THROW(apply("Font.Missing", TStreamValue::Integer(1)), EReadError);
  EXPECT_THROW(apply("IDName", TStreamValue::String("1")), EReadError);
  EXPECT_THROW(apply("Style", TStreamValue::Ident("tsHuge")), EReadError);
  EXPECT_THROW(apply("Options", TStreamValue::Set({"opZ"})), EReadError);
  // An object property takes no value itself; only its parts can be set, by a dotted name.
  EXPECT_THROW(apply("Font", TStreamValue::Integer(1)), EReadError);
  EXPECT_NO_THROW(apply("Scale", TStreamValue::Integer(2)));  // integers convert to floats
  EXPECT_NO_THROW(apply("Visible", TStreamValue::Ident("True")));

  // Unknown tags and hostile nesting.
  std::vector<uint8_t> bad_tag = {1, 'T', 0, 1, 'P', 99, 0, 0};
  // The bytes spell class T, an empty name and property P, followed by the unknown tag 99.
  TMemoryStream in(bad_tag);
  EXPECT_THROW(ReadComponentRecord(in), EReadError);
  std::vector<uint8_t> deep = {1, 'T', 0, 1, 'P'};
  deep.insert(deep.end(), 10000, 1);  // lists inside lists
  // None of the 10000 lists is closed. The reader has to report an error instead of recursing
  // until the stack runs out.
  TMemoryStream deep_in(deep);
  EXPECT_THROW(ReadComponentRecord(deep_in), EReadError);
  std::vector<uint8_t> huge = {1, 'T', 0, 1, 'P', 12, 0xFF, 0xFF, 0xFF, 0x7F};  // long string past the end
  // The four length bytes claim 0x7FFFFFFF characters while none follow.
  TMemoryStream huge_in(huge);
  EXPECT_THROW(ReadComponentRecord(huge_in), EReadError);
}

TEST(ComponentStream, CapturedObjectsReadBackAlike) {
  TTestSlide slide;
  slide.IDSlide = std::string(300, 'x');  // long string
  // Needs 32 bits, whereas the 200 below already exceeds a signed byte, so integers of different
  // widths are written.
  slide.IDName = -70000;
  slide.HTicks = 200;
  slide.Style = tsSize;
  slide.Scale = 1.1;
  slide.Options = 0b110;
  slide.Font.Size = 12;
  slide.Font.Name = "Mono";
  TMemoryStream stream;
  WriteComponent(stream, slide, "Paddle");
  // Writing leaves the position behind the record, so the stream must be rewound before reading.
  stream.Seek(0);
  TTestSlide copy;
  ReadComponent(stream, copy);
  EXPECT_EQ(copy.Name, "Paddle");
  EXPECT_EQ(copy.IDSlide, slide.IDSlide);
  EXPECT_EQ(copy.IDName, -70000);
  EXPECT_EQ(copy.HTicks, 200);
  EXPECT_EQ(copy.Style, tsSize);
  EXPECT_EQ(copy.Scale, 1.1);
  EXPECT_EQ(copy.Options, 0b110);
  EXPECT_EQ(copy.Font.Size, 12);
  EXPECT_EQ(copy.Font.Name, "Mono");
  EXPECT_TRUE(copy.OnClick.Name.empty());
  // The name travels in the header, not as a property; unassigned events are left out.
  TComponentRecord record = CaptureComponentRecord(slide, "Paddle");
  // Both would be easy to emit by walking the whole table, as Name and OnClick are published there
  // too.
  for (const auto& p : record.Properties) {
    EXPECT_NE(p.Name, "Name");
    EXPECT_NE(p.Name, "OnClick");
  }
}

TEST(PublishedProperties, TablesKeepAncestorOrderAndRedeclaredPlaces) {
  const auto& properties = TTestDerived::Table().Properties();
  // Stops the test before the indexing below could run past a short table.
  ASSERT_GE(properties.size(), 4u);
  EXPECT_EQ(properties[0].Name, "Name");
  EXPECT_EQ(properties[1].Name, "Tag");
  EXPECT_EQ(properties.back().Name, "Extra");
  // Only Extra adds an entry; the redeclared IDName replaces the inherited one where it stood.
  EXPECT_EQ(properties.size(), TTestSlide::Table().Properties().size() + 1);
  TTestDerived derived;
  ASSERT_TRUE(SetPropertyPath(derived, "IDName", "5"));
  EXPECT_EQ(derived.Extra, 5);  // the redeclared property writes the derived field
  // Read as a C++ member this is still the inherited field, which keeps its default.
  EXPECT_EQ(derived.IDName, 1);
  EXPECT_TRUE(TTestDerived::Table().InheritsFrom(TComponent::Table()));
  EXPECT_FALSE(TTestFont::Table().InheritsFrom(TComponent::Table()));
}

TEST(PublishedProperties, ADeclaredClassBindsExactlyItsDeclaration) {
  using K = TPropertyKind;
  // Declarations last as long as the program, as the tables made from them do.
  static const TClassDeclaration root{"TTestRoot", nullptr, {{"Size", K::Integer}}};
  static const TClassDeclaration font{"TTestFont", &root, {{"Name", K::String}, {"Size", K::Integer}}};
  // The font's declaration names root as its ancestor, so its own table can only be built on a
  // table made from root.
  const TPropertyTable rootTable(root, nullptr, {IntProperty("Size", &TTestFont::Size)});
  // Bound in the declared order whatever the order of the bindings, with their accessors.
  const TPropertyTable bound(
      font, &rootTable, {IntProperty("Size", &TTestFont::Size), StringProperty("Name", &TTestFont::Name)});
  ASSERT_EQ(bound.Properties().size(), 2u);
  EXPECT_EQ(bound.Properties()[0].Name, "Size");  // redeclared in the root's place
  EXPECT_EQ(bound.Properties()[1].Name, "Name");
  TTestFont object;
  // Calls the bound accessor, which shows that reordering kept each name with its own field.
  bound.Find("Name")->Set(object, TPropertyValue(std::string("Mono")));
  EXPECT_EQ(object.Name, "Mono");
  // The declaration alone: the same names and kinds, no accessors.
  const TPropertyTable& declared = DeclaredTable(font);
  ASSERT_EQ(declared.Properties().size(), 2u);
  EXPECT_EQ(declared.Properties()[1].Name, "Name");
  EXPECT_EQ(declared.Properties()[0].Kind, K::Integer);
  // Set is empty here, so a table made from a declaration alone describes properties but cannot
  // assign them.
  EXPECT_FALSE(declared.Properties()[0].Set);

  struct Case {
    const char* what;
    const TPropertyTable* ancestor;
    std::vector<TPropertyInfo> bindings;
  };
  // Each case breaks one part of an otherwise matching binding. In the third the counts agree, two
  // declared and two bound, so comparing counts would not be enough: Face stands where Size should
  // be.
  const Case wrong[] = {
      {"a declared property unbound", &rootTable, {StringProperty("Name", &TTestFont::Name)}},
      {"a binding not declared",
       &rootTable,
       {StringProperty("Name", &TTestFont::Name), IntProperty("Size", &TTestFont::Size),
        StringProperty("Face", &TTestFont::Name)}},
      {"another binding in the place of one",
       &rootTable,
       {StringProperty("Name", &TTestFont::Name), StringProperty("Face", &TTestFont::Name)}},
      {"another kind",
       &rootTable,
       {StringProperty("Name", &TTestFont::Name), StringProperty("Size", &TTestFont::Name)}},  // a text
      {"another ancestor",
       nullptr,
       {StringProperty("Name", &TTestFont::Name), IntProperty("Size", &TTestFont::Size)}},
  };
  // Each must throw std::logic_error when the table is constructed, before any object is touched.
  for (const Case& c : wrong)
    EXPECT_THROW(TPropertyTable(font, c.ancestor, c.bindings), std::logic_error) << c.what;
}

TEST(PublishedProperties, SetPropertyPath) {
  TTestSlide slide;
  struct Case {
    const char* path;
    const char* value;
    bool ok;
  };
  // The cases run in order on one slide, so later ones overwrite earlier ones. Font.Size ends as
  // 13 because names match regardless of case, and IDName ends as 16 from hexadecimal $10. The
  // refused values "x" and "2" must leave IDName and Style as they were.
  const Case cases[] = {
      {"Font.Size", "12", true}, {"font.size", "13", true},  {"IDName", "-4", true},
      {"IDName", "$10", true},   {"IDName", "x", false},     {"Style", "tsSize", true},
      {"Style", "2", false},     {"Visible", "false", true}, {"Scale", "2.5", true},
      {"Scale", "two", false},   {"IDSlide", "Pic", true},   {"Missing", "1", false},
      {"Font", "1", false},      {"Font.", "1", false},      {"IDName.X", "1", false},
      {"Options", "opA", false}, {"OnClick", "X", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SetPropertyPath(slide, c.path, c.value), c.ok) << c.path << "=" << c.value;
  EXPECT_EQ(slide.Font.Size, 13);
  EXPECT_EQ(slide.IDName, 16);
  EXPECT_EQ(slide.Style, tsSize);
  EXPECT_FALSE(slide.Visible);
  EXPECT_EQ(slide.Scale, 2.5);
  EXPECT_EQ(slide.IDSlide, "Pic");
  EXPECT_EQ(GetOrdinalProperty(slide, "IDName"), 16);
  EXPECT_EQ(GetOrdinalProperty(slide, "Style"), 1);
  // A property without an ordinal value and an unknown name give the same empty result.
  EXPECT_EQ(GetOrdinalProperty(slide, "IDSlide"), std::nullopt);
  EXPECT_EQ(GetOrdinalProperty(slide, "Nope"), std::nullopt);
}

// Records with every value kind, in canonical form.
std::vector<TComponentRecord> EveryKind() {
  TComponentRecord r;
  r.ClassName = "TThing";
  r.Name = "Thing1";
  auto add = [&r](std::string name, TStreamValue v) {
    r.Properties.push_back({std::move(name), std::move(v)});
  };
  // The values lie on the edges of the integer sizes: 127 fits one byte, 128 needs two, -32769
  // four and 2147483648 eight. The repeated name does no harm, as a record keeps a plain list.
  for (int64_t i : std::vector<int64_t>{0, -128, 127, 128, -32769, 2147483647, 2147483648, INT64_MIN})
    add("Int", TStreamValue::Integer(i));
  for (double d : {0.0, -1.5, 1.1, 1e300, 5e-324, 30.0}) add("Real", TStreamValue::Float(d));
  TStreamValue precise;
  precise.Type = TValueType::vaExtended;
  // The mantissa ends in 0x0201, bits below what a double can hold, so text made by way of a
  // double would lose them.
  precise.Extended = Ext({1, 2, 3, 4, 5, 6, 7, 0x88, 0xFF, 0x3F});
  add("Precise", precise);
  add("Infinite", TStreamValue::Float(std::numeric_limits<double>::infinity()));
  const double inf = std::numeric_limits<double>::infinity();
  for (auto [type, real] : {std::pair{TValueType::vaSingle, 0.5},
                            {TValueType::vaDouble, 0.1},
                            {TValueType::vaDate, 45000.25},
                            {TValueType::vaSingle, -inf},
                            {TValueType::vaDouble, std::nan("")},
                            {TValueType::vaDate, inf}}) {
    // Real holds a double whatever the tag; Type alone decides how the value is stored.
    TStreamValue v;
    v.Type = type;
    v.Real = real;
    add("Other", v);
  }
  TStreamValue currency;
  currency.Type = TValueType::vaCurrency;
  // Currency counts ten-thousandths, so this is -1234.5678.
  currency.Int = -12345678;
  add("Money", currency);
  // INT64_MIN has no positive counterpart to negate, the third amount has no fraction, and -1 is
  // -0.0001, whose sign must survive a whole part of zero.
  for (const int64_t money : {INT64_MAX, INT64_MIN, int64_t{922337203685477} * 10000, int64_t{-1}}) {
    currency.Int = money;
    add("Money", currency);
  }
  add("Text", TStreamValue::String("It's \"quoted\"\r\n\ttabbed, ünïcödé"));
  add("Empty", TStreamValue::String(""));
  // One character more than a one-byte length can express.
  add("Long", TStreamValue::String(std::string(256, 'L')));
  add("Enum", TStreamValue::Ident("swSize"));
  add("Handler", TStreamValue::Ident("MainForm.OnClick"));
  add("Yes", TStreamValue::Boolean(true));
  add("No", TStreamValue::Boolean(false));
  add("Nothing", TStreamValue{});
  add("Set", TStreamValue::Set({"a", "b"}));
  add("EmptySet", TStreamValue::Set({}));
  TStreamValue binary;
  binary.Type = TValueType::vaBinary;
  for (int i = 0; i < 70; ++i) binary.Bytes.push_back(static_cast<uint8_t>(i * 37));
  add("Data", binary);
  TStreamValue list;
  list.Type = TValueType::vaList;
  list.List = {TStreamValue::Integer(1), TStreamValue::String("two"), TStreamValue{}};
  // Adds a copy of the list to itself, which puts one list inside another.
  list.List.push_back(list);
  add("Strings", list);
  // Neighbouring strings must stay separate elements, including one that is just a control
  // character and one that is empty.
  list.List = {TStreamValue::String("a"), TStreamValue::String("b"), TStreamValue::String("\r"),
               TStreamValue::String("c"), TStreamValue::String("")};
  add("Lines", list);
  TStreamValue collection;
  collection.Type = TValueType::vaCollection;
  collection.Items.push_back({false, 0, {{"A", TStreamValue::Integer(1)}}});
  // An item with a number but no properties; 300 does not fit in one byte.
  collection.Items.push_back({true, 300, {}});
  add("Items", collection);
  add("Font.Size", TStreamValue::Integer(9));

  TComponentRecord child;
  child.ClassName = "TChild";
  // In text these flags and the position become "inherited TChild [3]".
  child.Flags = ffChildPos | ffInherited;
  child.ChildPos = 3;
  r.Children.push_back(child);
  TComponentRecord anonymous;
  // A second root record with neither name nor properties, so the readers must handle a sequence
  // and the shortest possible record.
  anonymous.ClassName = "TOneSlide";
  return {r, anonymous};
}

TEST(ComponentText, BinaryToTextToBinaryGivesTheSameBytes) {
  std::vector<uint8_t> binary = WriteComponentRecords(EveryKind());
  std::string text = ComponentRecordsToText(ReadComponentRecords(binary));
  std::vector<uint8_t> again = WriteComponentRecords(ComponentRecordsFromText(text));
  // Comparing bytes also catches a value that reads back equal but under another tag.
  EXPECT_EQ(again, binary) << text;
  EXPECT_NE(text.find("object Thing1: TThing"), std::string::npos);
  EXPECT_NE(text.find("Real = 1.1\n"), std::string::npos);
  // The ".0" has to stay, or the value would read back as an integer.
  EXPECT_NE(text.find("Real = 30.0\n"), std::string::npos);
  // The apostrophe is doubled, and control characters stand outside the quotes as # and their
  // decimal code.
  EXPECT_NE(text.find("Text = 'It''s \"quoted\"'#13#10#9'tabbed, ünïcödé'"), std::string::npos);
  EXPECT_NE(text.find("Money = -1234.5678c"), std::string::npos);
  // Infinity has no decimal form, so the bits are written in hexadecimal; the last letter gives
  // the type, s for single and t for date.
  EXPECT_NE(text.find("Other = !FF800000s"), std::string::npos);
  EXPECT_NE(text.find("Other = !7FF0000000000000t"), std::string::npos);
  EXPECT_NE(text.find("Set = [a, b]"), std::string::npos);
  EXPECT_NE(text.find("inherited TChild [3]"), std::string::npos);
  EXPECT_NE(text.find("\nobject TOneSlide\nend\n"), std::string::npos);
}

TEST(ComponentText, PropertiesNamedLikeKeywordsReadBack) {
  // Keywords are whole words at the start of a record or its end; a property of any name,
  // even one spelled like a keyword or holding one, is a property.
  for (const char* name :
       {"Patinheritedt", "inheritedX", "inherited", "end", "object", "inline", "Ending", "objects"}) {
    SCOPED_TRACE(name);
    TComponentRecord child;
    // The child repeats the property name, so the word is met both in the outer record and in a
    // nested one.
    child.ClassName = "TChild";
    child.Properties.push_back({name, TStreamValue::Integer(7)});
    TComponentRecord r;
    r.ClassName = "TOneSlide";
    r.Name = "Slide";
    r.Properties.push_back({name, TStreamValue::Integer(1)});
    // Here the keyword stands as a value, where it must not close the record.
    r.Properties.push_back({"After", TStreamValue::Ident("end")});
    r.Children.push_back(child);
    const std::vector<uint8_t> binary = WriteComponentRecords({r});
    const std::string text = ComponentRecordsToText(ReadComponentRecords(binary));
    EXPECT_EQ(WriteComponentRecords(ComponentRecordsFromText(text)), binary) << text;
  }
}

TEST(ComponentText, ReadsHandWrittenSources) {
  const char* source =
      "object Ball: TOneSlide\n"
      "  IDSlide = 'Ball' + \n"
      "    'Pic'\n"
      "  IDName = $1F\n"
      "  Velocity = -3\n"
      "  Speed = 2.5e1\n"
      "end\n";
  auto records = ComponentRecordsFromText(source);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].Properties.size(), 4u);
  EXPECT_EQ(records[0].Properties[0].Value.Text, "BallPic");
  EXPECT_EQ(records[0].Properties[1].Value.Int, 31);
  // The text names no size; the reader picks the smallest tag that holds the number.
  EXPECT_EQ(records[0].Properties[2].Value.Type, TValueType::vaInt8);
  EXPECT_EQ(records[0].Properties[3].Value.AsDouble(), 25.0);
}

TEST(ComponentText, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"object A: T\n  X = \n", 3},
      {"object A: T\n  X = 'open\nend\n", 2},
      {"object A: T\n  X = 12abc\nend\n", 2},
      {"thing A: T\nend\n", 1},
      {"object A: T\n  X = [a,\nend\n", 4},
      {"object A: T\n  X = {0G}\nend\n", 2},
      {"object A: T\n  X = 99999999999999999999\nend\n", 2},
      {"object A: T\n  X = #300\nend\n", 2},
      {"object A: T\n  X = !12\nend\n", 2},
      {"object A: T\n  X = !0000000000000000s\nend\n", 2},
  };
  for (const auto& c : cases) {
    try {
      ComponentRecordsFromText(c.text);
      // Reached only when the text was accepted, so that a missing exception counts as a failure.
      ADD_FAILURE() << c.text;
    } catch (const ETextError& e) {
      EXPECT_EQ(e.Line, c.line) << c.text << e.what();
    }
  }
}

TEST(ComponentText, RecordsWithoutFaithfulTextAreRefused) {
  TComponentRecord r;
  r.ClassName = "TThing";
  r.Properties.push_back({"Bad", TStreamValue::Ident("two words")});
  EXPECT_THROW(ComponentRecordsToText({r}), EWriteError);
  r.Properties[0].Value = TStreamValue::Ident("True");  // would read back as a Boolean
  EXPECT_THROW(ComponentRecordsToText({r}), EWriteError);
  // Text would show only "= 5", from which the reader picks vaInt8, so a record tagged vaInt32
  // would come back with different bytes.
  r.Properties[0].Value = TStreamValue::Integer(5);
  r.Properties[0].Value.Type = TValueType::vaInt32;  // not the smallest tag
  EXPECT_THROW(ComponentRecordsToText({r}), EWriteError);
  r.Properties[0] = {"Bad name", TStreamValue::Integer(1)};
  EXPECT_THROW(ComponentRecordsToText({r}), EWriteError);
}

}  // namespace
