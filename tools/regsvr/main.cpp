// regsvr: registers (or with -u unregisters) an in-process COM server library in the registry
// store by calling its DllRegisterServer (DllUnregisterServer) export.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "com/unknown.h"

int main(int argc, char** argv) {
  bool unregister = false;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0)
      unregister = true;
    else if (!library)
      library = argv[i];
    else
      library = nullptr, i = argc;  // more than one library: show the usage
  }
  if (!library) {
    std::fprintf(stderr, "usage: regsvr [-u] LIBRARY.so\n");
    return 2;
  }
  // A path without "/" would make dlopen search the system's folders instead of the given file.
  const std::string path = std::strchr(library, '/') ? library : std::string("./") + library;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "regsvr: %s\n", ::dlerror());
    return 1;
  }
  const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto entry = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, exportName));
  if (!entry) {
    std::fprintf(stderr, "regsvr: %s has no %s\n", library, exportName);
    return 1;
  }
  const HRESULT hr = entry();
  if (Failed(hr)) {
    std::fprintf(stderr, "regsvr: %s of %s failed (0x%08X)\n", exportName, library,
                 static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("regsvr: %s of %s succeeded\n", exportName, library);
  return 0;
}
