/*
 * Builds one side panel for each requested class and fills it with gauges, from the subject's
 * script lines or, without a script, from fixed layouts. Script lines are taken out of the
 * caller's list one at a time, matched to a builder by their Create tag, and turned into a gauge
 * whose properties come from the keys on the same line. A line without a numeric IDClass, or
 * without a field its gauge kind needs, builds nothing and the remaining lines go on. Both routes
 * bind gauges to the shared pointers in GameFields and fill in the player's name the same way.
 */
#include "app/side_panels.h"

#include <charconv>

#include "data/published.h"
#include "data/utilities.h"
#include "engine/data_fields.h"
#include "engine/kernel.h"
#include "ui/gauges.h"

namespace {

constexpr size_t kMaxCorrespondence = 256;

// A whole decimal number, or nullopt for an empty or malformed text.
std::optional<int32_t> Decimal(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  // The number must reach the end of the text: "12a" and "12 " are refused, and so are "+5", a
  // leading blank and values beyond 32 bits. "-5" passes.
  if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
  return value;
}

// The gauge kinds' field slots by the script's field names; which kinds take which name.
enum TGaugeKind : uint8_t { gkDataText = 1, gkProgress = 2, gkIconCount = 4, gkCountArray = 8 };

// Returns the address of the shared field pointer, so nullptr means an unknown name or an
// unsuitable gauge kind, even when the field pointer itself is still null.
TGPField** FieldSlot(const std::string& name, TGaugeKind kind) {
  TGameFields& f = GameFields();
  struct Entry {
    const char* Name;
    TGPField** Slot;
    uint8_t Kinds;
  };
  const Entry table[] = {
      {"fd_Level", &f.LevelField, gkDataText | gkIconCount | gkCountArray},
      {"fd_Count", &f.ScoreField, gkDataText | gkIconCount | gkCountArray},
      {"fd_FPS", &f.FrameRateField, gkDataText | gkIconCount | gkCountArray},
      {"fd_Difficulty", &f.DifficultyField, gkIconCount | gkCountArray},
      {"fd_Life", &f.LivesField, gkIconCount},
      {"fd_Prizes", &f.PrizesField, gkCountArray},
      {"fd_Count_1", &f.ChargeField, gkProgress},
  };
  // The first matching name decides. fd_Life carries only gkIconCount (4), so a data text asking
  // with gkDataText (1) gets 4 & 1 = 0 and no slot.
  for (const Entry& e : table)
    if (name == e.Name) return (e.Kinds & kind) != 0 ? e.Slot : nullptr;
  return nullptr;
}

TGPFieldType FieldTypeOf(const std::string& line) {
  // The index of a name is cast straight to TGPFieldType, so this order must stay that of the
  // enum: "ftInteger" at index 2 has to be the enumerator with value 2.
  static const char* const kNames[] = {"ftNo",   "ftString", "ftInteger", "ftBoolean", "ftFloat", "ftDate",
                                       "ftTime", "ftBytes",  "ftMemo",    "ftGraphic", "ftArray"};
  const std::string name = ParamValue("Type=", line);
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) return static_cast<TGPFieldType>(i);
  // A missing or unknown type counts as an integer field.
  return ftInteger;
}

// Sets the keys of a line on the gauge by their property names, in the order given. Integer keys
// that are not numbers and keys the gauge refuses are passed over; the rest still apply.
void ApplyKeys(TGPInterface& gauge, const std::string& line,
               std::initializer_list<std::pair<const char*, bool>> keys) {
  for (const auto& [name, integer] : keys) {
    const std::string value = ParamValue(std::string(name) + "=", line);
    // An empty value counts as an absent key, so a line cannot clear a property.
    if (value.empty()) continue;
    if (integer && !Decimal(value)) continue;
    try {
      // Integers are written out again from the parsed number, so "007" reaches the property as
      // "7".
      SetPropertyPath(gauge, name, integer ? std::to_string(*Decimal(value)) : value);
    } catch (const std::exception&) {
      // A value the property cannot take leaves it as it was.
    }
  }
}

}  // namespace

// nullopt means no usable list, and BuildIcon then leaves the icon's map alone. One bad value
// refuses the whole list, including the empty text between the brackets of "[]".
std::optional<std::vector<int32_t>> ReadCorrespondence(const std::string& line) {
  const size_t word = line.find("Correspondence");
  if (word == std::string::npos) return std::nullopt;
  // At most 255 characters are looked at, starting one before the word; the test for 0 keeps the
  // unsigned position from wrapping.
  std::string rest = line.substr(word == 0 ? 0 : word - 1, 255);
  const size_t open = rest.find('[');
  if (open == std::string::npos) return std::nullopt;
  rest = rest.substr(open + 1);
  std::vector<int32_t> values;
  // Values are separated by a comma and one more character and closed by "]".
  while (!rest.empty()) {
    size_t stop = rest.find(',');
    if (stop == std::string::npos) stop = rest.find(']');
    // A last value with neither comma nor bracket after it is dropped, while those before it are
    // kept: "[1, 2" gives {1}.
    if (stop == std::string::npos) break;
    const auto value = Decimal(rest.substr(0, stop));
    if (!value || values.size() == kMaxCorrespondence) return std::nullopt;
    values.push_back(*value);
    // Skips the value, its separator and one character more. "23, 24, 25]" becomes "24, 25]", then
    // "25]", then empty, giving {23, 24, 25}. With "1,2]" the 2 itself would be skipped, so the
    // blank after the comma matters.
    rest.erase(0, std::min(rest.size(), stop + 2));
  }
  return values;
}

