/*
 * Resolves texts and key names through the archive's entries, and finds a shown name's code by
 * running the same lookup over codes 1 to 255.
 */
#include "app/local_texts.h"

#include "data/resource_archive.h"
#include "data/utilities.h"

std::string LocalText(TGPResource* archive, std::string_view key, std::string_view language,
                      std::string_view fallback) {
  const std::string entry = std::string(key) + "_" + std::string(language);
  if (archive == nullptr || !archive->Locate("Strings", entry)) return std::string(fallback);
  std::string text = archive->ReadString("Strings", entry);
  return text.empty() ? std::string(fallback) : text;
}

std::string ShownKeyName(TGPResource* archive, std::string_view language, int32_t code) {
  const std::string name = KeyName(code);
  // An empty name also returns here, so it never becomes an archive lookup.
  if (name.size() <= 1 || (name[0] == 'F' && name.size() <= 3)) return name;
  return LocalText(archive, "Key_" + name, language, name);
}

int16_t ShownKeyCode(TGPResource* archive, std::string_view language, std::string_view name) {
  for (int32_t code = 1; code < 256; ++code) {
    const std::string english = KeyName(code);
    // Where several codes share a name, only the one KeyCode gives back can match.
    if (english.size() > 1 && KeyCode(english) == code && ShownKeyName(archive, language, code) == name)
      return static_cast<int16_t>(code);
  }
  return KeyCode(name);
}
