// Layouts as text: the fonts, then an indented tree of elements, each a class name followed by
// its properties that carry a value ("Name = value"); the packer writes every property of the
// class in its order, empty where the text gives none.
#include <set>
#include <sstream>

#include "archive_files.h"
#include "levels/layout_properties.h"
#include "levels/layout_stream.h"
#include "source_forms.h"
#include "text_lines.h"

namespace {

// The text keeps neither the order of the pairs nor the two Unused strings, so only an element
// whose pairs match the class table name for name, with both strings empty, can be written. An
// unknown class fails as well.
bool InClassOrder(const TLayoutElement& e) {
  const auto* props = LayoutProperties(e.ClassName);
  // The equal sizes let the loop below index both lists with one counter.
  if (!props || props->size() != e.Pairs.size()) return false;
  for (size_t i = 0; i < props->size(); ++i)
    if ((*props)[i].Name != e.Pairs[i].first) return false;
  return e.Unused1.empty() && e.Unused2.empty();
}

void WriteElement(std::ostream& out, const TLayoutElement& e, int depth) {
  if (!InClassOrder(e))
    throw EGprError("layout element of class " + e.ClassName + " is not in its class's order");
  std::string indent(2 * depth, ' ');
  out << indent << e.ClassName << '\n';
  // Empty values are left out; ParseElement starts each property as an empty string, so they come
  // back.
  for (const auto& [name, value] : e.Pairs)
    if (!value.empty()) out << indent << "  " << name << " = " << Escape(value) << '\n';
  for (const auto& child : e.Children) WriteElement(out, child, depth + 1);
}

struct TParser {
  const std::vector<TTextLine>& lines;
  size_t at = 0;
};

// Takes the head line and every deeper line after it, so p.at must point at an unread line on
// entry. It stops at the first line indented no deeper than its head: with a head at 2, lines at 4
// are its own and another at 2 goes back to the caller.
TLayoutElement ParseElement(TParser& p) {
  const TTextLine& head = p.lines[p.at++];
  TLayoutElement e;
  e.ClassName = head.Text;
  const auto* props = LayoutProperties(e.ClassName);
  if (!props) SourceError(head, "unknown element class \"" + e.ClassName + "\"");
  // Pairs are laid down in class order first and filled in later, so the text may give properties
  // in whatever order it likes.
  for (const auto& prop : *props) e.Pairs.emplace_back(std::string(prop.Name), "");
  std::set<std::string> seen;
  while (p.at < p.lines.size() && p.lines[p.at].Indent > head.Indent) {
    const TTextLine& line = p.lines[p.at];
    std::string name, value;
    if (!SplitPair(line.Text, name, value)) {
      // p.at still points at the child's class name here, because the nested call takes its own
      // head line.
      e.Children.push_back(ParseElement(p));
      continue;
    }
    ++p.at;
    // A set is kept because an empty value in e.Pairs can't tell "given as empty" from "not
    // given".
    if (!seen.insert(name).second) SourceError(line, "property \"" + name + "\" given twice");
    bool found = false;
    for (auto& pair : e.Pairs)
      if (pair.first == name) pair.second = value, found = true;
    if (!found) SourceError(line, e.ClassName + " has no property \"" + name + "\"");
  }
  return e;
}

}  // namespace

std::string LayoutToText(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  TLayoutFile file = ReadLayoutStream("layout", stream);
  // Only the picture set name goes into the text. Rebuilding the header from it and comparing
  // shows whether anything else would be lost.
  if (MakeStreamHeader(kLayoutStreamVersion, HeaderPictureSet(file.Header)) != file.Header)
    throw EGprError("layout header carries bytes the text form does not keep");
  std::ostringstream out;
  out << "# Layout: fonts, then the element tree; properties not given are empty.\n";
  out << "PictureSet = " << Escape(HeaderPictureSet(file.Header)) << '\n';
  for (const auto& font : file.Fonts) out << "Font = " << Escape(font) << '\n';
  for (const auto& e : file.Elements) WriteElement(out, e, 0);
  return out.str();
}

std::vector<uint8_t> LayoutFromText(std::string_view text) {
  auto lines = SplitSource(text);
  TParser p{lines};
  TLayoutFile file;
  while (p.at < lines.size()) {
    const TTextLine& line = lines[p.at];
    std::string name, value;
    if (SplitPair(line.Text, name, value)) {
      ++p.at;
      if (name == "PictureSet")
        file.Header = MakeStreamHeader(kLayoutStreamVersion, value);
      else if (name == "Font")
        file.Fonts.push_back(value);
      else
        SourceError(line, "unknown field \"" + name + "\"");
    } else {
      file.Elements.push_back(ParseElement(p));
    }
  }
  return WriteLayoutStream(file);
}