// The script is used up as panels are built: lines of classes not listed stay in it, and a class
// listed twice finds no lines the second time. A script without lines for a class leaves that
// panel empty; the fixed gauges serve only a null script.
void TSidePanels::BuildSidePanels(const std::vector<int32_t>& panelClasses,
                                  std::vector<std::string>* script) {
  for (int32_t panelClass : panelClasses) {
    auto* panel = new TGPPanel(&kernel_, panelClass);  // the kernel's gauge list owns it
    if (script) {
      while (const auto line = NextPanelLine(*script, panelClass)) RunPanelLine(*panel, *line);
    } else {
      BuildBuiltInPanel(*panel);
    }
  }
}

// Searches from the top on each call, so a panel's lines come out in script order even when mixed
// with those of other panels.
std::optional<std::string> TSidePanels::NextPanelLine(std::vector<std::string>& script, int32_t panelClass) {
  for (auto it = script.begin(); it != script.end(); ++it) {
    // A line without a numeric OwnerClass gets -1 and so matches no panel of class 0 or above.
    const int32_t owner = Decimal(ParamValue("OwnerClass=", *it)).value_or(-1);
    if (owner != panelClass || (!it->empty() && it->front() == ';')) continue;
    // The text is moved out before the erase, which destroys the element and invalidates the
    // iterator.
    std::string line = std::move(*it);
    script.erase(it);
    return line;
  }
  return std::nullopt;
}

// The tags cannot match inside one another: "TGPDataText.Create" does not contain
// "TGPText.Create", nor "TGPCountArray.Create" "TGPCount.Create". A line with no known tag is used
// up without effect.
void TSidePanels::RunPanelLine(TGPPanel& panel, const std::string& line) {
  const auto has = [&line](const char* tag) { return line.find(tag) != std::string::npos; };
  if (has("TGPDataText.Create")) BuildDataText(panel, line);
  if (has("TGPText.Create")) BuildText(panel, line);
  if (has("TGPProgress.Create")) BuildProgress(panel, line);
  if (has("TGPIcon.Create")) BuildIcon(panel, line);
  if (has("TGPCountArray.Create")) BuildCountArray(panel, line);
  if (has("TGPCount.Create")) BuildCount(panel, line);
}

void TSidePanels::BuildDataText(TGPPanel& panel, const std::string& line) {
  const auto id = Decimal(ParamValue("IDClass=", line));
  TGPField** slot = FieldSlot(ParamValue("Field=", line), gkDataText);
  if (!id || !slot) return;
  auto* gauge = new TGPDataText(&panel, *slot, ftInteger, *id);
  // Set ahead of the line's keys, so that a TxtFormat key can still replace it.
  if (*slot == GameFields().LevelField) gauge->TxtFormat = LevelFormat;
  ApplyKeys(*gauge, line,
            {{"Font.Size", true},
             {"Alignment", false},
             {"TxtFormat", false},
             {"Left", true},
             {"Top", true},
             {"PatternWidth", true},
             {"PatternHeight", true},
             {"Offset", true}});
}

void TSidePanels::BuildText(TGPPanel& panel, const std::string& line) {
  const auto id = Decimal(ParamValue("IDClass=", line));
  if (!id) return;
  auto* gauge = new TGPText(&panel, *id);
  ApplyKeys(*gauge, line,
            {{"Font.Size", true},
             {"Alignment", false},
             {"Left", true},
             {"Top", true},
             {"PatternWidth", true},
             {"PatternHeight", true}});
  // Only the presence of a UserName value counts, not its text. This runs after the keys because
  // PlayerDisplay must have the last word on font size and, for a lone name, on Top.
  if (!ParamValue("UserName=", line).empty()) PlayerDisplay(*gauge);
}

void TSidePanels::BuildProgress(TGPPanel& panel, const std::string& line) {
  const auto id = Decimal(ParamValue("IDClass=", line));
  TGPField** slot = FieldSlot(ParamValue("Field=", line), gkProgress);
  if (!id || !slot) return;
  auto* gauge = new TGPProgress(&panel, *slot, ftInteger, *id);
  ApplyKeys(*gauge, line, {{"Left", true}, {"Top", true}, {"MinValue", true}, {"MaxValue", true}});
}

