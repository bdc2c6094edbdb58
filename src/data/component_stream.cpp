/*
 * Converts components between three forms: bytes in a stream, a tree of TComponentRecord with
 * typed values, and objects with published properties. Reading runs through ReadRecordFrom into a
 * record, which ApplyComponentRecord then sets on an object; writing runs through CaptureInto into
 * a record and on to WriteComponentRecord. The byte layer knows nothing of the objects, so a
 * record can be read and rewritten without its class. Property, value, set, collection and child
 * lists carry no count: a zero byte ends each, so the reader and the writer must agree on every
 * terminator.
 */
#include "data/component_stream.h"

#include <bit>
#include <cstring>
#include <string>

#include "data/byte_stream.h"
#include "platform/sys/text.h"

namespace {

// Bounds the recursion, since the nesting depth comes from the stream. Components and the values
// inside them share one count: a list in a component at depth 3 holds items at depth 4.
constexpr int kMaxDepth = 32;

EReadError Invalid(const std::string& what) { return EReadError("Invalid component stream: " + what); }

// One length byte, then the characters. Length 0 gives an empty string, which callers use as the
// end of a list.
std::string ReadShortString(TStream& in) { return in.ReadFixedString(in.ReadU8()); }

void WriteShortString(TStream& out, const std::string& s) {
  if (s.size() > 255) throw EWriteError("Name longer than 255 characters: " + s.substr(0, 40));
  uint8_t length = static_cast<uint8_t>(s.size());
  out.WriteBuffer(&length, 1);
  out.WriteBuffer(s.data(), s.size());
}

// Assembles a little-endian number from the highest byte down and widens it with its sign. The
// bytes FE FF read as two give 0xFFFE; bit 15 is set, so the upper 48 bits are filled and the
// result is -2. Eight bytes need no extension, and a shift by 64 would be undefined, hence the
// test of `bytes`.
int64_t ReadLE(TStream& in, size_t bytes) {
  uint8_t b[8] = {};
  in.ReadBuffer(b, bytes);
  uint64_t v = 0;
  for (size_t i = bytes; i-- > 0;) v = (v << 8) | b[i];
  // Sign-extend from the stored width.
  if (bytes < 8 && (v >> (8 * bytes - 1)) & 1) v |= ~uint64_t{0} << (8 * bytes);
  return static_cast<int64_t>(v);
}

// Writes only the low `bytes` bytes, so the caller's type tag must be wide enough for the value:
// 300 written as one byte would come back as 44.
void WriteLE(TStream& out, uint64_t v, size_t bytes) {
  uint8_t b[8];
  for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  out.WriteBuffer(b, bytes);
}

void WriteTag(TStream& out, TValueType t) {
  auto b = static_cast<uint8_t>(t);
  out.WriteBuffer(&b, 1);
}

// Declared ahead because values and property lists contain each other: a collection value holds
// property lists, and each property holds a value.
TStreamValue ReadValue(TStream& in, TValueType type, int depth);

std::vector<TStreamProperty> ReadProperties(TStream& in, int depth) {
  std::vector<TStreamProperty> properties;
  while (true) {
    std::string name = ReadShortString(in);
    // The zero byte that ends the list reads as a name of length 0, so no type tag or value
    // follows it.
    if (name.empty()) return properties;
    auto type = static_cast<TValueType>(in.ReadU8());
    properties.push_back({std::move(name), ReadValue(in, type, depth)});
  }
}

bool IsIntegerTag(TValueType t) {
  return t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32 ||
         t == TValueType::vaInt64;
}

// Reads the value that follows an already consumed tag. Only the members of TStreamValue that
// belong to the type are filled, and Type keeps the exact tag, so WriteValue can write the same
// form again.
TStreamValue ReadValue(TStream& in, TValueType type, int depth) {
  if (depth > kMaxDepth) throw Invalid("values nested too deeply");
  TStreamValue v;
  v.Type = type;
  switch (type) {
    case TValueType::vaList:
      // Each item brings its own tag, so a list may mix types; vaNull in place of a tag ends it.
      for (auto t = static_cast<TValueType>(in.ReadU8()); t != TValueType::vaNull;
           t = static_cast<TValueType>(in.ReadU8()))
        v.List.push_back(ReadValue(in, t, depth + 1));
      break;
    case TValueType::vaInt8:
      v.Int = ReadLE(in, 1);
      break;
    case TValueType::vaInt16:
      v.Int = ReadLE(in, 2);
      break;
    case TValueType::vaInt32:
      v.Int = ReadLE(in, 4);
      break;
    case TValueType::vaInt64:
      v.Int = ReadLE(in, 8);
      break;
    case TValueType::vaExtended:
      // Kept as the stored bytes and converted only in AsDouble, so reading and writing back loses
      // no precision.
      in.ReadBuffer(v.Extended.data(), v.Extended.size());
      break;
    case TValueType::vaString:
    case TValueType::vaIdent:
      v.Text = ReadShortString(in);
      break;
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
      // The tag alone is the value; no bytes follow.
      break;
    case TValueType::vaBinary:
      v.Bytes = in.ReadBytes(in.ReadU32());
      break;
    case TValueType::vaSet:
      for (std::string name = ReadShortString(in); !name.empty(); name = ReadShortString(in))
        v.Names.push_back(std::move(name));
      break;
    case TValueType::vaLString:
    case TValueType::vaUTF8String: {
      int32_t length = in.ReadI32();
      if (length < 0) throw Invalid("negative string length");
      v.Text = in.ReadFixedString(static_cast<size_t>(length));
      break;
    }
    case TValueType::vaWString: {
      int32_t count = in.ReadI32();
      // The length counts UTF-16 units of 2 bytes. Comparing it with what remains comes before the
      // allocation, so a false length cannot ask for gigabytes.
      if (count < 0 || in.Remaining() / 2 < count) throw Invalid("wide string length");
      std::u16string units(static_cast<size_t>(count), u'\0');
      for (auto& u : units) u = static_cast<char16_t>(in.ReadU16());
      v.Text = platform::Utf8FromUtf16(units);
      break;
    }
    case TValueType::vaCollection:
      for (auto t = static_cast<TValueType>(in.ReadU8()); t != TValueType::vaNull;
           t = static_cast<TValueType>(in.ReadU8())) {
        TCollectionItem item;
        // An item may start with an integer, its order; the tag read after it must then be the
        // list tag. HasOrder remembers whether it was there, so that writing restores the same
        // shape.
        if (IsIntegerTag(t)) {
          item.HasOrder = true;
          item.Order = ReadValue(in, t, depth + 1).Int;
          t = static_cast<TValueType>(in.ReadU8());
        }
        if (t != TValueType::vaList) throw Invalid("collection item is not a list");
        // The property list's own terminator closes the item, and the next tag read belongs to the
        // following item or ends the collection.
        item.Properties = ReadProperties(in, depth + 1);
        v.Items.push_back(std::move(item));
      }
      break;
    case TValueType::vaSingle: {
      // ReadLE sign-extends, so the cast back to 32 bits is needed before the bits are taken as a
      // float.
      v.Real = std::bit_cast<float>(static_cast<uint32_t>(ReadLE(in, 4)));
      break;
    }
    case TValueType::vaCurrency:
      // A fixed-point number, the amount times 10000, kept as an integer so that it stays exact.
      v.Int = ReadLE(in, 8);
      break;
    case TValueType::vaDate:
    case TValueType::vaDouble:
      v.Real = std::bit_cast<double>(ReadLE(in, 8));
      break;
    default:
      throw Invalid("unknown value tag " + std::to_string(static_cast<int>(type)));
  }
  return v;
}

// `first` is the byte the caller has already taken: either a prefix, 0xF0 plus flags, or directly
// the length of the class name. 0xF1 means flags 1 with the length in a later byte, while 0x07
// means no flags and a 7-character class name.
TComponentRecord ReadRecordFrom(TStream& in, uint8_t first, int depth) {
  if (depth > kMaxDepth) throw Invalid("components nested too deeply");
  TComponentRecord record;
  if ((first & 0xF0) == 0xF0) {
    record.Flags = first & 0x0F;
    // The position stands between the prefix and the class name, so it must be consumed before the
    // length byte is read.
    if (record.Flags & ffChildPos) {
      auto t = static_cast<TValueType>(in.ReadU8());
      if (!IsIntegerTag(t)) throw Invalid("child position is not an integer");
      record.ChildPos = ReadValue(in, t, depth).Int;
    }
    first = in.ReadU8();
  }
  record.ClassName = in.ReadFixedString(first);
  record.Name = ReadShortString(in);
  record.Properties = ReadProperties(in, depth);
  // The byte that tests for the end is also the first byte of the next child, so it is passed on
  // rather than read again.
  for (uint8_t b = in.ReadU8(); b != 0; b = in.ReadU8())
    record.Children.push_back(ReadRecordFrom(in, b, depth + 1));
  return record;
}

void WriteValue(TStream& out, const TStreamValue& v);

void WriteProperties(TStream& out, const std::vector<TStreamProperty>& properties) {
  for (const auto& p : properties) {
    // An empty name would be written as a zero byte and end the list early for the reader.
    if (p.Name.empty()) throw EWriteError("Property without a name");
    WriteShortString(out, p.Name);
    WriteValue(out, p.Value);
  }
  WriteTag(out, TValueType::vaNull);
}

// Mirror of ReadValue: a type added to one needs the same bytes in the other. The tag goes first,
// then only the members that belong to the type.
void WriteValue(TStream& out, const TStreamValue& v) {
  WriteTag(out, v.Type);
  switch (v.Type) {
    case TValueType::vaList:
      for (const auto& item : v.List) WriteValue(out, item);
      WriteTag(out, TValueType::vaNull);
      break;
    case TValueType::vaInt8:
      WriteLE(out, static_cast<uint64_t>(v.Int), 1);
      break;
    case TValueType::vaInt16:
      WriteLE(out, static_cast<uint64_t>(v.Int), 2);
      break;
    case TValueType::vaInt32:
      WriteLE(out, static_cast<uint64_t>(v.Int), 4);
      break;
    case TValueType::vaInt64:
    case TValueType::vaCurrency:
      WriteLE(out, static_cast<uint64_t>(v.Int), 8);
      break;
    case TValueType::vaExtended:
      out.WriteBuffer(v.Extended.data(), v.Extended.size());
      break;
    case TValueType::vaString:
    case TValueType::vaIdent:
      WriteShortString(out, v.Text);
      break;
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
      break;
    case TValueType::vaBinary:
      WriteLE(out, v.Bytes.size(), 4);
      out.WriteBytes(v.Bytes);
      break;
    case TValueType::vaSet:
      for (const auto& name : v.Names) {
        if (name.empty()) throw EWriteError("Empty set member");
        WriteShortString(out, name);
      }
      WriteTag(out, TValueType::vaNull);
      break;
    case TValueType::vaLString:
    case TValueType::vaUTF8String:
      out.WriteI32(static_cast<int32_t>(v.Text.size()));
      out.WriteBuffer(v.Text.data(), v.Text.size());
      break;
    case TValueType::vaWString: {
      // Converted before the length is written, because the count is in UTF-16 units: a character
      // outside the basic plane counts as two.
      const std::u16string units = platform::Utf16FromUtf8(v.Text);
      out.WriteI32(static_cast<int32_t>(units.size()));
      for (char16_t u : units) WriteLE(out, u, 2);
      break;
    }
    case TValueType::vaCollection:
      for (const auto& item : v.Items) {
        // The order is written in the narrowest integer that holds it, whatever width it was read
        // in.
        if (item.HasOrder) WriteValue(out, TStreamValue::Integer(item.Order));
        WriteTag(out, TValueType::vaList);
        WriteProperties(out, item.Properties);
      }
      WriteTag(out, TValueType::vaNull);
      break;
    case TValueType::vaSingle:
      // Narrowing to float gives back the original bits for a value that was read as a single;
      // another double is rounded.
      WriteLE(out, std::bit_cast<uint32_t>(static_cast<float>(v.Real)), 4);
      break;
    case TValueType::vaDate:
    case TValueType::vaDouble:
      WriteLE(out, std::bit_cast<uint64_t>(v.Real), 8);
      break;
    case TValueType::vaNull:
      throw EWriteError("A value cannot be null");
  }
}

}  // namespace

