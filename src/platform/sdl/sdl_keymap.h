#pragma once
#include <cstdint>

namespace platform {

// Windows virtual-key code of an SDL scancode (0 for keys the game has no code for). The shift,
// control and alt keys give the side-neutral codes 16, 17 and 18 that the key tables store.
uint16_t VkFromScancode(int scancode);

// The side-specific code of a modifier key (160..165, as left/right shift, control, alt), or 0.
uint16_t SideVkFromScancode(int scancode);

}  // namespace platform
