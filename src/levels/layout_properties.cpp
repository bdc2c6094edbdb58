/*
 * Holds the screen element classes as constant data and turns each one into the ordered list of
 * names and kinds by which a layout's pairs are read. LayoutProperties checks a name against
 * LayoutClassNames, finds its declaration through ElementDeclaration, has DeclaredTable lay out
 * the ancestry and maps each property with LayoutKind. The lists are built on first request and
 * kept in a static map, so later calls for the same class return the same pointer.
 */
#include "levels/layout_properties.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using K = TPropertyKind;

// The screen element classes as the interface declares them, root first: integer fields of
// 8 bits are Byte, Booleans are Boolean, events are Method. Made on first use, so no other
// file's start-up code can find them unmade.
struct TElementDeclarations {
  // These nine entries open the table of every class below, since all of them descend from this
  // one. The order of entries is the order of pairs in the stream, so moving or adding one here
  // shifts the pairs of every layout class.
  TClassDeclaration Interface{"TGPInterface",
                              nullptr,
                              {
                                  {"OnGPBeginVibration", K::Method},
                                  {"OnGPVibration", K::Method},
                                  {"OnGPEndVibration", K::Method},
                                  {"OnGPSplinterEvent", K::Method},
                                  {"OnGPMove", K::Method},
                                  {"OnGPSetKind", K::Method},
                                  {"OnDXKeyDown", K::Method},
                                  {"OnGPMouseDown", K::Method},
                                  {"Cursor", K::Integer},
                              }};

  // The parent is the address of a sibling member, here and below, so a copy of the whole struct
  // would still point into the original. Ten more entries bring the table to 19, with Paint at
  // index 12.
  TClassDeclaration BaseInterface{"TGPBaseInterface",
                                  &Interface,
                                  {
                                      {"PatternWidth", K::Integer},
                                      {"PatternHeight", K::Integer},
                                      {"Name", K::String},
                                      {"Paint", K::String},
                                      {"Transparent", K::Boolean},
                                      {"TransparentColor", K::Integer},
                                      {"Visible", K::Boolean},
                                      {"OnGPClick", K::Method},
                                      {"OnGPExit", K::Method},
                                      {"OnGPEnter", K::Method},
                                  }};

  TClassDeclaration Form{"TGPForm",
                         &BaseInterface,
                         {
                             {"Alignment", K::Enumeration},
                             {"Condition", K::Enumeration},
                             {"MIDIFile", K::String},
                             {"TimeShow", K::Integer},
                             {"TicksShow", K::Integer},
                             {"OnGPCreate", K::Method},
                             {"OnGPShow", K::Method},
                             {"OnGPHide", K::Method},
                         }};

  // The parent is Form, not BaseInterface, so a button also carries the form's pairs such as
  // MIDIFile and OnGPShow: 27 inherited and 4 own make 31.
  TClassDeclaration Button{"TGPButton",
                           &Form,
                           {
                               {"Enabled", K::Boolean},
                               {"Left", K::Integer},
                               {"Top", K::Integer},
                               {"FocusAnimat", K::String},
                           }};

  TClassDeclaration CheckBox{"TGPCheckBox", &Button, {{"Checked", K::Boolean}}};

  TClassDeclaration TrackBar{"TGPTrackBar",
                             &Button,
                             {
                                 {"Min", K::Integer},
                                 {"Max", K::Integer},
                                 {"Value", K::Integer},
                                 {"Width", K::Integer},
                                 {"Height", K::Integer},
                             }};

  // For layouts this class is only an ancestor: ElementDeclaration knows it, but LayoutClassNames
  // leaves it out, so its entries reach a stream through TGPEdit and TGPCustomGrid.
  TClassDeclaration Controls{"TGPControls",
                             &Button,
                             {
                                 {"Font", K::Class},
                                 {"FontName", K::String},
                                 {"FontSize", K::Byte},
                                 {"FontColorFront", K::Integer},
                                 {"FontColorBackground", K::Integer},
                                 {"OnGPKeyDown", K::Method},
                             }};

  TClassDeclaration Edit{"TGPEdit", &Controls, {}};

  TClassDeclaration Grid{"TGPCustomGrid",
                         &Controls,
                         {
                             {"ColCount", K::Integer},
                             {"RowCount", K::Integer},
                             {"FixedCols", K::Integer},
                             {"FixedRows", K::Integer},
                             {"ColPaint", K::String},
                             {"RowPaint", K::String},
                             {"NameEdit", K::String},
                         }};