// ---- TStreamValue ----

TStreamValue TStreamValue::Integer(int64_t value) {
  // The narrowest type that holds the value is chosen: 127 becomes vaInt8, 128 vaInt16 and 40000
  // vaInt32.
  TStreamValue v;
  v.Int = value;
  if (value >= INT8_MIN && value <= INT8_MAX)
    v.Type = TValueType::vaInt8;
  else if (value >= INT16_MIN && value <= INT16_MAX)
    v.Type = TValueType::vaInt16;
  else if (value >= INT32_MIN && value <= INT32_MAX)
    v.Type = TValueType::vaInt32;
  else
    v.Type = TValueType::vaInt64;
  return v;
}

TStreamValue TStreamValue::Float(double value) {
  TStreamValue v;
  v.Type = TValueType::vaExtended;
  v.Extended = DoubleToExtended(value);
  return v;
}

TStreamValue TStreamValue::String(std::string text) {
  TStreamValue v;
  // A short string has a single length byte, so text from 256 bytes on needs the form with a
  // 4-byte length.
  v.Type = text.size() <= 255 ? TValueType::vaString : TValueType::vaLString;
  v.Text = std::move(text);
  return v;
}

TStreamValue TStreamValue::Ident(std::string name) {
  TStreamValue v;
  v.Type = TValueType::vaIdent;
  v.Text = std::move(name);
  return v;
}