void TSidePanels::BuildIcon(TGPPanel& panel, const std::string& line) {
  const auto id = Decimal(ParamValue("IDClass=", line));
  TGPField** slot = FieldSlot(ParamValue("Field=", line), gkIconCount);
  if (!id || !slot) return;
  auto* gauge = new TGPIcon(&panel, *slot, FieldTypeOf(line), *id);
  ApplyKeys(*gauge, line, {{"Left", true}, {"Top", true}, {"FlagChange", false}});
  if (const auto map = ReadCorrespondence(line)) gauge->SetMap(*map);
}

// Counts share the gkIconCount field names with icons, so a name added for one is open to the
// other as well.
void TSidePanels::BuildCount(TGPPanel& panel, const std::string& line) {
  const auto id = Decimal(ParamValue("IDClass=", line));
  TGPField** slot = FieldSlot(ParamValue("Field=", line), gkIconCount);
  if (!id || !slot) return;
  auto* gauge = new TGPCount(&panel, *slot, FieldTypeOf(line), *id);
  ApplyKeys(*gauge, line,
            {{"Left", true}, {"Top", true}, {"FlagChange", false}, {"MinValue", true}, {"MaxValue", true}});
}

void TSidePanels::BuildCountArray(TGPPanel& panel, const std::string& line) {
  const auto id = Decimal(ParamValue("IDClass=", line));
  TGPField** slot = FieldSlot(ParamValue("Field=", line), gkCountArray);
  if (!id || !slot) return;
  auto* gauge = new TGPCountArray(&panel, *slot, FieldTypeOf(line), *id);
  ApplyKeys(*gauge, line, {{"Left", true}, {"Top", true}});
}

// Shows the best local result as name and score when online play is ready and both texts are
// filled; otherwise just the player's name. The two-part text keeps the Top it was given, while
// the lone name moves to 55 in a larger font.
void TSidePanels::PlayerDisplay(TGPText& text) {
  if (player_.OnlineReady) {
    const auto best = player_.BestLocalPlayer ? player_.BestLocalPlayer() : std::nullopt;
    if (best && !best->Name.empty() && !best->Score.empty()) {
      text.Text = best->Name + "\n\r" + best->Score;
      text.Font->Size = 14;
      return;
    }
    text.Top = 55;
    text.Font->Size = 20;
  } else {
    text.Top = 55;
    text.Font->Size = 25;
  }
  text.Text = player_.PlayerName;
}

// The fixed gauges of the panel classes, when the subject has no panel script.
void TSidePanels::BuildBuiltInPanel(TGPPanel& panel) {
  TGameFields& f = GameFields();
  // Purely decorative icons have no field behind them and go with ftNo.
  TGPField* none = nullptr;
  const auto place = [](TGPInterface& g, int32_t left, int32_t top) {
    g.Left = left;
    g.Top = top;
  };
  switch (panel.IDClass) {
    case 1: {
      auto* level = new TGPDataText(&panel, f.LevelField, ftInteger, 1);
      place(*level, 29, 122);
      level->PatternWidth = 157;
      level->PatternHeight = 20;
      level->Alignment = gaCenter;
      level->TxtFormat = LevelFormat;
      level->Offset = 1;
      level->Font->Size = 18;
      auto* player = new TGPText(&panel, 1);
      place(*player, 29, 49);
      player->PatternWidth = 157;
      player->PatternHeight = 40;
      player->Alignment = gaCenter;
      player->Font->Size = 11;
      // Called after placing, since it may change Top: without a best result the 49 above becomes
      // 55.
      PlayerDisplay(*player);
      place(*new TGPIcon(&panel, none, ftNo, 2), 25, 50);
      place(*new TGPIcon(&panel, none, ftNo, 27), 25, 185);
      auto* score = new TGPDataText(&panel, f.ScoreField, ftInteger, 1);
      place(*score, 50, 185);
      score->PatternWidth = 130;
      score->PatternHeight = 20;
      score->Alignment = gaRightJustify;
      score->TxtFormat = "%D";
      score->Font->Size = 18;
      place(*new TGPCountArray(&panel, f.PrizesField, ftArray, 19), 30, 416);
      auto* charge = new TGPProgress(&panel, f.ChargeField, ftInteger, 17);
      place(*charge, 21, 469);
      charge->MinValue = 0;
      auto* difficulty = new TGPIcon(&panel, f.DifficultyField, ftInteger, 23);
      place(*difficulty, 43, 333);
      difficulty->SetMap({23, 24, 25});
      break;
    }
    case 2: {
      auto* lives = new TGPCount(&panel, f.LivesField, ftInteger, 18);
      place(*lives, 18, 16);
      lives->MinValue = 0;
      lives->SetMaxValue(24);
      break;
    }
    case 3:
      place(*new TGPIcon(&panel, none, ftNo, 26), 220, 3);
      break;
    // A class without a fixed layout keeps its panel, with no gauges on it.
    default:
      break;
  }
}
