// Texts in the player's language. The archives keep one "Strings" entry per text and language
// ("Subject_Meadow_407"); a text an archive lacks falls back to the one the caller names, so a
// subject or an older archive without translations still reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TGPResource;

// The entry "<key>_<language>" of the archive's "Strings" section, or `fallback`.
std::string LocalText(TGPResource* archive, std::string_view key, std::string_view language,
                      std::string_view fallback);

// Key names as the options and help screens show them: the named keys ("Space", "Left" ...)
// from the entries "Key_<name>", letters, digits and function keys as they stand.
std::string ShownKeyName(TGPResource* archive, std::string_view language, int32_t code);
// The key code of a shown name (named keys in the player's language or in English, as KeyCode
// reads them); -1 for none.
int16_t ShownKeyCode(TGPResource* archive, std::string_view language, std::string_view name);