TStreamValue TStreamValue::Boolean(bool value) {
  TStreamValue v;
  v.Type = value ? TValueType::vaTrue : TValueType::vaFalse;
  return v;
}

TStreamValue TStreamValue::Set(std::vector<std::string> names) {
  TStreamValue v;
  v.Type = TValueType::vaSet;
  v.Names = std::move(names);
  return v;
}

bool TStreamValue::IsInteger() const { return IsIntegerTag(Type); }

bool TStreamValue::IsString() const {
  // Identifiers also keep their name in Text but are left out, so ConvertValue will not accept one
  // for a string property.
  return Type == TValueType::vaString || Type == TValueType::vaLString || Type == TValueType::vaWString ||
         Type == TValueType::vaUTF8String;
}

bool TStreamValue::IsFloat() const {
  return Type == TValueType::vaExtended || Type == TValueType::vaSingle || Type == TValueType::vaDouble ||
         Type == TValueType::vaDate || Type == TValueType::vaCurrency;
}

double TStreamValue::AsDouble() const {
  switch (Type) {
    case TValueType::vaExtended:
      return ExtendedToDouble(Extended);
    case TValueType::vaCurrency:
      // Undoes the fixed-point scale: a stored 12345 is 1.2345.
      return static_cast<double>(Int) / 10000;
    case TValueType::vaSingle:
    case TValueType::vaDouble:
    case TValueType::vaDate:
      return Real;
    default:
      // Meant for the integer types; ConvertValue checks IsFloat or IsInteger before it calls
      // this.
      return static_cast<double>(Int);
  }
}

