/*
 * Keeps one installed pool pointer per kind, kind 1 at index 0; kinds outside 1..3 read as nullptr
 * and are ignored when installing.
 */
#include "engine/structure_pool.h"

#include <array>

namespace {

std::array<TStructurePool*, 3>& Pools() {
  static std::array<TStructurePool*, 3> pools{};
  return pools;
}

}  // namespace

TStructurePool* StructurePool(uint8_t kind) {
  return kind >= pkPhantom && kind <= pkWeapon ? Pools()[kind - 1] : nullptr;
}

void InstallStructurePool(uint8_t kind, TStructurePool* pool) {
  if (kind >= pkPhantom && kind <= pkWeapon) Pools()[kind - 1] = pool;
}
