/*
 * Stores typed values as raw bytes and converts them on the way in and out. A field's type decides
 * how its bytes are laid out: scalars are overwritten, while arrays grow by one integer with each
 * write. Writing raises the Changed flag and reading lowers it, so a read also acts as an
 * acknowledgement. TGPData owns the fields, and the free functions at the end wrap field access so
 * that callers may pass null.
 */
#include "engine/data_fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "data/errors.h"

namespace {

int32_t AsInteger(const TFieldValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) return *i;
  // True is -1, all bits set, so a boolean written to an integer field reads back as -1.
  if (const auto* b = std::get_if<bool>(&value)) return *b ? -1 : 0;
  // Floats round halves to even; values beyond the integer range stop at its ends.
  const double d = std::nearbyint(std::get<double>(value));
  // The negated comparison also catches NaN, which fails every ordering test and would be
  // undefined in the cast below.
  if (!(d > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (d > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(d);
}

double AsFloat(const TFieldValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) return *i;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? -1.0 : 0.0;
  return std::get<double>(value);
}

template <typename T>
void Put(std::vector<uint8_t>& store, size_t at, T value) {
  // Copying bytes avoids any alignment demand on the store.
  std::memcpy(store.data() + at, &value, sizeof value);
}

template <typename T>
T Get(const std::vector<uint8_t>& store, size_t at) {
  T value{};
  std::memcpy(&value, store.data() + at, sizeof value);
  return value;
}

}  // namespace

TGPField::TGPField(TGPFieldType type) : FieldType(type) {}

void TGPField::Write(const TFieldValue& value) {
  switch (FieldType) {
    case ftInteger:
      store_.resize(4);
      Put(store_, 0, AsInteger(value));
      break;
    case ftBoolean:
      store_.resize(1);
      store_[0] = static_cast<uint8_t>(AsInteger(value));
      break;
    case ftFloat:
      store_.resize(8);
      Put(store_, 0, AsFloat(value));
      break;
    case ftArray: {
      const int32_t v = AsInteger(value);
      store_.resize(store_.size() + 4);
      Put(store_, store_.size() - 4, v);
      // Members has 256 bits; values outside 0 to 255 are still appended but leave no mark in the
      // set.
      if (v >= 0 && v <= 255) Members.set(static_cast<size_t>(v));
      break;
    }
    default:
      break;
  }
  Changed = true;
}

TFieldValue TGPField::Read() {
  // A field never written reads as integer 0, whatever its type.
  TFieldValue result = int32_t{0};
  if (!store_.empty()) {
    switch (FieldType) {
      case ftInteger:
        result = Get<int32_t>(store_, 0);
        break;
      case ftBoolean:
        result = store_[0] != 0;
        break;
      case ftFloat:
        result = Get<double>(store_, 0);
        break;
      case ftArray:
        // ReadIndex is 0 except during ReadElement, so a plain read of an array gives its first
        // element.
        result = Get<int32_t>(store_, static_cast<size_t>(ReadIndex) * 4);
        break;
      default:
        break;
    }
  }
  Changed = false;
  return result;
}

std::string TGPField::ReadText() {
  // This read lowers Changed even for types that yield an empty text. The conversions below also
  // accept the integer 0 of an unwritten field, giving "false" or "0".
  const TFieldValue value = Read();
  switch (FieldType) {
    case ftInteger:
      return std::to_string(AsInteger(value));
    case ftBoolean:
      return AsInteger(value) != 0 ? "true" : "false";
    case ftFloat: {
      char text[32];
      std::snprintf(text, sizeof text, "%.15g", AsFloat(value));
      return text;
    }
    default:
      return std::string();
  }
}

TFieldValue TGPField::ReadElement(int32_t index) {
  // An index out of range gives -1, which an array may also hold as a real element, and leaves
  // Changed alone.
  if (index < 0 || index >= Count()) return int32_t{-1};
  ReadIndex = index;
  const TFieldValue value = Read();
  ReadIndex = 0;
  return value;
}

int32_t TGPField::Count() const {
  switch (FieldType) {
    case ftInteger:
    case ftBoolean:
    case ftFloat:
      return 1;
    case ftArray:
      return Size() / 4;
    default:
      return 0;
  }
}

void TGPField::ClearArray() {
  if (FieldType != ftArray) return;
  store_.clear();
  store_.shrink_to_fit();
  Members.reset();
}

// The field remembers the address of slot, not just its value, so with a creator given the slot
// must stay in place until Clear has run. The pointer stays valid as the list grows, since only
// the owning pointers move.
TGPField* TGPData::AddField(TGPStructure* creator, TGPFieldType type, TGPField*& slot) {
  auto field = std::make_unique<TGPField>(type);
  field->Creator = creator;
  if (creator != nullptr) field->CreatorLink = &slot;
  slot = field.get();
  fields_.push_back(std::move(field));
  return slot;
}

TGPField* TGPData::Items(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return fields_[static_cast<size_t>(index)].get();
}

void TGPData::Clear() {
  // The creators' slots are nulled before the fields are destroyed, so none of these links is left
  // dangling.
  for (const auto& field : fields_) {
    if (field->Creator != nullptr && field->CreatorLink != nullptr) *field->CreatorLink = nullptr;
  }
  fields_.clear();
}

bool SetFieldValue(TGPField* field, const TFieldValue& value) {
  if (field == nullptr) return false;
  field->Write(value);
  return true;
}

TFieldValue GetFieldValue(TGPField* field) {
  return field == nullptr ? TFieldValue{int32_t{-1}} : field->Read();
}

int32_t GetFieldCount(TGPField* field) { return field == nullptr ? -1 : field->Count(); }

void ClearField(TGPField* field) {
  if (field != nullptr) field->ClearArray();
}

void GetFieldMembers(TGPField* field, std::bitset<256>& members) {
  // With a null field the caller's set keeps its previous contents.
  if (field != nullptr) members = field->Members;
}

// A null field gives -1 through GetFieldValue, while a stored boolean or float gives 0 because
// nothing is converted here.
int32_t IntegerOf(TGPField* field) {
  const TFieldValue value = GetFieldValue(field);
  if (const int32_t* i = std::get_if<int32_t>(&value)) return *i;
  return 0;
}
