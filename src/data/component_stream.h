#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/extended_float.h"
#include "data/published.h"
#include "data/streams.h"

// Binary component streams: a component record is an optional filer-flags prefix byte, the
// class name and the component name (one-byte-length strings), the published properties as
// (name, tagged value) pairs ended by an empty name, and the child records ended by a zero
// byte. Entries hold their records one after another, with no signature.
//
// The record model keeps every value with its tag, so the data tool can turn a record into
// text and back without knowing the class.

enum class TValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};

struct TStreamProperty;

struct TCollectionItem {
  bool HasOrder = false;
  int64_t Order = 0;
  std::vector<TStreamProperty> Properties;
};

struct TStreamValue {
  TValueType Type = TValueType::vaNil;
  int64_t Int = 0;                     // vaInt8/16/32/64; vaCurrency in ten-thousandths
  double Real = 0;                     // vaSingle, vaDouble, vaDate
  TExtended Extended{};                // vaExtended, kept as stored
  std::string Text;                    // strings (UTF-8; vaWString converted), identifiers
  std::vector<uint8_t> Bytes;          // vaBinary
  std::vector<std::string> Names;      // vaSet
  std::vector<TStreamValue> List;      // vaList
  std::vector<TCollectionItem> Items;  // vaCollection

  // Canonical values: the smallest integer tag, vaString up to 255 bytes else vaLString.
  static TStreamValue Integer(int64_t value);
  static TStreamValue Float(double value);  // vaExtended
  static TStreamValue String(std::string text);
  static TStreamValue Ident(std::string name);
  static TStreamValue Boolean(bool value);
  static TStreamValue Set(std::vector<std::string> names);

  bool IsInteger() const;
  bool IsString() const;
  bool IsFloat() const;
  double AsDouble() const;  // for any integer or float tag
};

struct TStreamProperty {
  std::string Name;  // may be a path ("Font.Size")
  TStreamValue Value;
};

// Filer flags of the prefix byte.
inline constexpr uint8_t ffInherited = 1, ffChildPos = 2, ffInline = 4;

struct TComponentRecord {
  uint8_t Flags = 0;
  int64_t ChildPos = 0;  // with ffChildPos
  std::string ClassName;
  std::string Name;
  std::vector<TStreamProperty> Properties;
  std::vector<TComponentRecord> Children;
};

// Reads one record at the stream's position. Throws EReadError on malformed or truncated
// data; nesting deeper than a fixed limit is malformed too.
TComponentRecord ReadComponentRecord(TStream& stream);
// Reads records until the end of the data.
std::vector<TComponentRecord> ReadComponentRecords(const std::vector<uint8_t>& bytes);
void WriteComponentRecord(TStream& stream, const TComponentRecord& record);
std::vector<uint8_t> WriteComponentRecords(const std::vector<TComponentRecord>& records);

// ---- Records and objects ----

// Sets the record's name and property values on an object whose constructor has already set
// its defaults. Property names are looked up in the object's table (paths reach sub-objects);
// an unknown property or a value of the wrong kind throws EReadError naming both. Event
// values are bound to `owner`'s published methods by the class's setter.
void ApplyComponentRecord(const TComponentRecord& record, TPersistent& object, TPersistent* owner = nullptr);
// Reads one record from the stream into the object.
void ReadComponent(TStream& stream, TPersistent& object, TPersistent* owner = nullptr);
// The record of an object: every published property in table order (sub-objects as
// "Name.Property" paths, unassigned events left out).
TComponentRecord CaptureComponentRecord(const TPersistent& object, const std::string& name);
void WriteComponent(TStream& stream, const TPersistent& object, const std::string& name);
