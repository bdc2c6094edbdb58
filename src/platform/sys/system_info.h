#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Facts about the computer that the start-up check reads.
struct TSystemInfoRecord {
  uint16_t ProcessorCount = 0;
  uint16_t ProcessorType = 0;  // 386, 486, 586 for the x86 families; 8664 for x86-64
  double ProcessorMHz = 0;     // 0 when the machine offers no way to tell
  uint32_t TotalPhysical = 0;  // bytes, saturating at 4 GB - 1 as the memory status does
  std::string LanguageCode;    // "407", "409", "419" or empty
};

// Parts of the record to fill (bit set).
enum : uint32_t {
  siProcessor = 2,
  siMemory = 4,
  siLanguage = 16,
  siAll = siProcessor | siMemory | siLanguage
};

void GatherSystemInfo(uint32_t parts, TSystemInfoRecord& record);
// Megahertz: the clock the kernel reports, else time-stamp ticks counted over a 5 ms sample where
// the processor has a counter; 0 when neither is there.
double MeasureProcessorClock();
std::string SystemLanguageCode();

// The pieces above, on text, so they can be checked without the machine they describe.
namespace platform::sysinfo {

// The processor type code from /proc/cpuinfo's "cpu family" on a 32-bit x86 build.
uint16_t ProcessorTypeFromCpuInfo(std::string_view cpuinfo);
// "cpu MHz" of /proc/cpuinfo; 0 when absent.
double ClockFromCpuInfo(std::string_view cpuinfo);
// "cpu MHz" of /proc/cpuinfo, else cpufreq's highest frequency (its text in kilohertz); 0 when
// neither gives one.
double ClockFromSystemFiles(std::string_view cpuinfo, std::string_view cpufreqMaxKHz);
// "MemTotal" of /proc/meminfo in bytes, saturated to 32 bits; 0 when absent.
uint32_t TotalPhysicalFromMemInfo(std::string_view meminfo);
// "de_DE.UTF-8" → "407", "en_GB" → "409", "ru_RU" → "419"; empty for any other language.
std::string LanguageCodeFromLocale(std::string_view locale);
// The whole file, or empty when it cannot be read.
std::string ReadWholeFile(const char* path);

}  // namespace platform::sysinfo
