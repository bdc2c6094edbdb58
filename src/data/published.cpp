/*
 * Keeps a table of named properties for each class and uses it to read and set object fields by
 * name. A table starts as a copy of its ancestor's properties and then takes in its own, so a
 * lookup searches a single list. Tables come either from a declaration alone, for their names and
 * kinds, or from a declaration checked against bindings that carry the accessors. Setting by text
 * first resolves a dotted path to an object and a property, then parses the text by the property's
 * kind.
 */
#include "data/published.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/resource_archive.h"

// A member's ordinal is its position in Members, counted from 0; the first match wins, and an
// unknown name gives nullopt.
std::optional<int64_t> TPropertyInfo::MemberValue(std::string_view name) const {
  for (size_t i = 0; i < Members.size(); ++i)
    if (SameTextAscii(Members[i], name)) return static_cast<int64_t>(i);
  return std::nullopt;
}

std::string TPropertyInfo::MemberName(int64_t ordinal) const {
  // The negative test comes first because the cast would turn -1 into a huge index. Ordinals
  // without a member give an empty text.
  if (ordinal < 0 || static_cast<uint64_t>(ordinal) >= Members.size()) return {};
  return Members[static_cast<size_t>(ordinal)];
}

TPropertyTable::TPropertyTable(std::string class_name, const TPropertyTable* ancestor,
                               std::vector<TPropertyInfo> own)
    : class_name_(std::move(class_name)), ancestor_(ancestor) {
  // The properties are copied, but ancestor_ stays a pointer that InheritsFrom follows, so the
  // ancestor table must outlive this one.
  if (ancestor_) properties_ = ancestor_->properties_;
  for (auto& property : own) {
    auto redeclared = std::find_if(properties_.begin(), properties_.end(),
                                   [&](const TPropertyInfo& p) { return p.Name == property.Name; });
    // A redeclared property takes over the inherited slot and keeps its position: Name, Tag
    // extended by Tag, Size gives Name, Tag, Size. The match here is an exact comparison, unlike
    // the SameTextAscii lookup in Find.
    if (redeclared != properties_.end())
      *redeclared = std::move(property);
    else
      properties_.push_back(std::move(property));
  }
}

namespace {

// Copies just the name and kind; the accessors and member names keep their defaults.
std::vector<TPropertyInfo> DeclaredOnly(const TClassDeclaration& declaration) {
  std::vector<TPropertyInfo> own;
  for (const TPropertyDeclaration& declared : declaration.Own) {
    TPropertyInfo property;
    property.Name = std::string(declared.Name);
    property.Kind = declared.Kind;
    own.push_back(std::move(property));
  }
  return own;
}

// Checks the bindings against the declaration and returns them in declaration order, whatever
// order they came in. A different ancestor, a wrong count, a missing name or another kind throws
// logic_error, so a class and its declaration cannot drift apart unnoticed.
std::vector<TPropertyInfo> Bound(const TClassDeclaration& declaration, const TPropertyTable* ancestor,
                                 std::vector<TPropertyInfo> bindings) {
  const std::string className(declaration.ClassName);
  const std::string_view ancestorName = ancestor != nullptr ? std::string_view(ancestor->ClassName()) : "";
  const std::string_view declaredAncestor =
      declaration.Ancestor != nullptr ? declaration.Ancestor->ClassName : std::string_view();
  // Ancestors are compared by class name, not by table address.
  if (ancestorName != declaredAncestor)
    throw std::logic_error(className + " is declared with the ancestor \"" + std::string(declaredAncestor) +
                           "\"");
  if (bindings.size() != declaration.Own.size())
    throw std::logic_error(className + " binds " + std::to_string(bindings.size()) + " of its " +
                           std::to_string(declaration.Own.size()) + " declared properties");
  std::vector<TPropertyInfo> own;
  for (const TPropertyDeclaration& declared : declaration.Own) {
    auto binding = std::find_if(bindings.begin(), bindings.end(),
                                [&](const TPropertyInfo& p) { return p.Name == declared.Name; });
    if (binding == bindings.end())
      throw std::logic_error(className + "." + std::string(declared.Name) + " has no binding");
    if (binding->Kind != declared.Kind)
      throw std::logic_error(className + "." + std::string(declared.Name) + " is bound with another kind");
    own.push_back(std::move(*binding));
  }
  return own;
}

}  // namespace

TPropertyTable::TPropertyTable(const TClassDeclaration& declaration, const TPropertyTable* ancestor,
                               std::vector<TPropertyInfo> bindings)
    : TPropertyTable(std::string(declaration.ClassName), ancestor,
                     Bound(declaration, ancestor, std::move(bindings))) {}

