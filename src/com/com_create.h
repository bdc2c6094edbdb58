// Creating objects of in-process servers by class identifier, and the registration that makes it
// possible. The class root lives in the registry store under "Software\Classes".
#pragma once

#include <string>
#include <string_view>

#include "com/guid.h"
#include "com/hresult.h"

namespace com {

// Finds the server of `clsid` from its "InprocServer32" entry in the registry store, and when that
// is missing or fails, as the file `besideProgram` in the program's folder (may be empty: no
// fallback). Loads it, asks its class factory for a new object and returns the interface `iid`.
HRESULT CoCreateInstance(const GUID& clsid, const GUID& iid, void** out, std::string_view besideProgram);

struct ServerClass {
  GUID clsid;
  std::string description;  // default value of the class key and of the ProgID key
  std::string progId;       // e.g. "Library.Class"
};

// The path of the shared object that holds `address` (one of the caller's own functions).
std::string ModulePath(const void* address);

// Writes or removes the class key, its "InprocServer32" and the ProgID keys. Failures throw
// platform::ERegistryException.
void RegisterServerClass(const ServerClass& cls, const std::string& libraryPath);
void UnregisterServerClass(const ServerClass& cls);

}  // namespace com
