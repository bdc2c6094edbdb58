#include "levels/layout_properties.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using K = TPropertyKind;

// The screen element classes as the interface declares them, root first. Integer fields of
// 8 bits are Byte, Booleans are Boolean, events are Method.
const TClassDeclaration kInterface{"TGPInterface",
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

const TClassDeclaration kBaseInterface{"TGPBaseInterface",
                                       &kInterface,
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

const TClassDeclaration kForm{"TGPForm",
                              &kBaseInterface,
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

const TClassDeclaration kButton{"TGPButton",
                                &kForm,
                                {
                                    {"Enabled", K::Boolean},
                                    {"Left", K::Integer},
                                    {"Top", K::Integer},
                                    {"FocusAnimat", K::String},
                                }};

const TClassDeclaration kCheckBox{"TGPCheckBox", &kButton, {{"Checked", K::Boolean}}};

const TClassDeclaration kTrackBar{"TGPTrackBar",
                                  &kButton,
                                  {
                                      {"Min", K::Integer},
                                      {"Max", K::Integer},
                                      {"Value", K::Integer},
                                      {"Width", K::Integer},
                                      {"Height", K::Integer},
                                  }};

const TClassDeclaration kControls{"TGPControls",
                                  &kButton,
                                  {
                                      {"Font", K::Class},
                                      {"FontName", K::String},
                                      {"FontSize", K::Byte},
                                      {"FontColorFront", K::Integer},
                                      {"FontColorBackground", K::Integer},
                                      {"OnGPKeyDown", K::Method},
                                  }};

const TClassDeclaration kEdit{"TGPEdit", &kControls, {}};

const TClassDeclaration kGrid{"TGPCustomGrid",
                              &kControls,
                              {
                                  {"ColCount", K::Integer},
                                  {"RowCount", K::Integer},
                                  {"FixedCols", K::Integer},
                                  {"FixedRows", K::Integer},
                                  {"ColPaint", K::String},
                                  {"RowPaint", K::String},
                                  {"NameEdit", K::String},
                              }};

const TClassDeclaration kLabel{"TGPLabel",
                               &kBaseInterface,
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
const TClassDeclaration kImage{"TGPImage",
                               &kBaseInterface,
                               {
                                   {"Alignment", K::Enumeration},
                                   {"Left", K::Integer},
                                   {"Top", K::Integer},
                                   {"Paint", K::String},
                               }};

const TClassDeclaration kRollImage{"TGPRollImage", &kImage, {{"RollTick", K::Byte}}};

const std::map<std::string_view, const TClassDeclaration*, std::less<>> kDeclarations = {
    {"TGPInterface", &kInterface}, {"TGPBaseInterface", &kBaseInterface},
    {"TGPForm", &kForm},           {"TGPButton", &kButton},
    {"TGPCheckBox", &kCheckBox},   {"TGPTrackBar", &kTrackBar},
    {"TGPControls", &kControls},   {"TGPEdit", &kEdit},
    {"TGPCustomGrid", &kGrid},     {"TGPLabel", &kLabel},
    {"TGPImage", &kImage},         {"TGPRollImage", &kRollImage},
};

TLayoutKind LayoutKind(TPropertyKind kind) {
  switch (kind) {
    case K::Integer:
    case K::Byte:
      return TLayoutKind::lkInteger;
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
  return TLayoutKind::lkObject;
}

}  // namespace

const TClassDeclaration& ElementDeclaration(std::string_view className) {
  auto it = kDeclarations.find(className);
  if (it == kDeclarations.end()) throw std::logic_error("no screen element class " + std::string(className));
  return *it->second;
}

const std::vector<TLayoutProperty>* LayoutProperties(std::string_view className) {
  const auto& names = LayoutClassNames();
  if (std::find(names.begin(), names.end(), className) == names.end()) return nullptr;
  static std::map<std::string_view, std::vector<TLayoutProperty>, std::less<>> formats;
  auto it = formats.find(className);
  if (it == formats.end()) {
    // The pairs of a layout are the whole declared table, in its order.
    const TPropertyTable& table = DeclaredTable(ElementDeclaration(className));
    std::vector<TLayoutProperty> pairs;
    for (const TPropertyInfo& property : table.Properties())
      pairs.push_back({property.Name, LayoutKind(property.Kind)});
    it = formats.emplace(table.ClassName(), std::move(pairs)).first;
  }
  return &it->second;
}

const std::vector<std::string_view>& LayoutClassNames() {
  static const std::vector<std::string_view> names = {"TGPForm",     "TGPLabel",    "TGPButton",
                                                      "TGPCheckBox", "TGPTrackBar", "TGPCustomGrid",
                                                      "TGPEdit",     "TGPImage",    "TGPRollImage"};
  return names;
}
