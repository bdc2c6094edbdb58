#pragma once
#include <cstdint>

class TGPStructure;

// A pool of structures that are taken out of play instead of being freed: phantoms
// (kind 1), moving objects (kind 2) and weapons (kind 3). The world holds one of each; the
// kernel reaches them only through this interface.
class TStructurePool {
 public:
  virtual ~TStructurePool() = default;

  // A structure of the class for Owner, reused or newly made; nullptr when none may be had (the
  // owner's nation is full and CheckLimit asks to respect that).
  virtual TGPStructure* Acquire(TGPStructure* owner, bool checkLimit, int32_t idClass) = 0;
  // Takes the structure out of every list it is in and keeps it for reuse.
  virtual void Release(TGPStructure* structure) = 0;
  // Frees every structure kept.
  virtual void Clear() = 0;
};

enum TPoolKind : uint8_t { pkPhantom = 1, pkObject = 2, pkWeapon = 3 };

// The current world's pool of a kind, or nullptr for any other kind or when there is no world.
TStructurePool* StructurePool(uint8_t kind);
