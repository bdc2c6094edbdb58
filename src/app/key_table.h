#pragma once
#include <array>
#include <cstdint>

#include "engine/events.h"

// Three key codes (Windows virtual-key codes, 0 = none) for each of the 36 input states.
using TKeyTable = std::array<std::array<uint16_t, 3>, 36>;

// The keys of the settings' defaults: arrows, Space and Shift to play, P pause, the F keys for
// the rest, Escape and Enter for the menus.
TKeyTable DefaultKeyTable();

// A key command acts when its keys are released, in play and on the menus alike: while states
// are held they are kept in Pending (the latest held set wins); the first call with none held
// returns them, once. An empty result: nothing to do yet.
TDXInputStates ReleasedCommand(const TDXInputStates& held, TDXInputStates& pending);
