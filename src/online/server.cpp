// The in-process server: the four exports, the class factory and the registration of the class.
#include "com/com_create.h"
#include "com/internet_game.h"
#include "online/internet_game_object.h"

#define KOLVATRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace kolvatra {
namespace {

const com::ServerClass kClass{CLSID_InternetGame, "Dovetrel Internet DLL", "R_Internet.InternetGame"};

// One factory for the life of the library; its references do not keep the library alive.
class ClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const GUID* iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!iid || !(*iid == IID_IUnknown || *iid == IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }

  HRESULT CreateInstance(IUnknown* outer, const GUID* iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    TInternetGame* object = new (std::nothrow) TInternetGame();
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();  // the interface handed out holds the only reference
    return hr;
  }

  HRESULT LockServer(int32_t lock) override {
    gServerReferences += lock ? 1 : -1;
    return S_OK;
  }
};

ClassFactory gFactory;

}  // namespace
}  // namespace kolvatra

KOLVATRA_EXPORT HRESULT DllGetClassObject(const GUID* clsid, const GUID* iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!clsid || !(*clsid == CLSID_InternetGame)) return CLASS_E_CLASSNOTAVAILABLE;
  return kolvatra::gFactory.QueryInterface(iid, out);
}

KOLVATRA_EXPORT HRESULT DllCanUnloadNow() { return kolvatra::gServerReferences == 0 ? S_OK : S_FALSE; }

KOLVATRA_EXPORT HRESULT DllRegisterServer() {
  try {
    com::RegisterServerClass(kolvatra::kClass,
                             com::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
    return S_OK;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

KOLVATRA_EXPORT HRESULT DllUnregisterServer() {
  try {
    com::UnregisterServerClass(kolvatra::kClass);
    return S_OK;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}
