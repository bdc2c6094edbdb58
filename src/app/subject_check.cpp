/*
 * Runs the class check on a subject archive and, if that finds nothing, the text check; the first
 * damage found is traced, put in a system message and turned into a refusal. Every other outcome,
 * an exception included, returns false.
 */
#include "app/subject_check.h"

#include <filesystem>

#include "anim/class_tables.h"
#include "data/resource_archive.h"
#include "platform/sys/paths.h"
#include "platform/sys/text.h"
#include "platform/sys/trace.h"

namespace {
// Mode 2 of a system message: shown, and the program goes on.
constexpr int32_t kContinue = 2;
}  // namespace

bool RefuseDamagedSubject(const std::string& subjectPath, const TSessionHost& host) {
  const std::filesystem::path path(subjectPath);
  // The comparison is in upper case, so "a.ig" is checked too; other extensions pass unopened.
  if (platform::UpperAscii(path.extension().string()) != ".IG") return false;
  const std::string fileName = path.filename().string();
  std::string damage;
  try {
    TGPResource archive(platform::FindFileIgnoringCase(path.parent_path().string(), fileName),
                        fmOpenReadShared);
    if (archive.Status != TGPResource::kStatusOpen) return false;
    damage = FindDamagedClass(archive);
    if (damage.empty()) damage = FindDamagedString(archive);
  } catch (const std::exception&) {
    return false;
  }
  if (damage.empty()) return false;
  platform::Trace("subject " + fileName + " refused: " + damage);
  if (host.ShowSystemMessage) host.ShowSystemMessage(kContinue, 0, fileName + " (" + damage + ")");
  return true;
}
