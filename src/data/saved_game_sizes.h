#pragma once
#include <cstddef>
#include <cstdint>

// The sizes of the saved-games archive, shared by the game and the generator of the shipped
// archive: a save writes exactly these many bytes into entries made for them, which cannot grow.
inline constexpr int32_t kSaveSlotCount = 6;
inline constexpr size_t kGameRecordSize = 140;
inline constexpr int32_t kPreviewWidth = 160;
inline constexpr int32_t kPreviewHeight = 120;