// ---- Binary form ----

TComponentRecord ReadComponentRecord(TStream& stream) { return ReadRecordFrom(stream, stream.ReadU8(), 0); }

// Records follow one another with neither a count nor an end mark, so the end of the bytes ends
// the sequence, and a record cut short throws instead of being dropped.
std::vector<TComponentRecord> ReadComponentRecords(const std::vector<uint8_t>& bytes) {
  TMemoryStream in(bytes);
  std::vector<TComponentRecord> records;
  while (in.Remaining() > 0) records.push_back(ReadComponentRecord(in));
  return records;
}

void WriteComponentRecord(TStream& out, const TComponentRecord& record) {
  // The flags share a byte with the 0xF0 mark and have only its low four bits.
  if (record.Flags > 0x0F) throw EWriteError("Invalid filer flags");
  if (record.Flags) {
    uint8_t prefix = 0xF0 | record.Flags;
    out.WriteBuffer(&prefix, 1);
    if (record.Flags & ffChildPos) WriteValue(out, TStreamValue::Integer(record.ChildPos));
  }
  // A class name must not be empty (the zero byte ends a child list) nor look like a prefix.
  if (record.ClassName.empty() || record.ClassName.size() >= 0xF0)
    throw EWriteError("Invalid class name \"" + record.ClassName + "\"");
  WriteShortString(out, record.ClassName);
  WriteShortString(out, record.Name);
  WriteProperties(out, record.Properties);
  for (const auto& child : record.Children) WriteComponentRecord(out, child);
  // Ends the list of children, and is written even when there are none, because the reader expects
  // it after every record.
  WriteTag(out, TValueType::vaNull);
}

