/*
 * Checks conversion between UTF-8 and UTF-16, ASCII-only case folding and line splitting.
 * Malformed text is never refused: bad parts become U+FFFD and the rest is kept. Case folding must
 * give the same result under any C locale, so its test switches the process locale and puts it
 * back.
 */
#include "platform/sys/text.h"

#include <gtest/gtest.h>
#include <locale.h>

namespace {

using namespace platform;

TEST(Text, Utf8ToUtf16ReplacesEveryByteOfABadSequence) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  // One U+FFFD stands for each bad byte, not for each sequence: E0 80 AF gives three. The NUL case
  // passes its length because a plain literal would end at the zero.
  const Case cases[] = {
      {"ASCII", "Ab1", u"Ab1"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"cut off at the end", "x\xE2\x82", u"x\uFFFD\uFFFD"},
      {"cut off by a new character", "\xE2\x82z", u"\uFFFD\uFFFDz"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"five-byte lead", "\xF8\x88", u"\uFFFD\uFFFD"},
      {"NUL is a character", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.what;
}

TEST(Text, Utf16ToUtf8JoinsPairsAndReplacesUnpairedSurrogates) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  };
  // The "lone low" result is split into two literals because a "b" directly after \xBD would be
  // read as another hex digit.
  const Case cases[] = {
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone high at the end", std::u16string(u"a") + char16_t(0xD83D), "a\xEF\xBF\xBD"},
      {"lone low", std::u16string(1, char16_t(0xDE00)) + u"b",
       "\xEF\xBF\xBD"
       "b"},
      {"pair in the wrong order", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high followed by a letter", std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.what;
  const std::string text = "Привет, \xF0\x9F\x98\x80!";
  EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(text)), text);
}

TEST(Text, CaseFoldingTouchesOnlyAsciiLettersWhateverTheLocale) {
  // A Latin-1 locale would fold 0xC9 to 0xE9 with the C library's tolower.
  const char* before = ::setlocale(LC_CTYPE, nullptr);
  // Copied because the next setlocale call may overwrite the string it returned.
  const std::string saved = before ? before : "C";
  ::setlocale(LC_CTYPE, "de_DE.ISO-8859-1");
  EXPECT_EQ(LowerAscii("ReadMe.BMP \xC9"), "readme.bmp \xC9");
  EXPECT_EQ(UpperAscii("subject.ig \xE9"), "SUBJECT.IG \xE9");
  EXPECT_TRUE(SameTextAscii("BMP_Unit", "bmp_unit"));
  EXPECT_FALSE(SameTextAscii("\xC9", "\xE9"));
  EXPECT_FALSE(SameTextAscii("Unit", "Units"));
  // '[' is 0x5B and '{' is 0x7B, the same distance as 'A' and 'a', so merely ignoring bit 0x20
  // would wrongly match them.
  EXPECT_FALSE(SameTextAscii("[", "{"));  // one apart by 32, but no letters
  ::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Text, LinesEndAtCrLfLfOrCr) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A line end closes a line and opens none: "a\n" is one line, "a\n\n" two. CR LF counts as a
  // single end.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\n\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

}  // namespace
