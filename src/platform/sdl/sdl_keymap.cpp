/*
 * Translates SDL scancodes to Windows virtual-key codes through a table that is filled at compile
 * time from runs of consecutive keys and a list of single ones. Lookups then cost one bounds check
 * and one array read. Left and right modifiers share a code in that table, so a separate switch
 * tells the sides apart.
 */
#include "platform/sdl/sdl_keymap.h"

#include <SDL_scancode.h>

#include <array>

namespace platform {
namespace {

// Several scancodes may share one code, as both Enter keys do with 13, so the table cannot be
// turned round into a unique scancode.
struct Pair {
  SDL_Scancode Scancode;
  uint16_t Vk;
};

// Keys whose codes do not follow from a range. The keypad digits always give the numeric-pad
// codes; the game never reads the keypad as cursor keys.
constexpr Pair kKeys[] = {
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DECIMAL, 110},
    {SDL_SCANCODE_SEPARATOR, 108},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_SELECT, 41},
    {SDL_SCANCODE_EXECUTE, 43},
    {SDL_SCANCODE_CLEAR, 12},
    {SDL_SCANCODE_SLEEP, 95},
    {SDL_SCANCODE_MUTE, 173},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 175},
    {SDL_SCANCODE_AUDIONEXT, 176},
    {SDL_SCANCODE_AUDIOPREV, 177},
    {SDL_SCANCODE_AUDIOSTOP, 178},
    {SDL_SCANCODE_AUDIOPLAY, 179},
    {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LSHIFT, 16},
    {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LALT, 18},
    {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
};

// Both ends are included. The codes must rise in step with the scancodes: F5 is four after F1, so
// it gets 112 + 4 = 116.
struct Range {
  SDL_Scancode First;
  SDL_Scancode Last;
  uint16_t FirstVk;
};

constexpr Range kRanges[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 65},        // letters
    {SDL_SCANCODE_1, SDL_SCANCODE_9, 49},        // digits 1..9 (0 comes after 9 here)
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, 112},    // F1..F12
    {SDL_SCANCODE_F13, SDL_SCANCODE_F24, 124},   // F13..F24
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 97},  // keypad 1..9
};

// Entries that neither list names stay 0, which callers read as no key.
constexpr std::array<uint16_t, SDL_NUM_SCANCODES> BuildTable() {
  std::array<uint16_t, SDL_NUM_SCANCODES> table{};
  for (const Range& r : kRanges)
    for (int s = r.First; s <= r.Last; ++s) table[s] = static_cast<uint16_t>(r.FirstVk + (s - r.First));
  // Written after the ranges, so a single entry would win over a range that covers the same
  // scancode.
  for (const Pair& p : kKeys) table[p.Scancode] = p.Vk;
  return table;
}

// Being constexpr, a scancode outside the array in either list stops the build instead of writing
// out of bounds.
constexpr auto kTable = BuildTable();

}  // namespace

// Negative or too large scancodes give 0, the same answer as an unmapped key.
uint16_t VkFromScancode(int scancode) {
  return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? kTable[scancode] : 0;
}

// For left shift this gives 160 where VkFromScancode gives 16. Any value is accepted, since no
// array is indexed.
uint16_t SideVkFromScancode(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
      return 160;
    case SDL_SCANCODE_RSHIFT:
      return 161;
    case SDL_SCANCODE_LCTRL:
      return 162;
    case SDL_SCANCODE_RCTRL:
      return 163;
    case SDL_SCANCODE_LALT:
      return 164;
    case SDL_SCANCODE_RALT:
      return 165;
    default:
      return 0;
  }
}

}  // namespace platform
