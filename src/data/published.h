#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// Published properties: every class that data files configure has ONE static table of its
// published properties, ancestors first, in declaration order. The component-stream reader,
// the layout reader, SetPropertyPath and the script operands all go through it, so a
// property's spelling in a table is part of the file formats.

class TPersistent;

enum class TPropertyKind : uint8_t {
  Integer,      // 16 or 32 bits (colours included)
  Byte,         // 8 bits
  Enumeration,  // ordinal with member names
  Boolean,      // members "False", "True"
  Float,
  String,
  Set,     // bit i = member i
  Class,   // a sub-object, reached through "Name.Property" paths
  Method,  // an event: the name of a published method of an owner object
};

// An event value: the owner whose published method it names (nullptr when only the name is
// known, as when a class record is written).
struct TMethodBinding {
  TPersistent* Owner = nullptr;
  std::string Name;
};

// Ordinal kinds (integer, byte, enumeration, Boolean, set) travel as int64_t.
using TPropertyValue = std::variant<int64_t, double, std::string, TPersistent*, TMethodBinding>;

struct TPropertyInfo {
  std::string Name;
  TPropertyKind Kind = TPropertyKind::Integer;
  std::vector<std::string> Members;  // enumeration and set members, in ordinal order
  std::function<TPropertyValue(const TPersistent&)> Get;
  std::function<void(TPersistent&, const TPropertyValue&)> Set;  // empty: read-only
  bool Stored = true;  // false: kept out of written component records (a component's Name)

  bool IsOrdinal() const {
    return Kind == TPropertyKind::Integer || Kind == TPropertyKind::Byte ||
           Kind == TPropertyKind::Enumeration || Kind == TPropertyKind::Boolean || Kind == TPropertyKind::Set;
  }
  // Member ordinal by name, ignoring case; nullopt when there is none.
  std::optional<int64_t> MemberValue(std::string_view name) const;
  // Member name by ordinal; empty when out of range.
  std::string MemberName(int64_t ordinal) const;
};

// A class's published properties declared as data: names and kinds in declaration order, no
// accessors. Classes that programs without them must still read the tables of (the screen
// elements, whose layouts the data tool reads) are declared so in the formats library, and the
// classes bind their fields to the declaration (TPropertyTable's second constructor).
struct TPropertyDeclaration {
  std::string_view Name;
  TPropertyKind Kind;
};
struct TClassDeclaration {
  std::string_view ClassName;
  const TClassDeclaration* Ancestor;  // nullptr for a root class
  std::vector<TPropertyDeclaration> Own;
};

class TPropertyTable {
 public:
  // A class's table: its ancestor's properties first, then its own. A property that the
  // ancestor already has is redeclared in the ancestor's place.
  TPropertyTable(std::string class_name, const TPropertyTable* ancestor, std::vector<TPropertyInfo> own);
  // A declared class's table: the declaration's own properties in its order, each with the
  // accessors and members of the binding of the same name. A declared property without a
  // binding, a binding the declaration lacks, a kind that differs or an ancestor that is not the
  // declared one throws std::logic_error, so a class and its declaration cannot drift apart.
  TPropertyTable(const TClassDeclaration& declaration, const TPropertyTable* ancestor,
                 std::vector<TPropertyInfo> bindings);

  const std::string& ClassName() const { return class_name_; }
  const TPropertyTable* Ancestor() const { return ancestor_; }
  const std::vector<TPropertyInfo>& Properties() const { return properties_; }
  // Lookup by name, ignoring case as run-time type information does; nullptr when absent.
  const TPropertyInfo* Find(std::string_view name) const;
  // True when this table is `table` or one of its descendants.
  bool InheritsFrom(const TPropertyTable& table) const;

 private:
  std::string class_name_;
  const TPropertyTable* ancestor_;
  std::vector<TPropertyInfo> properties_;
};

// The declaration alone as a table, ancestors first: names and kinds without accessors. Made
// once per declaration and kept, as the tables of classes are: a declaration must last as long
// as the program.
const TPropertyTable& DeclaredTable(const TClassDeclaration& declaration);

// Root of everything with published properties.
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  virtual const TPropertyTable& PublishedProperties() const = 0;
  const std::string& ClassName() const { return PublishedProperties().ClassName(); }
  // The name a component record gives the object; ignored by classes without one.
  virtual void SetComponentName(const std::string&) {}
};

// The component base of the class descriptions: a name and a tag.
class TComponent : public TPersistent {
 public:
  std::string Name;
  int32_t Tag = 0;

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
  void SetComponentName(const std::string& name) override { Name = name; }
};

// ---- Table builders for plain fields ----

namespace published_detail {
template <class C>
const C& As(const TPersistent& o) {
  return static_cast<const C&>(o);
}
template <class C>
C& As(TPersistent& o) {
  return static_cast<C&>(o);
}
}  // namespace published_detail

