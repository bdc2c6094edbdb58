// Picture sets as text: "[1]" to "[5]" head the five lists, one name to a line below.
#include <sstream>

#include "anim/formats/picture_set.h"
#include "archive_files.h"
#include "source_forms.h"
#include "text_lines.h"

std::string PixsetToText(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  TPictureSet set = ReadPictureSet(stream);
  std::ostringstream out;
  out << "# Picture set: unit, map element, cursor, effect and gauge names, by index from 1.\n";
  for (size_t list = 0; list < kPictureListCount; ++list) {
    out << '[' << list + 1 << "]\n";
    // SplitSource drops empty lines and lines starting with '#', and strips leading spaces, while
    // "[2]" would be read as a list head. A name of such a shape could not be read back, so it
    // stops the conversion.
    for (const auto& name : set.Lists[list]) {
      if (name.empty() || name.front() == '[' || name.front() == ' ' || name.front() == '#')
        throw EGprError("picture name \"" + name + "\" has no text form");
      out << Escape(name) << '\n';
    }
  }
  return out.str();
}

std::vector<uint8_t> PixsetFromText(std::string_view text) {
  TPictureSet set;
  int list = -1;
  for (const auto& line : SplitSource(text)) {
    if (line.Text.size() == 3 && line.Text[0] == '[' && line.Text[2] == ']' && line.Text[1] >= '1' &&
        line.Text[1] <= '5') {
      // The digit becomes an index from 0, so "[3]" selects Lists[2]. Heads may come in any order
      // or repeat; a repeated head goes on appending to its list, and the capacity check counts
      // the names already there.
      list = line.Text[1] - '1';
      continue;
    }
    if (list < 0) SourceError(line, "a name before the first list head [1]");
    auto& names = set.Lists[static_cast<size_t>(list)];
    if (names.size() == kPictureListCapacity[static_cast<size_t>(list)])
      SourceError(line, "list " + std::to_string(list + 1) + " is full");
    names.push_back(Unescape(line.Text));
  }
  return WritePictureSet(set);
}
