#include "platform/sys/system_info.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform::sysinfo {
namespace {

// The value after "key<spaces>:" on the first line that starts with `key`.
std::string_view FieldOf(std::string_view text, std::string_view key) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, key.size()) != key) continue;
    std::string_view rest = line.substr(key.size());
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos ||
        rest.substr(0, colon).find_first_not_of(" \t") != std::string_view::npos)
      continue;
    rest.remove_prefix(colon + 1);
    const size_t first = rest.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : rest.substr(first);
  }
  return {};
}

uint64_t LeadingNumber(std::string_view s) {
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    if (v > (UINT64_MAX - 9) / 10) return UINT64_MAX;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

}  // namespace

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double ClockFromCpuInfo(std::string_view cpuinfo) {
  const std::string value(FieldOf(cpuinfo, "cpu MHz"));
  return std::strtod(value.c_str(), nullptr);
}

double ClockFromSystemFiles(std::string_view cpuinfo, std::string_view cpufreqMaxKHz) {
  if (const double mhz = ClockFromCpuInfo(cpuinfo); mhz > 0) return mhz;
  const uint64_t khz = LeadingNumber(cpufreqMaxKHz);
  return khz > 0 && khz < UINT64_MAX ? static_cast<double>(khz) / 1000.0 : 0.0;
}

uint16_t ProcessorTypeFromCpuInfo(std::string_view cpuinfo) {
  const uint64_t family = LeadingNumber(FieldOf(cpuinfo, "cpu family"));
  if (family >= 5) return 586;  // every Pentium-class and later processor reports 586
  if (family == 4) return 486;
  if (family == 3) return 386;
  return 586;  // no family line: not an old x86, so nothing to warn about
}

uint32_t TotalPhysicalFromMemInfo(std::string_view meminfo) {
  const std::string_view field = FieldOf(meminfo, "MemTotal");
  const uint64_t kb = LeadingNumber(field);
  if (kb > UINT32_MAX / 1024) return UINT32_MAX;  // more than 4 GB: saturate, never wrap to small
  return static_cast<uint32_t>(kb * 1024);
}

std::string LanguageCodeFromLocale(std::string_view locale) {
  const std::string_view lang = locale.substr(0, locale.find_first_of("_.@"));
  if (lang == "de") return "407";
  if (lang == "en") return "409";
  if (lang == "ru") return "419";
  return "";
}

}  // namespace platform::sysinfo

double MeasureProcessorClock() {
  // The kernel calibrates the clock at boot and reports it: reading that costs nothing, where
  // sampling the counter would hold up the start for as long as the sample runs.
  if (const double reported = platform::sysinfo::ClockFromSystemFiles(
          platform::sysinfo::ReadWholeFile("/proc/cpuinfo"),
          platform::sysinfo::ReadWholeFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
      reported > 0)
    return reported;
#if defined(__x86_64__) || defined(__i386__)
  // Nothing reported: a short sample of the time-stamp counter against the steady clock, divided
  // by the time that really passed, so the result does not depend on the sleep being exact.
  // Real-time priority is not granted to ordinary users, so it runs at normal priority.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const uint64_t first = __rdtsc();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const uint64_t second = __rdtsc();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  // The whole 64-bit difference: a counter above 8.6 GHz would wrap a 32-bit one.
  if (micros > 0 && second > first) return static_cast<double>(second - first) / static_cast<double>(micros);
#endif
  return 0.0;
}

std::string SystemLanguageCode() {
  // The locale's own order of precedence for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return platform::sysinfo::LanguageCodeFromLocale(value);
  }
  return "";
}

void GatherSystemInfo(uint32_t parts, TSystemInfoRecord& record) {
  using namespace platform::sysinfo;
  if (parts & siProcessor) {
    record.ProcessorCount = static_cast<uint16_t>(::sysconf(_SC_NPROCESSORS_ONLN));
#if defined(__x86_64__)
    record.ProcessorType = 8664;
#else
    record.ProcessorType = ProcessorTypeFromCpuInfo(ReadWholeFile("/proc/cpuinfo"));
#endif
    record.ProcessorMHz = MeasureProcessorClock();
  }
  if (parts & siMemory) record.TotalPhysical = TotalPhysicalFromMemInfo(ReadWholeFile("/proc/meminfo"));
  if (parts & siLanguage) record.LanguageCode = SystemLanguageCode();
}
