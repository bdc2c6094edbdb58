#pragma once
#include <string_view>
#include <vector>

// The published properties of every screen element class, in the order a layout stream gives
// their name/value pairs: the whole ancestry, root class first, a redeclared property keeping
// its ancestor's place. The layout reader reads exactly one pair per entry; the interface
// creates its elements from the same tables.

enum class TLayoutKind {
  lkInteger,  // decimal integer
  lkEnum,     // member name, Booleans as "True"/"False"
  lkFloat,    // decimal number; a text that is not a number is ignored
  lkString,   // the text itself
  lkObject,   // never applied
  lkEvent,    // name of a published handler of the owner, or empty
};

struct TLayoutProperty {
  std::string_view Name;
  TLayoutKind Kind;
};

// nullptr for a class the layout stream does not know.
const std::vector<TLayoutProperty>* LayoutProperties(std::string_view className);
// The class names a layout may hold, in a fixed order.
const std::vector<std::string_view>& LayoutClassNames();