// Integer field of any width (8-bit fields get the Byte kind).
template <class C, class T>
TPropertyInfo IntProperty(std::string name, T C::*field) {
  static_assert(std::is_integral_v<T>);
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = sizeof(T) == 1 ? TPropertyKind::Byte : TPropertyKind::Integer;
  p.Get = [field](const TPersistent& o) {
    return TPropertyValue(static_cast<int64_t>(published_detail::As<C>(o).*field));
  };
  p.Set = [field](TPersistent& o, const TPropertyValue& v) {
    published_detail::As<C>(o).*field = static_cast<T>(std::get<int64_t>(v));
  };
  return p;
}

template <class C>
TPropertyInfo BoolProperty(std::string name, bool C::*field) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropertyKind::Boolean;
  p.Members = {"False", "True"};
  p.Get = [field](const TPersistent& o) {
    return TPropertyValue(int64_t{published_detail::As<C>(o).*field ? 1 : 0});
  };
  p.Set = [field](TPersistent& o, const TPropertyValue& v) {
    published_detail::As<C>(o).*field = std::get<int64_t>(v) != 0;
  };
  return p;
}

// Enumeration held in an enum or integer field; members in ordinal order.
template <class C, class T>
TPropertyInfo EnumProperty(std::string name, T C::*field, std::vector<std::string> members) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropertyKind::Enumeration;
  p.Members = std::move(members);
  p.Get = [field](const TPersistent& o) {
    return TPropertyValue(static_cast<int64_t>(published_detail::As<C>(o).*field));
  };
  p.Set = [field](TPersistent& o, const TPropertyValue& v) {
    published_detail::As<C>(o).*field = static_cast<T>(std::get<int64_t>(v));
  };
  return p;
}

// Set held as a bit mask (bit i = member i).
template <class C, class T>
TPropertyInfo SetProperty(std::string name, T C::*field, std::vector<std::string> members) {
  TPropertyInfo p = EnumProperty(std::move(name), field, std::move(members));
  p.Kind = TPropertyKind::Set;
  return p;
}

template <class C>
TPropertyInfo FloatProperty(std::string name, double C::*field) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropertyKind::Float;
  p.Get = [field](const TPersistent& o) { return TPropertyValue(published_detail::As<C>(o).*field); };
  p.Set = [field](TPersistent& o, const TPropertyValue& v) {
    published_detail::As<C>(o).*field = std::get<double>(v);
  };
  return p;
}

template <class C>
TPropertyInfo StringProperty(std::string name, std::string C::*field) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropertyKind::String;
  p.Get = [field](const TPersistent& o) { return TPropertyValue(published_detail::As<C>(o).*field); };
  p.Set = [field](TPersistent& o, const TPropertyValue& v) {
    published_detail::As<C>(o).*field = std::get<std::string>(v);
  };
  return p;
}

// A sub-object owned by the class (its properties are reached as "Name.Property").
template <class C, class T>
TPropertyInfo ObjectProperty(std::string name, std::unique_ptr<T> C::*field) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropertyKind::Class;
  p.Get = [field](const TPersistent& o) {
    return TPropertyValue(static_cast<TPersistent*>((published_detail::As<C>(o).*field).get()));
  };
  return p;
}

template <class C, class T>
TPropertyInfo ObjectProperty(std::string name, T C::*field) {
  static_assert(std::is_base_of_v<TPersistent, T>);
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropertyKind::Class;
  p.Get = [field](const TPersistent& o) {
    return TPropertyValue(static_cast<TPersistent*>(const_cast<T*>(&(published_detail::As<C>(o).*field))));
  };
  return p;
}

// Any property with its own getter and setter (side effects, computed values, events).
TPropertyInfo CustomProperty(std::string name, TPropertyKind kind,
                             std::function<TPropertyValue(const TPersistent&)> get,
                             std::function<void(TPersistent&, const TPropertyValue&)> set,
                             std::vector<std::string> members = {});

// ---- Access by name and path ----

// Finds the property that a dotted path names ("Font.Size") and the object that holds it;
// {nullptr, nullptr} when any step is absent or an inner step is not a sub-object.
struct TPropertyTarget {
  TPersistent* Object = nullptr;
  const TPropertyInfo* Property = nullptr;
};
TPropertyTarget ResolvePropertyPath(TPersistent& object, std::string_view path);

// Sets a property from text: integers as decimal, enumerations and Booleans by member name,
// floats as numbers, strings as they are, and a sub-object passes the rest of the path on.
// False when the property is absent, read-only, of another kind, or the text does not convert.
bool SetPropertyPath(TPersistent& object, std::string_view path, std::string_view value);
// An ordinal property's value by name; nullopt when absent or not ordinal.
std::optional<int64_t> GetOrdinalProperty(const TPersistent& object, std::string_view name);
