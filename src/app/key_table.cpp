/*
 * Builds the default key table and turns held input states into a command.
 */
#include "app/key_table.h"

#include <cstddef>
#include <utility>

TDXInputStates ReleasedCommand(const TDXInputStates& held, TDXInputStates& pending) {
  if (held.any()) {
    // Replaces the earlier set instead of merging: with 4 and 5 held, then only 4, the release
    // yields 4 alone.
    pending = held;
    return {};
  }
  const TDXInputStates command = pending;
  pending.reset();
  return command;
}

TKeyTable DefaultKeyTable() {
  TKeyTable table{};
  const std::pair<std::size_t, uint16_t> firsts[] = {
      {0, 38},  {1, 40},   {2, 37},   {3, 39},   {4, 32},   {5, 16},  {6, 80},   {7, 119}, {8, 121},
      {9, 123}, {10, 120}, {11, 113}, {12, 114}, {13, 118}, {14, 27}, {15, 112}, {16, 13}};
  for (const auto& [state, key] : firsts) table[state][0] = key;
  return table;
}
