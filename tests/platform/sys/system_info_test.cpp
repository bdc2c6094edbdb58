/*
 * Checks how processor, clock, memory and language values are derived from Linux system text and
 * locale names, and how paths are joined and looked up. The parsers take their text as arguments,
 * so fixed tables cover odd input without depending on the machine. GatherSystemInfo and
 * SystemLanguageCode are run against the real environment, which the test changes and then
 * restores. The path test works on a real folder and on the running program's own location.
 */
#include "platform/sys/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/sys/build_info.h"
#include "platform/sys/paths.h"

namespace platform {
namespace {

// The last line begins like "cpu family" but has a different key, so a parser that compares only
// the start of a line could take 9 for the family.
constexpr const char* kCpuInfo =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "cpu family\t: 6\n"
    "cpu MHz\t\t: 2893.204\n"
    "cpu family extra: 9\n";

TEST(SystemInfo, ParsesCpuInfo) {
  // Families 3 and 4 give 386 and 486. Family 6 gives 586, and so does text without a family line.
  EXPECT_EQ(sysinfo::ProcessorTypeFromCpuInfo(kCpuInfo), 586);
  EXPECT_EQ(sysinfo::ProcessorTypeFromCpuInfo("cpu family\t: 4\n"), 486);
  EXPECT_EQ(sysinfo::ProcessorTypeFromCpuInfo("cpu family : 3\n"), 386);
  EXPECT_EQ(sysinfo::ProcessorTypeFromCpuInfo("processor : 0\nBogoMIPS : 50.00\n"), 586);
  EXPECT_DOUBLE_EQ(sysinfo::ClockFromCpuInfo(kCpuInfo), 2893.204);
  EXPECT_DOUBLE_EQ(sysinfo::ClockFromCpuInfo("cpu MHz"), 0.0);  // no colon, no value
}

TEST(SystemInfo, ClockFromWhatTheKernelReports) {
  struct Case {
    const char* cpuinfo;
    const char* cpufreq;
    double mhz;
  };
  // The cpufreq text is in kHz, so 1800000 becomes 1800 MHz. It counts only when cpuinfo has no
  // clock, and text that is no number gives 0.
  const Case cases[] = {
      {kCpuInfo, "1800000\n", 2893.204},                           // the cpuinfo line comes first
      {"processor : 0\nBogoMIPS : 50.00\n", "1800000\n", 1800.0},  // an ARM board with cpufreq
      {"processor : 0\nBogoMIPS : 50.00\n", "", 0.0},              // neither: unknown, not slow
      {"", "garbage", 0.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(sysinfo::ClockFromSystemFiles(c.cpuinfo, c.cpufreq), c.mhz)
        << c.cpuinfo << " / " << c.cpufreq;
}

TEST(SystemInfo, ParsesMemInfoAndSaturatesAtFourGigabytes) {
  struct Case {
    const char* text;
    uint32_t bytes;
  };
  // Sizes are in units of 1024 bytes. 16303244 kB is about 16.7 billion bytes, beyond 32 bits, so
  // the result stays at UINT32_MAX instead of wrapping. The 23-digit number would overflow even 64
  // bits and must end the same way.
  const Case cases[] = {
      {"MemTotal:       15360 kB\nMemFree: 1 kB\n", 15360u * 1024u},
      {"MemFree: 99 kB\nMemTotal: 15257 kB\n", 15257u * 1024u},
      {"MemTotal:       16303244 kB\n", UINT32_MAX},
      {"MemTotal: 99999999999999999999999 kB\n", UINT32_MAX},
      {"MemTotalX: 5 kB\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sysinfo::TotalPhysicalFromMemInfo(c.text), c.bytes) << c.text;
}

TEST(SystemInfo, LanguageFromLocale) {
  struct Case {
    const char* locale;
    const char* code;
  };
  // The codes are Windows language identifiers in hexadecimal text. The language part decides, so
  // en_GB gives the same 409 as en_US; a language outside the known ones gives an empty code.
  const Case cases[] = {{"de_DE.UTF-8", "407"},
                        {"de", "407"},
                        {"en_US.UTF-8", "409"},
                        {"en_GB@euro", "409"},
                        {"ru_RU.KOI8-R", "419"},
                        {"pt_BR.UTF-8", ""},
                        {"C", ""},
                        {"POSIX", ""},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(sysinfo::LanguageCodeFromLocale(c.locale), c.code) << c.locale;
}

// Sets locale variables for one test and puts the old values back.
class LocaleVariables {
 public:
  // Only variables that are set are saved, so a missing entry later means "was unset", which
  // differs from "was empty".
  LocaleVariables() {
    for (const char* name : kNames)
      if (const char* v = std::getenv(name)) saved_[name] = v;
  }
  ~LocaleVariables() {
    for (const char* name : kNames) {
      auto it = saved_.find(name);
      if (it == saved_.end())
        ::unsetenv(name);
      else
        ::setenv(name, it->second.c_str(), 1);
    }
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::map<std::string, std::string> saved_;
};

TEST(SystemInfo, LanguagePartFollowsTheLocaleVariables) {
  // Must be constructed before the first setenv, or it would save the test's own values.
  LocaleVariables keep;
  ::setenv("LC_ALL", "", 1);  // empty counts as unset
  ::setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
  ::setenv("LANG", "de_DE.UTF-8", 1);
  TSystemInfoRecord r;
  GatherSystemInfo(siLanguage | siMemory, r);
  // LC_MESSAGES wins over LANG: Russian 419, not German 407.
  EXPECT_EQ(r.LanguageCode, "419");
  EXPECT_GT(r.TotalPhysical >> 20, 15u);
  EXPECT_EQ(r.ProcessorCount, 0);  // the processor part was not asked for
  ::setenv("LC_ALL", "C", 1);
  // "C" in LC_ALL is a real setting and hides the Russian LC_MESSAGES still in place.
  EXPECT_EQ(SystemLanguageCode(), "");
}

TEST(Paths, JoinAndCaseBlindLookup) {
  EXPECT_STREQ(build::MainArchive, "tezbrolin.bif");
  EXPECT_EQ(JoinPath("a", "b"), "a/b");
  EXPECT_EQ(JoinPath("a/", "b"), "a/b");
  EXPECT_EQ(JoinPath("a", "/b"), "a/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  const std::string folder = std::string(TZB_TEST_TMP) + "/paths_lookup";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/picture.bmp") << "x";
  // A hit returns the spelling on disk; a miss returns the requested name joined to the folder,
  // even when the folder does not exist.
  EXPECT_EQ(FindFileIgnoringCase(folder, "PICTURE.BMP"), folder + "/picture.bmp");
  EXPECT_EQ(FindFileIgnoringCase(folder, "absent.bmp"), folder + "/absent.bmp");
  EXPECT_EQ(FindFileIgnoringCase(folder + "/none", "X"), folder + "/none/X");
  const std::string program = ProgramFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), '/');
  // This ties the test to its executable's name: the program must be called test_platform.
  EXPECT_TRUE(std::filesystem::exists(program + "test_platform"));
}

}  // namespace
}  // namespace platform
