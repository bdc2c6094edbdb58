// Levels as text: the game record with its panel tree, then each level with its values and its
// nations; a nation's objects are a character grid with a legend when they lie on a lattice in
// reading order, else one line per object.
#include <algorithm>
#include <map>
#include <numeric>
#include <sstream>

#include "archive_files.h"
#include "levels/level_stream.h"
#include "source_forms.h"
#include "text_lines.h"

namespace {

// One letter for each distinct kind of object in a nation, 62 at most. '.' must stay out of this
// list, because it marks an empty grid cell.
constexpr std::string_view kLegendChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Limits a grid to 128 by 128 cells. Without it, two objects far apart next to one a single unit
// away would ask for an enormous, almost empty grid.
constexpr int32_t kMaxGridSide = 128;

// ---- writing ----

std::string FieldText(const TGPGObj_1& obj, const TObjectField& field) {
  // The type of the member behind the field picks the text form. SetField makes the same choice by
  // type when reading, so a new member type has to be handled in both.
  return std::visit(
      [&](auto member) -> std::string {
        using T = std::remove_cvref_t<decltype(obj.*member)>;
        if constexpr (std::is_same_v<T, std::string>)
          return Escape(obj.*member, true);
        else if constexpr (std::is_same_v<T, double>)
          return FormatDouble(obj.*member);
        else
          return std::to_string(obj.*member);
      },
      field.Member);
}

// The fields that differ from a fresh record, as "Name=value" tokens; X and Y when asked.
std::string ObjectTokens(const TGPGObj_1& obj, bool withPosition) {
  // ParseObject also starts from a default record, so a field left out here gets its value back
  // from there. Changing a default in TGPGObj_1 therefore changes what existing texts mean.
  static const TGPGObj_1 fresh;
  std::string out;
  for (const auto& field : ObjectFields()) {
    bool position = std::string_view(field.Name) == "X" || std::string_view(field.Name) == "Y";
    if (position && !withPosition) continue;
    std::string text = FieldText(obj, field);
    // X and Y are exempt from this test: when asked for, they are written even if they equal the
    // defaults.
    if (!position && text == FieldText(fresh, field)) continue;
    if (!out.empty()) out += ' ';
    out += field.Name;
    out += '=';
    out += text;
  }
  return out;
}

// Writes the panel before its children, each level two spaces deeper. The indent is the only
// record of the nesting, and ParsePanel rebuilds the tree from it.
void WritePanel(std::ostream& out, const THierarchyOfInterface& panel, int depth) {
  out << std::string(2 * depth, ' ') << "panel " << panel.ClassID;
  for (int32_t v : panel.Unused) out << ' ' << v;
  out << ' ' << Escape(panel.Text, true) << '\n';
  for (const auto& child : panel.Children) WritePanel(out, child, depth + 1);
}

// Finds the largest step that reaches each value from the origin, which the caller sets to the
// smallest value. For 100, 164 and 292 with origin 100 the differences are 0, 64 and 192, so the
// step is 64. The subtraction is done in 64 bits because two int32 values can lie further apart
// than an int32 holds.
int32_t Gcd(const std::vector<int32_t>& values, int32_t origin) {
  int64_t g = 0;
  for (int32_t v : values) g = std::gcd(g, int64_t{v} - origin);
  // g is 0 when all values are equal; then there is one row or column and any positive step will
  // do, as long as the caller does not divide by zero. A step above INT32_MAX does not fit the
  // result; with 64 in its place the side comes out far above kMaxGridSide and the grid is
  // refused.
  return g == 0 || g > INT32_MAX ? 64 : static_cast<int32_t>(g);
}

// Writes the objects as a grid when that reproduces them exactly; false otherwise.
bool WriteGrid(std::ostream& out, const std::vector<TGPGObj_1>& objects) {
  if (objects.size() < 2) return false;
  std::vector<int32_t> xs, ys;
  std::vector<TGPGObj_1> templates;
  std::vector<size_t> kinds;
  for (const auto& o : objects) {
    xs.push_back(o.X);
    ys.push_back(o.Y);
    // With the position cleared, objects that differ only in place compare equal and share one
    // legend letter.
    TGPGObj_1 t = o;
    t.X = t.Y = 0;
    auto it = std::find(templates.begin(), templates.end(), t);
    // The index has to be taken before push_back, which may invalidate the iterator. For a new
    // kind, end minus begin is the old size, exactly the place the new template gets.
    kinds.push_back(static_cast<size_t>(it - templates.begin()));
    if (it == templates.end()) templates.push_back(t);
  }
  // Must come before the letters are looked up, since kinds[i] indexes kLegendChars directly.
  if (templates.size() > kLegendChars.size()) return false;
  int32_t x0 = *std::min_element(xs.begin(), xs.end());
  int32_t y0 = *std::min_element(ys.begin(), ys.end());
  int32_t dx = Gcd(xs, x0), dy = Gcd(ys, y0);
  int64_t cols = (int64_t{*std::max_element(xs.begin(), xs.end())} - x0) / dx + 1;
  int64_t rows = (int64_t{*std::max_element(ys.begin(), ys.end())} - y0) / dy + 1;
  // Tested before the grid strings are allocated, while the sizes are still 64-bit numbers.
  if (cols > kMaxGridSide || rows > kMaxGridSide) return false;
  // Reading order (row by row, left to right) must be the stored order.
  int64_t last = -1;
  std::vector<std::string> grid(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '.'));
  for (size_t i = 0; i < objects.size(); ++i) {
    int64_t row = (int64_t{ys[i]} - y0) / dy, col = (int64_t{xs[i]} - x0) / dx;
    int64_t cell = row * cols + col;
    // Cell numbers must rise strictly. With 3 columns, row 0 column 2 is cell 2 and row 1 column 0
    // is cell 3, which is fine. An equal number means two objects on one spot, a smaller one means
    // the stored order differs from reading order; a grid could keep neither.
    if (cell <= last) return false;
    last = cell;
    grid[static_cast<size_t>(row)][static_cast<size_t>(col)] = kLegendChars[kinds[i]];
  }
  // Nothing has been written up to this point, so each false return leaves the stream untouched
  // for the caller's object lines. The legend goes out before the grid because ParseNation looks
  // letters up as it reads the rows.
  for (size_t k = 0; k < templates.size(); ++k)
    out << "    legend " << kLegendChars[k] << ' ' << ObjectTokens(templates[k], false) << '\n';
  out << "    grid " << x0 << ' ' << y0 << ' ' << dx << ' ' << dy << '\n';
  for (const auto& row : grid) out << "      " << row << '\n';
  return true;
}

