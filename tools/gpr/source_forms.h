#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The readable source forms of the binary formats. Each pair turns an entry's bytes into text
// and text back into bytes; the packer checks that the text gives the same bytes before it
// trusts a form. `base` is where the entry lies in its archive: level tables hold absolute offsets.

std::string LevelToText(const std::vector<uint8_t>& bytes, int64_t base);
std::vector<uint8_t> LevelFromText(std::string_view text, int64_t base);

std::string LayoutToText(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> LayoutFromText(std::string_view text);

std::string ScriptToText(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ScriptFromText(std::string_view text);

std::string PixsetToText(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> PixsetFromText(std::string_view text);
