#pragma once
#include <array>
#include <cstdint>

// Three key codes (Windows virtual-key codes, 0 = none) for each of the 36 input states.
using TKeyTable = std::array<std::array<uint16_t, 3>, 36>;

// The keys of the settings' defaults: arrows, Space and Shift to play, P pause, the F keys for
// the rest, Escape and Enter for the menus.
TKeyTable DefaultKeyTable();
