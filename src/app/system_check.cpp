#include "app/system_check.h"

#include "data/utilities.h"

namespace {

bool KnownLanguage(const std::string& code) { return code == "407" || code == "409" || code == "419"; }

uint8_t CharsetOf(const std::string& language) {
  if (language == "407") return 238;
  if (language == "419") return 204;
  return 1;
}

// The first character of a version as a digit; -1 when it is not one.
int FirstDigit(const std::string& version) {
  return !version.empty() && version[0] >= '0' && version[0] <= '9' ? version[0] - '0' : -1;
}

}  // namespace

TSystemCheckResult DecideSystemCheck(const TSystemFacts& facts) {
  TSystemCheckResult r;
  auto fatal = [&r](int index) {
    r.Messages.push_back({index, -1});
    return r;
  };
  // Without a window nothing else can be asked of the display.
  if (!facts.DisplayReady) return fatal(6);
  if (facts.Screen.X < 800 || facts.Screen.Y < 600) return fatal(10);
  // Every media library must be there and of the second generation or later. The old warnings
  // about sound libraries of generation 2 and 3 are left out: they described a sound system
  // without the features the game uses, and every current sound library would set them off.
  for (const std::string* version : {&facts.Versions.Display, &facts.Versions.Input, &facts.Versions.Sound}) {
    if (version->empty()) return fatal(13);
    if (FirstDigit(*version) < 2) return fatal(14);
  }
  r.Language = KnownLanguage(facts.Info.LanguageCode) ? facts.Info.LanguageCode : "409";
  const TOptionMatch lang = FindOption("Lang");
  if (lang.Found && KnownLanguage(lang.Value)) r.Language = lang.Value;
  r.InterfaceCharset = CharsetOf(r.Language);
  if ((facts.Info.TotalPhysical >> 20) < 15) return fatal(7);
  if (facts.Info.ProcessorType < 586) r.Messages.push_back({8, 0});
  // A clock of 0 was not measured (no counter, nothing reported): no warning on a guess.
  const double mhz = facts.Info.ProcessorMHz;
  if (facts.Info.ProcessorCount == 1 && mhz > 0 && !(mhz > 166.0)) r.Messages.push_back({8, 0});
  if (facts.BitsPerPixel < 16) return fatal(11);
  r.Passed = true;
  return r;
}
