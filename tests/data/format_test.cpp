#include "data/format.h"

#include <gtest/gtest.h>

namespace {

TEST(Format, FillsPlaceholdersAsDataTextsUseThem) {
  struct Case {
    const char* pattern;
    std::vector<TFormatArg> args;
    const char* expected;
  };
  const Case cases[] = {
      {"Message_%D_%S", {int64_t{14}, std::string("409")}, "Message_14_409"},
      {"Score: %d", {int64_t{-1250}}, "Score: -1250"},
      {"%s\\%s", {std::string("Help"), std::string("x")}, "Help\\x"},
      {"%5d|%-5d|%.3d", {int64_t{42}, int64_t{42}, int64_t{7}}, "   42|42   |007"},
      {"%.3s", {std::string("abcdef")}, "abc"},
      {"%x", {int64_t{255}}, "FF"},
      {"%1:s %0:s %s", {std::string("a"), std::string("b")}, "b a b"},
      {"100%%", {}, "100%"},
      {"no placeholders", {int64_t{1}, std::string("unused")}, "no placeholders"},
      {"Привет, %s!", {std::string("Мир")}, "Привет, Мир!"},
      {"File %S missing", {std::string("a%Sb")}, "File a%Sb missing"},  // a text goes in as it is
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(Format, RaisesWhenTheArgumentsDoNotFit) {
  // Callers keep the unformatted text on these: a placeholder without an argument, an argument
  // of the other kind, an unknown letter, a pattern cut off after "%".
  EXPECT_THROW(Format("Level: %s", {}), EFormatError);
  EXPECT_THROW(Format("%d", {std::string("x")}), EFormatError);
  EXPECT_THROW(Format("%s", {int64_t{1}}), EFormatError);
  EXPECT_THROW(Format("%q", {int64_t{1}}), EFormatError);
  EXPECT_THROW(Format("50%", {}), EFormatError);
}

}  // namespace