std::vector<uint8_t> WriteComponentRecords(const std::vector<TComponentRecord>& records) {
  TMemoryStream out;
  for (const auto& record : records) WriteComponentRecord(out, record);
  return out.Data();
}

// ---- Records and objects ----

namespace {

// Names the place by component, or by class when the component has no name, as in "Error reading
// Edit1.Width: Invalid property value".
EReadError PropertyError(const TComponentRecord& record, const std::string& property,
                         const std::string& what) {
  return EReadError("Error reading " + (record.Name.empty() ? record.ClassName : record.Name) + "." +
                    property + ": " + what);
}

// Fits a stream value to the kind of the property. `ok` reports a mismatch, since an empty result
// alone could not be told from a value; the caller must look at it before using the result.
TPropertyValue ConvertValue(const TPropertyInfo& p, const TStreamValue& v, TPersistent* owner, bool& ok) {
  ok = true;
  switch (p.Kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Byte:
      if (v.IsInteger()) return v.Int;
      break;
    case TPropertyKind::Boolean:
      if (v.Type == TValueType::vaTrue || v.Type == TValueType::vaFalse)
        return int64_t{v.Type == TValueType::vaTrue};
      // A Boolean may also arrive as an identifier, which is then looked up among the property's
      // members like an enumeration.
      [[fallthrough]];
    case TPropertyKind::Enumeration:
      if (v.Type == TValueType::vaIdent)
        if (auto ordinal = p.MemberValue(v.Text)) return *ordinal;
      break;
    case TPropertyKind::Float:
      if (v.IsFloat() || v.IsInteger()) return v.AsDouble();
      break;
    case TPropertyKind::String:
      if (v.IsString()) return v.Text;
      break;
    case TPropertyKind::Set:
      if (v.Type == TValueType::vaSet) {
        int64_t bits = 0;
        for (const auto& name : v.Names) {
          auto ordinal = p.MemberValue(name);
          // The set is held as one bit per member in 64 bits. Members 0 and 2 give 1 | 4 = 5; one
          // unknown name rejects the whole set.
          if (!ordinal || *ordinal >= 64) {
            ok = false;
            return {};
          }
          bits |= int64_t{1} << *ordinal;
        }
        return bits;
      }
      break;
    case TPropertyKind::Method:
      // Only the name and the owner are bound here; no function is looked up.
      if (v.Type == TValueType::vaIdent) return TMethodBinding{owner, v.Text};
      if (v.Type == TValueType::vaNil) return TMethodBinding{owner, {}};
      break;
    case TPropertyKind::Class:
      // An object property takes no value itself; its parts arrive as separate properties with
      // dotted names.
      break;
  }
  ok = false;
  return {};
}

// Appends the stored, readable properties of an object to `out`. Sub-objects are flattened into
// the same list by extending the prefix: "Font." and "Size" give "Font.Size", the form
// ResolvePropertyPath takes apart on reading.
void CaptureInto(const TPersistent& object, const std::string& prefix, std::vector<TStreamProperty>& out,
                 int depth) {
  if (depth > kMaxDepth) throw EWriteError("Sub-objects nested too deeply");
  for (const auto& p : object.PublishedProperties().Properties()) {
    if (!p.Stored || !p.Get) continue;
    TPropertyValue value = p.Get(object);
    std::string name = prefix + p.Name;
    switch (p.Kind) {
      case TPropertyKind::Integer:
      case TPropertyKind::Byte:
        out.push_back({name, TStreamValue::Integer(std::get<int64_t>(value))});
        break;
      case TPropertyKind::Boolean:
        out.push_back({name, TStreamValue::Boolean(std::get<int64_t>(value) != 0)});
        break;
      case TPropertyKind::Enumeration: {
        std::string member = p.MemberName(std::get<int64_t>(value));
        // Without a member name there is nothing to write as an identifier, so an ordinal outside
        // the enumeration fails here.
        if (member.empty()) throw EWriteError("Property " + name + " holds no member of its enumeration");
        out.push_back({name, TStreamValue::Ident(member)});
        break;
      }
      case TPropertyKind::Float:
        out.push_back({name, TStreamValue::Float(std::get<double>(value))});
        break;
      case TPropertyKind::String:
        out.push_back({name, TStreamValue::String(std::get<std::string>(value))});
        break;
      case TPropertyKind::Set: {
        std::vector<std::string> names;
        auto bits = static_cast<uint64_t>(std::get<int64_t>(value));
        for (size_t i = 0; i < p.Members.size() && i < 64; ++i)
          if (bits >> i & 1) names.push_back(p.Members[i]);
        out.push_back({name, TStreamValue::Set(std::move(names))});
        break;
      }
      case TPropertyKind::Class:
        // A null sub-object adds no properties; the depth count stops objects that refer to each
        // other in a circle.
        if (auto* sub = std::get<TPersistent*>(value)) CaptureInto(*sub, name + ".", out, depth + 1);
        break;
      case TPropertyKind::Method: {
        const std::string& method = std::get<TMethodBinding>(value).Name;
        // An unassigned event is left out instead of being written as an empty identifier.
        if (!method.empty()) out.push_back({name, TStreamValue::Ident(method)});
        break;
      }
    }
  }
}

}  // namespace

