// libcurl, loaded when the first request is made. The game creates the online object at every
// start and seldom sends anything, while libcurl and the libraries it needs take milliseconds to
// load, a good part of the game's start-up.
#pragma once
#include <curl/curl.h>

namespace kolvatra {

struct CurlLibrary {
  CURL* (*EasyInit)();
  CURLcode (*EasySetopt)(CURL*, CURLoption, ...);
  CURLcode (*EasyPerform)(CURL*);
  CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...);
  void (*EasyCleanup)(CURL*);
  const char* (*EasyStrerror)(CURLcode);
};

// The library, initialised once; nullptr when it cannot be loaded.
const CurlLibrary* Curl();

}  // namespace kolvatra