std::string Pairs(const std::vector<std::array<int32_t, 2>>& pairs) {
  std::string out;
  for (const auto& p : pairs) {
    if (!out.empty()) out += ", ";
    out += std::to_string(p[0]) + ' ' + std::to_string(p[1]);
  }
  return out;
}

// ---- reading ----

struct TParser {
  // Held by reference: the vector must outlive the parser and stay unchanged while lines taken
  // from it are in use.
  const std::vector<TTextLine>& lines;
  size_t at = 0;

  // Also false at the end of the text, so one test serves both as the end check and as the test
  // for "still inside this block".
  bool More(int indent) const { return at < lines.size() && lines[at].Indent >= indent; }
  // Does no bounds check; call it after More, or when a line is known to be left.
  const TTextLine& Take() { return lines[at++]; }
};

// Reads what Pairs writes: "1 2, 3 4" is cut at the comma into two items of two numbers each.
// Empty text gives no pairs and no error.
std::vector<std::array<int32_t, 2>> ParsePairs(const std::string& text, const TTextLine& line) {
  std::vector<std::array<int32_t, 2>> pairs;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    auto t = Tokens(item);
    if (t.size() != 2) SourceError(line, "expected pairs \"a b, c d\"");
    pairs.push_back({ParseInt(t[0], line), ParseInt(t[1], line)});
  }
  return pairs;
}

void SetField(TGPGObj_1& obj, const std::string& token, const TTextLine& line) {
  // Only the first '=' divides the token, so the value may contain more of them.
  size_t eq = token.find('=');
  if (eq == std::string::npos) SourceError(line, "expected Name=value, got \"" + token + "\"");
  std::string name = token.substr(0, eq), value = token.substr(eq + 1);
  for (const auto& field : ObjectFields()) {
    if (name != field.Name) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(obj.*member)>;
          if constexpr (std::is_same_v<T, std::string>)
            obj.*member = Unescape(value);
          else if constexpr (std::is_same_v<T, double>)
            obj.*member = ParseDouble(value, line);
          else
            obj.*member = static_cast<T>(ParseInt(value, line));
        },
        field.Member);
    return;
  }
  SourceError(line, "unknown object field \"" + name + "\"");
}