// Sets the name first and then the properties in stream order, so a property that throws leaves
// the earlier ones already set. Child records are not touched; creating their objects is up to the
// caller.
void ApplyComponentRecord(const TComponentRecord& record, TPersistent& object, TPersistent* owner) {
  object.SetComponentName(record.Name);
  for (const auto& property : record.Properties) {
    TPropertyTarget target = ResolvePropertyPath(object, property.Name);
    if (!target.Property) throw PropertyError(record, property.Name, "Property does not exist");
    if (!target.Property->Set) throw PropertyError(record, property.Name, "Property is read-only");
    bool ok = false;
    TPropertyValue value = ConvertValue(*target.Property, property.Value, owner, ok);
    if (!ok) throw PropertyError(record, property.Name, "Invalid property value");
    // The setter runs on the object the path ended at, which for a dotted name is the sub-object
    // and not `object`.
    target.Property->Set(*target.Object, value);
  }
}

// The whole record is parsed before the object is touched, so a malformed stream throws with the
// object still unchanged.
void ReadComponent(TStream& stream, TPersistent& object, TPersistent* owner) {
  ApplyComponentRecord(ReadComponentRecord(stream), object, owner);
}

TComponentRecord CaptureComponentRecord(const TPersistent& object, const std::string& name) {
  TComponentRecord record;
  record.ClassName = object.ClassName();
  record.Name = name;
  // Covers the object's own properties and sub-objects; no child records are added.
  CaptureInto(object, "", record.Properties, 0);
  return record;
}

// The capture finishes before the first byte goes out, so a property that cannot be captured
// leaves the stream as it was.
void WriteComponent(TStream& stream, const TPersistent& object, const std::string& name) {
  WriteComponentRecord(stream, CaptureComponentRecord(object, name));
}
