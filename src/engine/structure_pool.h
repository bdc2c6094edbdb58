#pragma once
#include <cstdint>

class TGPStructure;

// A process-wide pool of structures that are taken out of play instead of being freed: phantoms
// (kind 1), moving objects (kind 2) and weapons (kind 3). Each family installs its pool; the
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

// The pool of a kind, or nullptr when its family installed none (or for any other kind).
TStructurePool* StructurePool(uint8_t kind);
// Installs (or, with nullptr, removes) the pool of a kind; the caller keeps ownership.
void InstallStructurePool(uint8_t kind, TStructurePool* pool);
