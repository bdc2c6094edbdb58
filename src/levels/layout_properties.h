#pragma once
#include <string_view>
#include <vector>

#include "data/published.h"

// The published properties of the screen element classes, declared here as data so that the
// layout stream and the data tool, which do not link the interface, read the very tables the
// interface elements publish: each element class binds its fields to its declaration
// (TPropertyTable's declaration constructor), which fails on any difference.

// The declaration of an element class or of one of its ancestors (TGPInterface,
// TGPBaseInterface, TGPControls); throws std::logic_error for another name.
const TClassDeclaration& ElementDeclaration(std::string_view className);

// A layout stream gives each element's properties as name/value pairs in the order of its
// class's whole table: the ancestry, root class first, a redeclared property keeping its
// ancestor's place. The layout reader reads exactly one pair per entry.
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

// The pairs of a class a layout may hold, from its declaration; nullptr for any other class.
const std::vector<TLayoutProperty>* LayoutProperties(std::string_view className);
// The class names a layout may hold, in a fixed order.
const std::vector<std::string_view>& LayoutClassNames();