  TClassDeclaration Label{"TGPLabel",
                          &BaseInterface,
                          {
                              {"Text", K::String},
                              {"Font", K::Class},
                              {"Left", K::Integer},
                              {"Top", K::Integer},
                              {"Alignment", K::Enumeration},
                              {"PaintAlways", K::Boolean},
                              {"Twinkle", K::Integer},
                              {"FontName", K::String},
                              {"FontSize", K::Byte},
                              {"FontCopies", K::Byte},
                              {"FontCopiesDirection", K::Enumeration},
                              {"FontDX", K::Float},
                              {"FontDY", K::Float},
                              {"FontRotated", K::Float},
                              {"FontColorFront", K::Integer},
                              {"FontColorBackground", K::Integer},
                              {"FontDirection", K::Float},
                          }};

  // The image redeclares Paint, which keeps its place among the base properties.
  TClassDeclaration Image{"TGPImage",
                          &BaseInterface,
                          {
                              {"Alignment", K::Enumeration},
                              {"Left", K::Integer},
                              {"Top", K::Integer},
                              {"Paint", K::String},
                          }};

  // An image has 22 entries, 19 inherited and 3 new, as Paint is not counted twice; RollTick makes
  // 23.
  TClassDeclaration RollImage{"TGPRollImage", &Image, {{"RollTick", K::Byte}}};
};

const std::map<std::string_view, const TClassDeclaration*, std::less<>>& Declarations() {
  static const TElementDeclarations d;
  // The map points into d instead of copying, which keeps the parent links valid; both are static
  // and last until the program ends.
  static const std::map<std::string_view, const TClassDeclaration*, std::less<>> byName = {
      {"TGPInterface", &d.Interface}, {"TGPBaseInterface", &d.BaseInterface},
      {"TGPForm", &d.Form},           {"TGPButton", &d.Button},
      {"TGPCheckBox", &d.CheckBox},   {"TGPTrackBar", &d.TrackBar},
      {"TGPControls", &d.Controls},   {"TGPEdit", &d.Edit},
      {"TGPCustomGrid", &d.Grid},     {"TGPLabel", &d.Label},
      {"TGPImage", &d.Image},         {"TGPRollImage", &d.RollImage},
  };
  return byName;
}

TLayoutKind LayoutKind(TPropertyKind kind) {
  switch (kind) {
    case K::Integer:
    case K::Byte:
      return TLayoutKind::lkInteger;
    // Booleans count as enumerations because their text is a member name, True or False.
    case K::Enumeration:
    case K::Boolean:
    case K::Set:
      return TLayoutKind::lkEnum;
    case K::Float:
      return TLayoutKind::lkFloat;
    case K::String:
      return TLayoutKind::lkString;
    case K::Class:
      return TLayoutKind::lkObject;
    case K::Method:
      return TLayoutKind::lkEvent;
  }
  // A kind without a case above ends as lkObject, which is never applied, while its pair still
  // keeps its place in the list.
  return TLayoutKind::lkObject;
}

}  // namespace

// Also answers for the ancestors that no layout may hold, so finding a declaration does not mean
// that LayoutProperties has a list for the class.
const TClassDeclaration& ElementDeclaration(std::string_view className) {
  auto it = Declarations().find(className);
  if (it == Declarations().end()) throw std::logic_error("no screen element class " + std::string(className));
  return *it->second;
}

const std::vector<TLayoutProperty>* LayoutProperties(std::string_view className) {
  const auto& names = LayoutClassNames();
  // This test comes before ElementDeclaration, which throws for an unknown name: a bad class name
  // read from a file gives nullptr instead. It also turns away TGPInterface, TGPBaseInterface and
  // TGPControls, which do have declarations.
  if (std::find(names.begin(), names.end(), className) == names.end()) return nullptr;
  // A std::map keeps its nodes in place when others are added, so pointers returned earlier stay
  // valid.
  static std::map<std::string_view, std::vector<TLayoutProperty>, std::less<>> formats;
  auto it = formats.find(className);
  if (it == formats.end()) {
    // The pairs of a layout are the whole declared table, in its order.
    const TPropertyTable& table = DeclaredTable(ElementDeclaration(className));
    std::vector<TLayoutProperty> pairs;
    // No kind is skipped, not even Class properties, which are never applied: the stream stores a
    // pair for them too, and leaving one out would shift every later pair of the element.
    for (const TPropertyInfo& property : table.Properties())
      pairs.push_back({property.Name, LayoutKind(property.Kind)});
    // The key is the table's own name and not className, whose characters may belong to a caller's
    // string that ends long before this static map does.
    it = formats.emplace(table.ClassName(), std::move(pairs)).first;
  }
  return &it->second;
}

// A name added here needs an entry in Declarations too, or LayoutProperties would throw
// std::logic_error for it instead of giving a list.
const std::vector<std::string_view>& LayoutClassNames() {
  static const std::vector<std::string_view> names = {"TGPForm",     "TGPLabel",    "TGPButton",
                                                      "TGPCheckBox", "TGPTrackBar", "TGPCustomGrid",
                                                      "TGPEdit",     "TGPImage",    "TGPRollImage"};
  return names;
}
