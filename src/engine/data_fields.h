#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class TGPStructure;

enum TGPFieldType : uint8_t {
  ftNo,
  ftString,
  ftInteger,
  ftBoolean,
  ftFloat,
  ftDate,
  ftTime,
  ftBytes,
  ftMemo,
  ftGraphic,
  ftArray,
};

// A value as it crosses between the game and its gauges.
using TFieldValue = std::variant<int32_t, bool, double>;

// One typed value the game writes and a gauge shows; an array field grows by one integer per
// write. Only integer, Boolean, float and array fields hold values; the others read as 0.
class TGPField {
 public:
  explicit TGPField(TGPFieldType type);

  void Write(const TFieldValue& value);
  // The value; the integer 0 while nothing is stored. Clears Changed.
  TFieldValue Read();
  // Read as text: decimal, "true"/"false", or the float's shortest exact-enough form.
  std::string ReadText();
  // Element I of an array (or the value of a single field at 0); the integer -1 outside.
  TFieldValue ReadElement(int32_t index);
  // 1 for a single value, the element count of an array, 0 for types without a value.
  int32_t Count() const;
  // Empties an array field; other types keep their value.
  void ClearArray();

  // The gauge that created the field and its link to it; a gauge that goes away first sets
  // Creator to nullptr, so clearing the data set never writes into a freed gauge.
  TGPStructure* Creator = nullptr;
  TGPField** CreatorLink = nullptr;
  const TGPFieldType FieldType;
  bool Changed = false;
  int32_t ReadIndex = 0;
  std::bitset<256> Members;  // array values 0..255 ever appended

 private:
  int32_t Size() const { return static_cast<int32_t>(store_.size()); }
  std::vector<uint8_t> store_;  // empty until the first write
};

// The kernel's data fields; it owns them.
class TGPData {
 public:
  // Creates a field of the type for Creator (nullptr for the program's own fields) and stores
  // it in Slot, which for a gauge is its link to the field.
  TGPField* AddField(TGPStructure* creator, TGPFieldType type, TGPField*& slot);
  // Checked access: raises EListError for an index outside the list.
  TGPField* Items(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(fields_.size()); }
  // Frees every field, first unlinking it from the gauge that created it.
  void Clear();

 private:
  std::vector<std::unique_ptr<TGPField>> fields_;
};

// Null-safe access for code that may run before or after a field exists.
bool SetFieldValue(TGPField* field, const TFieldValue& value);
TFieldValue GetFieldValue(TGPField* field);  // the integer -1 without a field
// The field's integer: -1 without a field, 0 for a value of another type.
int32_t IntegerOf(TGPField* field);
int32_t GetFieldCount(TGPField* field);  // -1 without a field
void ClearField(TGPField* field);
void GetFieldMembers(TGPField* field, std::bitset<256>& members);

// The game's field slots, kept by the world; the fields belong to the kernel's data set, so the slots
// are emptied whenever it is cleared.
struct TGameFields {
  TGPField* FrameRateField = nullptr;
  TGPField* ScoreField = nullptr;
  TGPField* LevelField = nullptr;
  TGPField* LivesField = nullptr;
  TGPField* PrizesField = nullptr;
  TGPField* ChargeField = nullptr;
  TGPField* MedalsField = nullptr;
  TGPField* RankField = nullptr;
  TGPField* DifficultyField = nullptr;
};
TGameFields& GameFields();
