/*
 * Checks the binary picture set, a signature and a version followed by five lists of names, each
 * closed by an end mark. SetBytes writes such data piece by piece, so that faulty input can be
 * made too. The last test covers PictureNames, which lays one set over another.
 */
#include "anim/formats/picture_set.h"

#include <gtest/gtest.h>

#include "data/byte_stream.h"

namespace {

// A picture set written by hand so that odd items can be placed anywhere.
struct SetBytes {
  ByteWriter out;
  explicit SetBytes(double version = 1.1) {
    // Five bytes: the four characters and the terminating zero.
    out.Bytes("GP_R", 5);
    out.F64(version);
  }
  SetBytes& Name(const std::string& s) {
    out.LongString(s);
    return *this;
  }
  SetBytes& Length(int32_t n) {
    out.I32(n);
    return *this;
  }
  SetBytes& End() { return Length(kPictureListEnd); }
  TPictureSet Read() {
    TMemoryStream stream(out.Data());
    return ReadPictureSet(stream);
  }
};

}  // namespace

TEST(PictureSet, WrittenSetReadsBack) {
  TPictureSet set;
  set.Lists[plUnit] = {"Bat", "Ball"};
  set.Lists[plInterface] = {"Gauge"};
  TMemoryStream stream(WritePictureSet(set));
  EXPECT_EQ(ReadPictureSet(stream).Lists, set.Lists);
}

TEST(PictureSet, ItemsOfLengthZeroOrLessTakeNoPlace) {
  SetBytes b;
  // The five End calls close the five lists; the names go to the first of them, plUnit.
  b.Name("A").Length(0).Length(-5).Name("B").End().End().End().End().End();
  EXPECT_EQ(b.Read().Lists[plUnit], (std::vector<std::string>{"A", "B"}));
}

TEST(PictureSet, AllListsMayBeFullButNotOneNameMore) {
  SetBytes full;
  for (size_t i = 0; i < 156; ++i) full.Name("u" + std::to_string(i));
  full.End().End().End().End().End();
  EXPECT_EQ(full.Read().Lists[plUnit].size(), 156u);

  // One name above the limit of 156 is refused rather than dropped.
  SetBytes over;
  for (size_t i = 0; i < 157; ++i) over.Name("u");
  over.End().End().End().End().End();
  EXPECT_THROW(over.Read(), EPixSetError);
}

TEST(PictureSet, SignatureAndExactVersionAreRequired) {
  // The version is compared exactly, so even this small difference is refused.
  SetBytes near(1.10000001);
  near.End().End().End().End().End();
  EXPECT_THROW(near.Read(), EPixSetError);

  auto bytes = WritePictureSet({});
  // Overwrites the terminating zero, which shows that the fifth byte counts as part of the
  // signature.
  bytes[4] = 'X';
  TMemoryStream stream(bytes);
  try {
    ReadPictureSet(stream);
    FAIL();
  } catch (const EPixSetError& e) {
    EXPECT_STREQ(e.what(), "LoadPixSetGP - Error");
  }
}

TEST(PictureSet, MissingEndMarkIsAReadError) {
  SetBytes b;
  // Only two of five lists are closed, so the data runs out; that raises the stream's error, not
  // EPixSetError.
  b.Name("A").End().End();
  EXPECT_THROW(b.Read(), EReadError);
}

TEST(PictureNames, ALaterSetReplacesOnlyAsFarAsItsListsReach) {
  TPictureNames names;
  TPictureSet first;
  first.Lists[plUnit] = {"a", "b", "c"};
  first.Lists[plCursor] = {"arrow"};
  names.Apply(first);
  TPictureSet second;
  second.Lists[plUnit] = {"x"};  // the cursor list is empty: its first length is the end mark
  names.Apply(second);
  // Positions count from 1. The new list has one name, so position 1 changes and position 2 keeps
  // "b"; 0 and 157 lie outside the list and give an empty name.
  EXPECT_EQ(names.Name(plUnit, 1), "x");
  EXPECT_EQ(names.Name(plUnit, 2), "b");
  EXPECT_EQ(names.Name(plCursor, 1), "arrow");
  EXPECT_EQ(names.Name(plUnit, 0), "");
  EXPECT_EQ(names.Name(plUnit, 157), "");
  EXPECT_EQ(names.Name(plMapElement, 11), "");
}