// `from` skips the words before the fields: 2 after "legend A", 1 after "object". Fields not named
// keep their defaults, and a field named twice takes the later value.
TGPGObj_1 ParseObject(const std::vector<std::string>& tokens, size_t from, const TTextLine& line) {
  TGPGObj_1 obj;
  for (size_t i = from; i < tokens.size(); ++i) SetField(obj, tokens[i], line);
  return obj;
}

// The line at p.at is the panel itself, and `indent` is that line's own indent. Deeper lines that
// follow become children, while a line at the same depth ends this call and is left to the caller
// as a sibling.
THierarchyOfInterface ParsePanel(TParser& p, int indent) {
  const TTextLine& line = p.Take();
  auto t = Tokens(line.Text);
  // Nine tokens are the word, the class ID, the six Unused numbers and the text, so the text has
  // to be a single token.
  if (t.size() != 9 || t[0] != "panel") SourceError(line, "expected \"panel ClassID u1..u6 Text\"");
  THierarchyOfInterface panel;
  panel.ClassID = ParseInt(t[1], line);
  for (size_t i = 0; i < 6; ++i) panel.Unused[i] = ParseInt(t[2 + i], line);
  panel.Text = Unescape(t[8]);
  while (p.More(indent + 1)) panel.Children.push_back(ParsePanel(p, p.lines[p.at].Indent));
  return panel;
}

void ParseNation(TParser& p, TStructurNation_1& nation) {
  std::map<char, TGPGObj_1> legend;
  // The "nation" line must be the one taken last, since its indent marks where the block ends.
  int nationIndent = p.lines[p.at - 1].Indent;
  while (p.More(nationIndent + 1)) {
    const TTextLine& line = p.Take();
    auto t = Tokens(line.Text);
    if (t[0] == "legend" && t.size() >= 2 && t[1].size() == 1) {
      // A letter given again replaces the earlier kind for the grids that follow; objects already
      // placed are copies and do not change.
      legend[t[1][0]] = ParseObject(t, 2, line);
    } else if (t[0] == "object") {
      nation.Objects.push_back(ParseObject(t, 1, line));
    } else if (t[0] == "grid" && t.size() == 5) {
      int32_t x0 = ParseInt(t[1], line), y0 = ParseInt(t[2], line);
      int32_t dx = ParseInt(t[3], line), dy = ParseInt(t[4], line);
      int32_t row = 0;
      // Each line deeper than the "grid" line is one row, counted from 0.
      while (p.More(line.Indent + 1)) {
        const TTextLine& cells = p.Take();
        for (size_t col = 0; col < cells.Text.size(); ++col) {
          char c = cells.Text[col];
          // An empty cell adds no object but still advances the column. After "grid 100 50 64 32",
          // a second row "A.B" places A at X 100, Y 82 and B at X 228, Y 82.
          if (c == '.') continue;
          auto it = legend.find(c);
          if (it == legend.end()) SourceError(cells, std::string("no legend for '") + c + "'");
          // The legend entry is copied, so setting the position leaves the template as it was for
          // the next cell with that letter.
          TGPGObj_1 obj = it->second;
          obj.X = x0 + static_cast<int32_t>(col) * dx;
          obj.Y = y0 + row * dy;
          nation.Objects.push_back(obj);
        }
        ++row;
      }
    } else {
      SourceError(line, "expected legend, grid or object");
    }
  }
}

