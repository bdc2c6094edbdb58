#include "levels/layout_properties.h"

#include <map>

namespace {

using K = TLayoutKind;
using Props = std::vector<TLayoutProperty>;

Props Join(Props a, const Props& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Root structure class and the element base: every element class starts with these.
const Props kCommon = {
    {"OnGPBeginVibration", K::lkEvent},
    {"OnGPVibration", K::lkEvent},
    {"OnGPEndVibration", K::lkEvent},
    {"OnGPSplinterEvent", K::lkEvent},
    {"OnGPMove", K::lkEvent},
    {"OnGPSetKind", K::lkEvent},
    {"OnDXKeyDown", K::lkEvent},
    {"OnGPMouseDown", K::lkEvent},
    {"Cursor", K::lkInteger},
    {"PatternWidth", K::lkInteger},
    {"PatternHeight", K::lkInteger},
    {"Name", K::lkString},
    {"Paint", K::lkString},
    {"Transparent", K::lkEnum},
    {"TransparentColor", K::lkInteger},
    {"Visible", K::lkEnum},
    {"OnGPClick", K::lkEvent},
    {"OnGPExit", K::lkEvent},
    {"OnGPEnter", K::lkEvent},
};

const Props kForm = Join(kCommon, {
                                      {"Alignment", K::lkEnum},
                                      {"Condition", K::lkEnum},
                                      {"MIDIFile", K::lkString},
                                      {"TimeShow", K::lkInteger},
                                      {"TicksShow", K::lkInteger},
                                      {"OnGPCreate", K::lkEvent},
                                      {"OnGPShow", K::lkEvent},
                                      {"OnGPHide", K::lkEvent},
                                  });

const Props kButton = Join(kForm, {
                                      {"Enabled", K::lkEnum},
                                      {"Left", K::lkInteger},
                                      {"Top", K::lkInteger},
                                      {"FocusAnimat", K::lkString},
                                  });

const Props kCheckBox = Join(kButton, {{"Checked", K::lkEnum}});

const Props kTrackBar = Join(kButton, {
                                          {"Min", K::lkInteger},
                                          {"Max", K::lkInteger},
                                          {"Value", K::lkInteger},
                                          {"Width", K::lkInteger},
                                          {"Height", K::lkInteger},
                                      });

const Props kEdit = Join(kButton, {
                                      {"Font", K::lkObject},
                                      {"FontName", K::lkString},
                                      {"FontSize", K::lkInteger},
                                      {"FontColorFront", K::lkInteger},
                                      {"FontColorBackground", K::lkInteger},
                                      {"OnGPKeyDown", K::lkEvent},
                                  });

const Props kGrid = Join(kEdit, {
                                    {"ColCount", K::lkInteger},
                                    {"RowCount", K::lkInteger},
                                    {"FixedCols", K::lkInteger},
                                    {"FixedRows", K::lkInteger},
                                    {"ColPaint", K::lkString},
                                    {"RowPaint", K::lkString},
                                    {"NameEdit", K::lkString},
                                });

const Props kLabel = Join(kCommon, {
                                       {"Text", K::lkString},
                                       {"Font", K::lkObject},
                                       {"Left", K::lkInteger},
                                       {"Top", K::lkInteger},
                                       {"Alignment", K::lkEnum},
                                       {"PaintAlways", K::lkEnum},
                                       {"Twinkle", K::lkInteger},
                                       {"FontName", K::lkString},
                                       {"FontSize", K::lkInteger},
                                       {"FontCopies", K::lkInteger},
                                       {"FontCopiesDirection", K::lkEnum},
                                       {"FontDX", K::lkFloat},
                                       {"FontDY", K::lkFloat},
                                       {"FontRotated", K::lkFloat},
                                       {"FontColorFront", K::lkInteger},
                                       {"FontColorBackground", K::lkInteger},
                                       {"FontDirection", K::lkFloat},
                                   });

// The image redeclares Paint, which keeps its place in the common prefix.
const Props kImage = Join(kCommon, {
                                       {"Alignment", K::lkEnum},
                                       {"Left", K::lkInteger},
                                       {"Top", K::lkInteger},
                                   });

const Props kRollImage = Join(kImage, {{"RollTick", K::lkInteger}});

const std::map<std::string_view, const Props*, std::less<>> kClasses = {
    {"TGPForm", &kForm},         {"TGPLabel", &kLabel},       {"TGPButton", &kButton},
    {"TGPCheckBox", &kCheckBox}, {"TGPTrackBar", &kTrackBar}, {"TGPCustomGrid", &kGrid},
    {"TGPEdit", &kEdit},         {"TGPImage", &kImage},       {"TGPRollImage", &kRollImage},
};

}  // namespace

const std::vector<TLayoutProperty>* LayoutProperties(std::string_view className) {
  auto it = kClasses.find(className);
  return it == kClasses.end() ? nullptr : it->second;
}

const std::vector<std::string_view>& LayoutClassNames() {
  static const std::vector<std::string_view> names = {"TGPForm",     "TGPLabel",    "TGPButton",
                                                      "TGPCheckBox", "TGPTrackBar", "TGPCustomGrid",
                                                      "TGPEdit",     "TGPImage",    "TGPRollImage"};
  return names;
}
