/*
 * Loads libcurl at run time and looks up the functions the HTTP code calls. Curl() does this once
 * per process and returns the same result to every later caller; a failed attempt is remembered as
 * well and not repeated.
 */
#include "online/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace kolvatra {
namespace {

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

}  // namespace

const CurlLibrary* Curl() {
  static CurlLibrary curl;
  static const CurlLibrary* loaded = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    // Never unloaded: its handles may live as long as the process.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    CURLcode (*globalInit)(long) = nullptr;
    if (library == nullptr || !Find(library, "curl_global_init", globalInit) ||
        !Find(library, "curl_easy_init", curl.EasyInit) ||
        !Find(library, "curl_easy_setopt", curl.EasySetopt) ||
        !Find(library, "curl_easy_perform", curl.EasyPerform) ||
        !Find(library, "curl_easy_getinfo", curl.EasyGetinfo) ||
        !Find(library, "curl_easy_cleanup", curl.EasyCleanup) ||
        !Find(library, "curl_easy_strerror", curl.EasyStrerror))
      return;
    // Set last, after each lookup and the global initialisation have succeeded, so callers get
    // either a complete table or nullptr.
    if (globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK) loaded = &curl;
  });
  return loaded;
}

}  // namespace kolvatra
