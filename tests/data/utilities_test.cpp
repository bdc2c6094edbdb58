/*
 * Exercises the helpers of the data headers: angle steps, rounding and fixed-point numbers, random
 * draws, rectangles, key names, command line options, file listing and deletion, name parsing,
 * version strings and the string cipher. Most tests compare calls with literal results. The random
 * seed, the command line arguments and the current folder outlast a single call, so the tests that
 * depend on them set them first. The FileTree fixture gives its tests a folder each and restores
 * the current folder afterwards.
 */
#include "data/utilities.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "data/numbers.h"
#include "data/random.h"

namespace fs = std::filesystem;

namespace {

TEST(Angles, DirectionOfCardinalsAndQuadrants) {
  struct Case {
    double dy, dx;
    int32_t step;
  };
  // A turn has 256 steps of 1.40625 degrees and y grows downwards, so dy 10, dx 0 is step 64.
  // Exactly rightwards gives 256, not 0; step 0 is left for the zero vector and for slopes that
  // round to it. For {1, 10}, 5.71 / 1.40625 = 4.06, hence step 4.
  const Case cases[] = {
      {0, 10, 256},  {10, 0, 64},     {0, -10, 128},  {-10, 0, 192}, {0, 0, 0}, {10, 10, 32},
      {10, -10, 96}, {-10, -10, 160}, {-10, 10, 224}, {1, 1000, 0},  // 0.06 degrees rounds to step 0
      {1, 2, 19},                                                    // 26.57 degrees = 18.9 steps
      {1, 10, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectionOf(c.dy, c.dx), c.step) << c.dy << "," << c.dx;
}

TEST(Angles, TablesWrapAndMatchTheComputedForms) {
  EXPECT_DOUBLE_EQ(Cos256(0), 1);
  EXPECT_NEAR(Sin256(64), 1, 1e-12);  // 64 points down: +y
  // The table index wraps in both directions: 266 reads entry 10 and -1 reads entry 255.
  EXPECT_DOUBLE_EQ(Cos256(256 + 10), Cos256(10));
  EXPECT_DOUBLE_EQ(Sin256(-1), Sin256(255));
  EXPECT_NEAR(AngleCos(32.5), std::cos(32.5 * 2 * M_PI / 256), 1e-12);
  // The sine of pi as a double is about 1.2e-16 rather than 0, so this needs an absolute
  // tolerance.
  EXPECT_NEAR(AngleSin(128), 0, 1e-12);
}

TEST(Angles, OffsetByAngle) {
  // step 0: cos 1, sin 0 -> x0 - rx, y0 - ry.
  EXPECT_EQ(OffsetByAngle(100, 100, 10, 20, 1, 2, 0), (TPoint{91, 82}));
  // step 64: cos 0, sin 1 -> x0 + rx, y0 - ry.
  EXPECT_EQ(OffsetByAngle(100, 100, 10, 20, 0, 0, 64), (TPoint{110, 80}));
  // The fractional offsets are added before the result is rounded to nearest: 110.4 gives 110 and
  // 80.6 gives 81.
  EXPECT_EQ(OffsetByAngleF(100, 100, 10, 20, 0.4, 0.6, 64), (TPoint{110, 81}));
  // Subtracting the radius of -10 adds 10 to INT32_MAX; the sum must throw, not wrap round.
  EXPECT_THROW(OffsetByAngle(INT32_MAX, 0, -10, 0, 0, 0, 0), std::out_of_range);
  // Here the final offset alone causes the overflow: INT32_MAX - 5 + 10.
  EXPECT_THROW(OffsetByAngle(INT32_MAX - 5, 0, 0, 0, 10, 0, 0), std::out_of_range);
}

TEST(Numbers, RoundHalvesToEvenAndTruncatingDivision) {
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(-2.6), -3);
  // Div truncates towards zero and Mod takes the sign of the dividend, so that -3 * 2 + -1 gives
  // -7 again.
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Mod(-7, 2), -1);
  EXPECT_THROW(Round32(3e9), std::out_of_range);
  // The fixed-point value is -2.5 and becomes -3, whereas truncation as in Div would give -2.
  EXPECT_EQ(FixedToInt(IntToFixed(-3) + kFixedOne / 2), -3);
  EXPECT_EQ(FixedMul(IntToFixed(3), DoubleToFixed(1.5)), DoubleToFixed(4.5));
  EXPECT_EQ(FixedDiv(IntToFixed(9), IntToFixed(2)), DoubleToFixed(4.5));
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
  SetRandomSeed(1234);
  std::vector<int32_t> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random(7));
  SetRandomSeed(1234);
  // Reseeding with the same number must replay the same draws in the same order.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random(7), first[i]);
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int32_t v) { return v >= 0 && v < 7; }));
  // The 100 draws must hit all of 0 to 6, which rules out a generator that misses an end of the
  // range.
  EXPECT_EQ(std::set<int32_t>(first.begin(), first.end()).size(), 7u);
  EXPECT_EQ(Random(0), 0);
  for (int i = 0; i < 100; ++i) {
    double f = RandomFloat();
    EXPECT_TRUE(f >= 0 && f < 1);
  }
}

