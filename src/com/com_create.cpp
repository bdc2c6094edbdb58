/*
 * Turns a class identifier into a live object: the library is loaded with dlopen, its exported
 * DllGetClassObject gives a class factory, and the factory builds the object. The library path
 * comes from the registry store first and from the program's folder second. RegisterServerClass
 * writes the same key layout that RegisteredServerPath reads, so a change to one needs the same
 * change in the other.
 */
#include "com/com_create.h"

#include <dlfcn.h>

#include <cstdlib>

#include "com/com_ptr.h"
#include "com/unknown.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"

namespace com {
namespace {

std::string ClassKey(const GUID& clsid) { return "\\Software\\Classes\\CLSID\\" + GuidToString(clsid); }

std::string RegisteredServerPath(const GUID& clsid) {
  try {
    platform::Registry reg;
    if (!reg.OpenKey(ClassKey(clsid) + "\\InprocServer32", false)) return {};
    return reg.ReadString("");
  } catch (const platform::ERegistryException&) {
    return {};  // an unreadable store is the same as an unregistered class
  }
}

// The factory is held only for this call and released on return, while the object it made goes to
// the caller through `out`.
HRESULT CreateFromServer(const std::string& path, const GUID& clsid, const GUID& iid, void** out) {
  // The library stays loaded for the rest of the process: objects made by it may live that long,
  // and unloading it under them would leave their function tables dangling.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return CO_E_DLLNOTFOUND;
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) return CO_E_ERRORINDLL;
  ComPtr<IClassFactory> factory;
  HRESULT hr = getClassObject(&clsid, &IID_IClassFactory, factory.Receive());
  if (Failed(hr)) return hr;
  // A server may report success and still hand out no factory; without this test the next line
  // would call through null.
  if (!factory) return E_UNEXPECTED;
  return factory->CreateInstance(nullptr, &iid, out);
}

}  // namespace

HRESULT CoCreateInstance(const GUID& clsid, const GUID& iid, void** out, std::string_view besideProgram) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HRESULT hr = REGDB_E_CLASSNOTREG;
  if (const std::string registered = RegisteredServerPath(clsid); !registered.empty()) {
    hr = CreateFromServer(registered, clsid, iid, out);
    if (Succeeded(hr)) return hr;
  }
  if (!besideProgram.empty()) {
    const std::string folder = platform::ProgramFolder();
    if (!folder.empty()) {
      const HRESULT local = CreateFromServer(platform::JoinPath(folder, besideProgram), clsid, iid, out);
      // The fallback's error replaces only "not registered". If the registered library fails with
      // CO_E_DLLNOTFOUND and the local one with CO_E_ERRORINDLL, the caller gets CO_E_DLLNOTFOUND.
      if (Succeeded(local) || hr == REGDB_E_CLASSNOTREG) hr = local;
    }
  }
  return hr;
}

std::string ModulePath(const void* address) {
  Dl_info info{};
  if (!::dladdr(address, &info) || !info.dli_fname) return {};
  // The loader may report a relative name, which would stop working once the current folder
  // changes. realpath allocates its result with malloc, hence the free() below.
  char* resolved = ::realpath(info.dli_fname, nullptr);
  if (!resolved) return info.dli_fname;
  std::string path = resolved;
  std::free(resolved);
  return path;
}

void RegisterServerClass(const ServerClass& cls, const std::string& libraryPath) {
  const std::string clsid = GuidToString(cls.clsid);
  platform::Registry reg;
  // Turns a key that cannot be opened into an exception, so that a failed step leaves the batch
  // instead of being passed over.
  auto write = [&](const std::string& key, std::string_view name, std::string_view value) {
    if (!reg.OpenKey(key, true)) throw platform::ERegistryException("cannot create the key " + key);
    reg.WriteString(name, value);
  };
  const std::string classKey = ClassKey(cls.clsid);
  reg.Batch([&] {
    write(classKey, "", cls.description);
    write(classKey + "\\InprocServer32", "", libraryPath);
    write(classKey + "\\ProgID", "", cls.progId);
    write("\\Software\\Classes\\" + cls.progId, "", cls.description);
    write("\\Software\\Classes\\" + cls.progId + "\\Clsid", "", clsid);
  });
}

void UnregisterServerClass(const ServerClass& cls) {
  platform::Registry reg;
  reg.DeleteKey(ClassKey(cls.clsid));
  reg.DeleteKey("\\Software\\Classes\\" + cls.progId);
}

}  // namespace com
