/*
 * Checks the typed data fields and the data set that owns them. A value written to a field is
 * converted to the field's type, or appended if the field is an array, and sets Changed until
 * GetFieldValue takes it. The free functions wrap the same operations and accept a null field. A
 * data set also remembers the pointer through which a creator reaches its field, so that Clear can
 * reset it.
 */
#include "engine/data_fields.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "data/errors.h"

namespace {

int32_t AsInt(const TFieldValue& v) { return std::get<int32_t>(v); }

TEST(DataFields, IntegerFieldReadsZeroThenWhatWasWritten) {
  TGPField field(ftInteger);
  EXPECT_EQ(AsInt(field.Read()), 0);
  EXPECT_TRUE(SetFieldValue(&field, 42));
  EXPECT_TRUE(field.Changed);
  EXPECT_EQ(AsInt(GetFieldValue(&field)), 42);
  EXPECT_FALSE(field.Changed) << "a read takes the change";
  EXPECT_EQ(field.Count(), 1);
  EXPECT_EQ(field.ReadText(), "42");
  ClearField(&field);
  EXPECT_EQ(AsInt(field.Read()), 42) << "only arrays are cleared";
}

TEST(DataFields, ValuesConvertToTheFieldType) {
  TGPField integer(ftInteger);
  integer.Write(2.5);  // halves go to the even neighbour
  EXPECT_EQ(AsInt(integer.Read()), 2);
  integer.Write(3.5);
  EXPECT_EQ(AsInt(integer.Read()), 4);
  integer.Write(true);
  // True is stored as -1, with all bits set, so a test against 1 would fail.
  EXPECT_EQ(AsInt(integer.Read()), -1);
  integer.Write(1e12);
  EXPECT_EQ(AsInt(integer.Read()), INT32_MAX);

  TGPField flag(ftBoolean);
  flag.Write(true);
  EXPECT_EQ(std::get<bool>(flag.Read()), true);
  EXPECT_EQ(flag.ReadText(), "true");
  flag.Write(256);  // only the low byte is kept
  EXPECT_EQ(flag.ReadText(), "false");

  TGPField number(ftFloat);
  number.Write(7);
  EXPECT_EQ(std::get<double>(number.Read()), 7.0);
  number.Write(0.1);
  EXPECT_EQ(number.ReadText(), "0.1");
}

TEST(DataFields, ArrayFieldsGrowAndRememberSmallMembers) {
  TGPField prizes(ftArray);
  EXPECT_EQ(prizes.Count(), 0);
  // Writing to an array appends. The member set has room for 0 to 255, so 300 and -1 are stored as
  // elements but not as members, and the second 3 adds no new member: four elements, one member.
  for (int32_t v : {3, 300, 3, -1}) SetFieldValue(&prizes, v);
  EXPECT_EQ(GetFieldCount(&prizes), 4);
  EXPECT_EQ(AsInt(prizes.ReadElement(0)), 3);
  EXPECT_EQ(AsInt(prizes.ReadElement(1)), 300);
  EXPECT_EQ(AsInt(prizes.ReadElement(3)), -1);
  // Reading past the end also gives -1, the same as the stored element 3, so Count is needed to
  // tell them apart.
  EXPECT_EQ(AsInt(prizes.ReadElement(4)), -1);
  EXPECT_EQ(prizes.ReadIndex, 0);
  std::bitset<256> members;
  GetFieldMembers(&prizes, members);
  EXPECT_EQ(members.count(), 1u);
  EXPECT_TRUE(members.test(3));
  EXPECT_EQ(prizes.ReadText(), "") << "arrays have no text";

  ClearField(&prizes);
  EXPECT_EQ(prizes.Count(), 0);
  EXPECT_EQ(AsInt(prizes.Read()), 0);
  GetFieldMembers(&prizes, members);
  EXPECT_TRUE(members.none());
}

TEST(DataFields, TypesWithoutStorage) {
  TGPField text(ftString);
  text.Write(5);
  // The change is flagged even though this type keeps no value.
  EXPECT_TRUE(text.Changed);
  EXPECT_EQ(AsInt(text.Read()), 0);
  EXPECT_EQ(text.ReadText(), "");
  EXPECT_EQ(text.Count(), 0);
  EXPECT_EQ(AsInt(text.ReadElement(0)), -1);
}

TEST(DataFields, NullSafeAccess) {
  EXPECT_FALSE(SetFieldValue(nullptr, 1));
  EXPECT_EQ(AsInt(GetFieldValue(nullptr)), -1);
  EXPECT_EQ(GetFieldCount(nullptr), -1);
  ClearField(nullptr);
  std::bitset<256> members;
  members.set(9);
  GetFieldMembers(nullptr, members);
  // A null field leaves the caller's set as it was, while an empty array clears it.
  EXPECT_TRUE(members.test(9));
}

TEST(DataFields, ClearingTheDataSetUnlinksCreatorsAndSlots) {
  TGPData data;
  TGPField* gaugeLink = nullptr;
  TGPField* programSlot = nullptr;
  TGPField* goneGaugeLink = nullptr;
  // No structure lives at this address. It serves as a creator that is not null, and neither
  // AddField nor Clear may read through it.
  TGPStructure* gauge = reinterpret_cast<TGPStructure*>(0x10);
  data.AddField(gauge, ftInteger, gaugeLink);
  data.AddField(nullptr, ftArray, programSlot);
  TGPField* dropped = data.AddField(gauge, ftFloat, goneGaugeLink);
  EXPECT_EQ(data.Count(), 3);
  EXPECT_EQ(data.Items(0), gaugeLink);
  EXPECT_EQ(data.Items(1), programSlot);
  EXPECT_THROW(data.Items(3), EListError);
  // A gauge freed before the data set drops its link first; its memory is not written again.
  dropped->Creator = nullptr;
  // After Clear this link still holds the address of a freed field, so it may be compared but not
  // followed.
  const TGPField* const linkBefore = goneGaugeLink;

  data.Clear();
  EXPECT_EQ(data.Count(), 0);
  EXPECT_EQ(gaugeLink, nullptr) << "the creating gauge no longer points at a freed field";
  EXPECT_EQ(goneGaugeLink, linkBefore);
  EXPECT_NE(programSlot, nullptr) << "program slots are the kernel's to reset";
}

}  // namespace