TEST(Random, RandomSignedTenByFour) {
  // Ten values k = 0 to 9 are divided by 4; those up to 1 stay positive and the rest turn
  // negative, so k = 4 gives 1 and k = 5 gives -1.25. Quarters are exact in binary, which lets the
  // sets be compared without a tolerance.
  const std::set<double> allowed{0, 0.25, 0.5, 0.75, 1, -1.25, -1.5, -1.75, -2, -2.25};
  std::set<double> seen;
  SetRandomSeed(99);
  for (int i = 0; i < 1000; ++i) seen.insert(RandomSigned(10, 4));
  EXPECT_EQ(seen, allowed);
}

TEST(Rectangles, RectInsideIncludesEdges) {
  TRect outer{0, 0, 10, 10};
  EXPECT_TRUE(RectInside(outer, outer));
  EXPECT_TRUE(RectInside({2, 2, 5, 5}, outer));
  EXPECT_FALSE(RectInside({-1, 2, 5, 5}, outer));
  EXPECT_FALSE(RectInside({2, 2, 5, 11}, outer));
}

TEST(Keys, NamesAndCodes) {
  struct Case {
    int32_t code;
    const char* name;
  };
  const Case names[] = {{16, "Shift"}, {27, "Esc"},  {32, "Space"}, {40, "Down"}, {46, "Delete"},
                        {48, "0"},     {90, "Z"},    {106, "*"},    {111, "/"},   {112, "F1"},
                        {113, "F2"},   {126, "F15"}, {127, ""},     {200, ""},    {47, ""}};
  for (const auto& c : names) EXPECT_EQ(KeyName(c.code), c.name) << c.code;

  // KeyCode is not the inverse of KeyName: "Esc", "F2" and "Delete" have names but give -1 here,
  // and "*" gives 42 although KeyName has it at 106. The lookup is case-sensitive.
  const Case codes[] = {{-1, ""},      {-1, "F2"},    {-1, "Esc"},   {-1, "Delete"},
                        {16, "Shift"}, {19, "Pause"}, {32, "Space"}, {39, "Right"},
                        {65, "A"},     {42, "*"},     {-1, "shift"}};
  for (const auto& c : codes) EXPECT_EQ(KeyCode(c.name), c.code) << c.name;
}

TEST(CommandLine, FindOption) {
  // FindOption ignores case and matches inside an argument, so "3DSound" finds "x3dsoundx". Its
  // value is the following argument in upper case, while FindOptionExact returns that argument
  // unchanged.
  SetCommandLineArguments({"-lang", "de", "x3dsoundx", "off", "Start", "Level7"});
  TOptionMatch lang = FindOption("Lang");
  EXPECT_TRUE(lang.Found);
  EXPECT_EQ(lang.Argument, "-lang");
  EXPECT_EQ(lang.Value, "DE");
  EXPECT_EQ(FindOption("3DSound").Value, "OFF");
  EXPECT_FALSE(FindOption("Missing").Found);
  EXPECT_EQ(FindOption("Level").Value, "");  // the last argument has no value
  EXPECT_EQ(FindOptionExact("Start"), "Level7");
  EXPECT_EQ(FindOptionExact("start"), "");  // case-sensitive
  const char* argv[] = {"tezbrolin", "Lang", "419"};
  SetCommandLineArguments(3, argv);
  EXPECT_EQ(FindOption("lang").Value, "419");
  // The arguments are kept between calls, so they are emptied here for whatever test runs next.
  SetCommandLineArguments({});
}

// Gives each test an empty folder tree named after the test, with two nested subfolders.
class FileTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(TZB_TEST_TMP) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root_);
    fs::create_directories(root_ / "sub" / "deeper");
    // ListFiles leaves the current folder changed, so the old one is saved here and restored in
    // TearDown before the tree is deleted.
    previous_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  // The parent folder must exist already, because opening the stream does not create it.
  void Make(const fs::path& relative, size_t size = 1) {
    std::ofstream(root_ / relative) << std::string(size, 'x');
  }
  std::set<std::string> Remaining() {
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(root_))
      if (!e.is_directory()) names.insert(fs::relative(e.path(), root_).string());
    return names;
  }
  fs::path root_, previous_;
};