void ParseLevel(TParser& p, TLevelFile::Level& level) {
  const TTextLine& head = p.lines[p.at - 1];
  auto& r = level.Record;
  // Both maps point into this level's record, so the record must not move while they are in use.
  // LevelFromText adds the next level only after this call has returned.
  std::map<std::string, int32_t*> ints = {{"Unused1", &r.Unused1},
                                          {"Unused2", &r.Unused2},
                                          {"PercentA", &r.PercentA},
                                          {"PercentB", &r.PercentB},
                                          {"PerDifficulty", &r.PerDifficulty},
                                          {"BaseCount", &r.BaseCount},
                                          {"BatY", &r.BatY},
                                          {"Nation5Value", &r.Nation5Value},
                                          {"LevelValueA", &r.LevelValueA},
                                          {"LevelValueB", &r.LevelValueB},
                                          {"GaugeMaximum", &r.GaugeMaximum}};
  std::map<std::string, std::string*> strings = {
      {"LevelName", &r.LevelName}, {"UnusedText", &r.UnusedText}, {"MusicName", &r.MusicName}};
  while (p.More(head.Indent + 1)) {
    const TTextLine& line = p.Take();
    std::string name, value;
    // Tried first, so fields and "nation" lines may come in mixed order; "nation 3" has no " = "
    // and falls through to the token test.
    if (SplitPair(line.Text, name, value)) {
      if (ints.count(name))
        *ints[name] = ParseInt(value, line);
      else if (strings.count(name))
        *strings[name] = value;
      else if (name == "DifficultyPairs") {
        auto pairs = ParsePairs(value, line);
        // The copy below does not check the size of its target, so the count has to be right
        // before it.
        if (pairs.size() != 6) SourceError(line, "DifficultyPairs needs six pairs");
        std::copy(pairs.begin(), pairs.end(), r.DifficultyPairs.begin());
      } else if (name == "Elements") {
        // Appends, so a second "Elements" line adds to the first, whereas the number and string
        // fields take the last value given.
        for (const auto& e : ParsePairs(value, line)) r.Elements.push_back({e[0], e[1]});
      } else {
        SourceError(line, "unknown level field \"" + name + "\"");
      }
      continue;
    }
    auto t = Tokens(line.Text);
    if (t.size() != 2 || t[0] != "nation") SourceError(line, "expected a level field or \"nation Id\"");
    auto& nation = r.Nations.Nations.emplace_back();
    nation.Id = ParseInt(t[1], line);
    ParseNation(p, nation);
  }
}

}  // namespace

// `base` is the position of the level stream in its archive, 0 for one that stands alone. The
// level tables hold absolute offsets, so the bytes are put behind `base` filler bytes: with base
// 4096 the first stream byte sits at 4096, where the offsets expect it.
std::string LevelToText(const std::vector<uint8_t>& bytes, int64_t base) {
  std::vector<uint8_t> positioned(static_cast<size_t>(base));
  positioned.insert(positioned.end(), bytes.begin(), bytes.end());
  TMemoryStream stream(std::move(positioned));
  stream.Seek(base);
  TLevelFile file = ReadLevelFile("level", stream);
  const auto& g = file.Game;
  const auto& id = file.Identification;
  std::ostringstream out;
  out << "# Level stream: the game record, then every level with its nations.\n";
  out << "PictureSetName = " << Escape(g.PictureSetName) << '\n'
      << "PanelScripts = " << int{g.PanelScripts} << '\n'
      << "Unused1 = " << int{g.Unused1} << '\n'
      << "ViewLeft = " << g.ViewLeft << '\n'
      << "ViewTop = " << g.ViewTop << '\n'
      << "FieldWidth = " << g.FieldWidth << '\n'
      << "FieldHeight = " << g.FieldHeight << '\n'
      << "Unused2 = " << g.Unused2 << '\n';
  for (const auto& s : g.ExtraStrings) out << "ExtraString = " << Escape(s) << '\n';
  // All six values share one line, so both texts are escaped in the token form; LevelFromText
  // counts exactly six tokens.
  out << "Identification = " << Escape(id.Text1, true) << ' ' << id.Value1 << ' ' << id.Value2 << ' '
      << Escape(id.Text2, true) << ' ' << id.Value3 << ' ' << id.Value4 << '\n';
  for (const auto& panel : g.Panels) WritePanel(out, panel, 0);
  for (const auto& level : file.Levels) {
    const auto& r = level.Record;
    out << "\nlevel " << level.Key << ' ' << level.Attribute << '\n';
    std::vector<std::array<int32_t, 2>> pairs(r.DifficultyPairs.begin(), r.DifficultyPairs.end());
    std::vector<std::array<int32_t, 2>> elements;
    for (const auto& e : r.Elements) elements.push_back({e.A, e.B});
    out << "  LevelName = " << Escape(r.LevelName) << '\n';
    // Left out when empty, which is also what the string holds in a new record.
    if (!r.UnusedText.empty()) out << "  UnusedText = " << Escape(r.UnusedText) << '\n';
    out << "  MusicName = " << Escape(r.MusicName) << '\n'
        << "  DifficultyPairs = " << Pairs(pairs) << '\n'
        << "  Unused1 = " << r.Unused1 << '\n'
        << "  Unused2 = " << r.Unused2 << '\n'
        << "  PercentA = " << r.PercentA << '\n'
        << "  PercentB = " << r.PercentB << '\n'
        << "  PerDifficulty = " << r.PerDifficulty << '\n'
        << "  Elements = " << Pairs(elements) << '\n'
        << "  BaseCount = " << r.BaseCount << '\n'
        << "  BatY = " << r.BatY << '\n'
        << "  Nation5Value = " << r.Nation5Value << '\n'
        << "  LevelValueA = " << r.LevelValueA << '\n'
        << "  LevelValueB = " << r.LevelValueB << '\n'
        << "  GaugeMaximum = " << r.GaugeMaximum << '\n';
    for (const auto& nation : r.Nations.Nations) {
      out << "  nation " << nation.Id << '\n';
      // A grid is preferred; on false nothing was written and each object gets a line with its
      // position. A nation without objects prints only its "nation" line.
      if (WriteGrid(out, nation.Objects)) continue;
      for (const auto& obj : nation.Objects) out << "    object " << ObjectTokens(obj, true) << '\n';
    }
  }
  return out.str();
}