const TPropertyTable& DeclaredTable(const TClassDeclaration& declaration) {
  static std::map<const TClassDeclaration*, std::unique_ptr<TPropertyTable>> tables;
  // This reference stays valid through the recursive call below, because inserting into a std::map
  // does not move its other elements. The unique_ptr likewise fixes each table's address, so
  // returned references and ancestor pointers hold for later calls.
  auto& table = tables[&declaration];
  if (!table) {
    const TPropertyTable* ancestor = declaration.Ancestor ? &DeclaredTable(*declaration.Ancestor) : nullptr;
    table = std::make_unique<TPropertyTable>(std::string(declaration.ClassName), ancestor,
                                             DeclaredOnly(declaration));
  }
  return *table;
}

// The pointer refers into this table's own list and must not outlive the table. Null means no such
// property.
const TPropertyInfo* TPropertyTable::Find(std::string_view name) const {
  for (const auto& property : properties_)
    if (SameTextAscii(property.Name, name)) return &property;
  return nullptr;
}

// Identity is the table's address, and a table counts as inheriting from itself. A DeclaredTable
// result is therefore a different table from the bound one of the same class.
bool TPropertyTable::InheritsFrom(const TPropertyTable& table) const {
  for (const TPropertyTable* t = this; t; t = t->ancestor_)
    if (t == &table) return true;
  return false;
}

const TPropertyTable& TComponent::Table() {
  // Built once on the first call; the fixed address is what derived tables keep as their ancestor
  // and InheritsFrom compares.
  static const TPropertyTable table = [] {
    // The name travels in the record header, not among the properties.
    TPropertyInfo name = StringProperty("Name", &TComponent::Name);
    name.Stored = false;
    return TPropertyTable("TComponent", nullptr, {std::move(name), IntProperty("Tag", &TComponent::Tag)});
  }();
  return table;
}

// The getter must return the alternative that fits the kind: TPersistent* for Class, int64_t for
// ordinal kinds. The readers below use std::get, which throws on another one.
TPropertyInfo CustomProperty(std::string name, TPropertyKind kind,
                             std::function<TPropertyValue(const TPersistent&)> get,
                             std::function<void(TPersistent&, const TPropertyValue&)> set,
                             std::vector<std::string> members) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = kind;
  p.Members = std::move(members);
  p.Get = std::move(get);
  p.Set = std::move(set);
  return p;
}

// Walks the path one name at a time. For "Font.Size" it finds Font on the object, follows its
// getter to the inner object and finds Size there, so the result names the inner object. An
// unknown name, a step that is not a readable Class property or a null inner object gives an empty
// target.
TPropertyTarget ResolvePropertyPath(TPersistent& object, std::string_view path) {
  TPersistent* current = &object;
  while (true) {
    size_t dot = path.find('.');
    const TPropertyInfo* property = current->PublishedProperties().Find(path.substr(0, dot));
    if (!property) return {};
    if (dot == std::string_view::npos) return {current, property};
    if (property->Kind != TPropertyKind::Class || !property->Get) return {};
    current = std::get<TPersistent*>(property->Get(*current));
    if (!current) return {};
    path.remove_prefix(dot + 1);
  }
}

namespace {

std::optional<int64_t> ParseInteger(std::string_view text) {
  int64_t value = 0;
  int base = 10;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The sign is taken off before the "$", so "-$10" is -16.
  if (!text.empty() && text[0] == '$') {  // hexadecimal, as the data's integer texts allow
    base = 16;
    text.remove_prefix(1);
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text has to be used up: "12a" is refused, as is a number too large for int64_t.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> ParseFloat(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise, hence the copy.
  std::string s(text);
  char* end = nullptr;
  double value = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

// Returns false without calling the setter when the path does not resolve, the property has no
// setter, or the text does not parse for its kind.
bool SetPropertyPath(TPersistent& object, std::string_view path, std::string_view value) {
  TPropertyTarget target = ResolvePropertyPath(object, path);
  if (!target.Property || !target.Property->Set) return false;
  const TPropertyInfo& p = *target.Property;
  switch (p.Kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Byte: {
      auto v = ParseInteger(value);
      if (!v) return false;
      p.Set(*target.Object, *v);
      return true;
    }
    case TPropertyKind::Enumeration:
    case TPropertyKind::Boolean: {
      // Just member names are accepted here; the text is not tried as an ordinal number.
      auto v = p.MemberValue(value);
      if (!v) return false;
      p.Set(*target.Object, *v);
      return true;
    }
    case TPropertyKind::Float: {
      auto v = ParseFloat(value);
      if (!v) return false;
      p.Set(*target.Object, *v);
      return true;
    }
    case TPropertyKind::String:
      p.Set(*target.Object, std::string(value));
      return true;
    case TPropertyKind::Set:
    case TPropertyKind::Class:
    case TPropertyKind::Method:
      return false;
  }
  return false;
}

// Takes a single property name, not a dotted path. A property that is unknown, not ordinal or
// without a getter gives nullopt, which keeps it distinct from a stored 0.
std::optional<int64_t> GetOrdinalProperty(const TPersistent& object, std::string_view name) {
  const TPropertyInfo* p = object.PublishedProperties().Find(name);
  if (!p || !p->IsOrdinal() || !p->Get) return std::nullopt;
  return std::get<int64_t>(p->Get(object));
}