TEST_F(FileTree, DeleteFilesByExtensionInAllSubfolders) {
  Make("a.tmp");
  Make("b.TMP");
  Make("c.txt");
  Make("sub/d.Tmp");
  Make("sub/deeper/e.tmp");
  Make("sub/deeper/f.dat");
  // A link to a folder outside the tree must not be followed.
  fs::path outside = root_.string() + "_outside";
  // This folder lies beside root_, where TearDown does not reach, so the test removes it itself.
  fs::create_directories(outside);
  std::ofstream(outside / "keep.tmp") << "x";
  fs::create_directory_symlink(outside, root_ / "sub" / "link");
  DeleteFiles(root_.string(), ".TMP");
  EXPECT_TRUE(fs::exists(outside / "keep.tmp"));
  // Removing a symlink deletes the link and leaves its target alone.
  fs::remove(root_ / "sub" / "link");
  fs::remove_all(outside);
  EXPECT_EQ(Remaining(), (std::set<std::string>{"c.txt", "sub/deeper/f.dat"}));
  DeleteFiles(root_.string(), "*.*");
  EXPECT_TRUE(Remaining().empty());
  EXPECT_TRUE(fs::exists(root_ / "sub" / "deeper"));  // folders stay
  DeleteFiles((root_ / "missing").string(), "*.*");   // no error
}

TEST_F(FileTree, ListFilesPutsLargeFilesFirst) {
  Make("one.ig", 10);
  Make("two.IG", 100);
  Make("three.ig", 10);
  Make("other.bif", 1000);
  fs::create_directories(root_ / "dir.ig");
  std::vector<std::string> all = ListFiles(root_.string(), "*.ig", 0);
  // The order is not checked for a limit of 0, hence the sets. The mask ignores case, and the
  // folder dir.ig is left out.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()),
            (std::set<std::string>{"one.ig", "two.IG", "three.ig"}));
  EXPECT_EQ(fs::current_path(), root_);
  // The limit of 50 filters nothing out: the file of 100 bytes moves to the front and the two of
  // 10 bytes still follow.
  std::vector<std::string> large = ListFiles(root_.string(), "*.ig", 50);
  ASSERT_EQ(large.size(), 3u);
  EXPECT_EQ(large.front(), "two.IG");
  EXPECT_THROW(ListFiles((root_ / "missing").string(), "*", 0), std::runtime_error);
}

TEST(Names, BareNameAndParamValue) {
  // The name ends at the first dot after the last slash or backslash, so "Level.Back.bmp" gives
  // "Level".
  EXPECT_EQ(BareName("Resource/Level.Back.bmp"), "Level");
  EXPECT_EQ(BareName("C:\\Game\\Sub.ig"), "Sub");
  EXPECT_EQ(BareName("plain"), "plain");
  // A value runs up to a comma, closing bracket or semicolon, or else to the end of the text.
  EXPECT_EQ(ParamValue("Size=", "Font(Size=12,Name=Arial)"), "12");
  EXPECT_EQ(ParamValue("Name=", "Font(Size=12,Name=Arial)"), "Arial");
  EXPECT_EQ(ParamValue("X=", "a;X=5;b"), "5");
  EXPECT_EQ(ParamValue("X=", "X=tail"), "tail");
  EXPECT_EQ(ParamValue("Y=", "X=1"), "");
}

TEST(FileInfo, OnlyTheProgramHasVersionStrings) {
  TVSFillFileInfo info;
  // On Linux this path is the running test program itself.
  ASSERT_TRUE(FillFileInfo("/proc/self/exe", info));
  EXPECT_EQ(info.CompanyName, "Dovetrel");
  EXPECT_EQ(info.ProductName, "Tezbrolin");
  EXPECT_FALSE(info.ProductVersion.empty());
  EXPECT_FALSE(FillFileInfo("/bin/sh", info));
  EXPECT_FALSE(FillFileInfo("/does/not/exist", info));
}

TEST(Cipher, RoundTripsAndHidesThePlainText) {
  // The explicit length of 2 keeps the zero byte, at which a plain C string would end.
  for (const std::string& plain :
       std::vector<std::string>{"tezbrolin.bif", "", "Save.sav", std::string("\0\xff", 2)}) {
    std::string cipher = EncipherString(plain);
    EXPECT_EQ(cipher.find("bif"), std::string::npos);
    EXPECT_EQ(DecipherString(cipher), plain);
  }
  // Each plain byte takes two cipher characters, so the two pairs stand for the same letter at
  // different positions.
  EXPECT_NE(EncipherString("aa").substr(0, 2), EncipherString("aa").substr(2, 2));  // no fixed byte map
  EXPECT_THROW(DecipherString("ABC"), std::invalid_argument);
  EXPECT_THROW(DecipherString("zz"), std::invalid_argument);
}

}  // namespace
