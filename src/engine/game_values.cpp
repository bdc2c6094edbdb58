/*
 * Hands every caller the same mutable values, built with defaults on first call.
 */
#include "engine/game_values.h"

TGameValues& GameValues() {
  static TGameValues values;
  return values;
}