// `base` must be the position where the stream will finally lie, as the offsets are written for
// it. PackFolder calls this with 0 first to lay out the archive, then again with the real offset.
std::vector<uint8_t> LevelFromText(std::string_view text, int64_t base) {
  auto lines = SplitSource(text);
  TParser p{lines};
  TLevelFile file;
  auto& g = file.Game;
  while (p.More(0)) {
    const TTextLine& line = p.Take();
    std::string name, value;
    auto t = Tokens(line.Text);
    if (t[0] == "panel") {
      // Puts the line back, because ParsePanel takes its own head line.
      --p.at;
      g.Panels.push_back(ParsePanel(p, line.Indent));
    } else if (t[0] == "level") {
      if (t.size() != 3) SourceError(line, "expected \"level Key Attribute\"");
      auto& level = file.Levels.emplace_back();
      level.Key = ParseInt(t[1], line);
      level.Attribute = ParseInt(t[2], line);
      // Takes all lines deeper than the "level" line, so an "Unused1" seen by this loop belongs to
      // the game record and not to a level.
      ParseLevel(p, level);
    } else if (SplitPair(line.Text, name, value)) {
      if (name == "PictureSetName")
        g.PictureSetName = value;
      else if (name == "PanelScripts")
        g.PanelScripts = static_cast<uint8_t>(ParseInt(value, line));
      else if (name == "Unused1")
        g.Unused1 = static_cast<uint8_t>(ParseInt(value, line));
      else if (name == "ViewLeft")
        g.ViewLeft = ParseInt(value, line);
      else if (name == "ViewTop")
        g.ViewTop = ParseInt(value, line);
      else if (name == "FieldWidth")
        g.FieldWidth = ParseInt(value, line);
      else if (name == "FieldHeight")
        g.FieldHeight = ParseInt(value, line);
      else if (name == "Unused2")
        g.Unused2 = ParseInt(value, line);
      else if (name == "ExtraString")
        g.ExtraStrings.push_back(value);
      else if (name == "Identification") {
        // Split from the raw line and not from `value`, which the branches above store as finished
        // text. The escapes must still be in place here, or a space inside Text1 would count as a
        // token break; Unescape follows for each text on its own.
        auto v = Tokens(line.Text.substr(line.Text.find(" = ") + 3));
        if (v.size() != 6) SourceError(line, "Identification needs six values");
        auto& id = file.Identification;
        id.Text1 = Unescape(v[0]);
        id.Value1 = ParseInt(v[1], line);
        id.Value2 = std::stoll(v[2]);
        id.Text2 = Unescape(v[3]);
        id.Value3 = ParseInt(v[4], line);
        id.Value4 = std::stoll(v[5]);
      } else {
        SourceError(line, "unknown field \"" + name + "\"");
      }
    } else {
      SourceError(line, "expected a field, \"panel\" or \"level\"");
    }
  }
  return WriteLevelStream(file, base);
}
