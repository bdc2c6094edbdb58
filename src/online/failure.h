// How the library turns an exception into the status it returns: a negative code that says what
// failed, so a caller can tell a registry problem from a network or file problem.
#pragma once

#include "com/hresult.h"

namespace kolvatra {

constexpr HRESULT KVT_E_REGISTRY = MakeFailure(0x80040301);  // the registry store could not be used
constexpr HRESULT KVT_E_NETWORK = MakeFailure(0x80040302);   // a transfer failed
constexpr HRESULT KVT_E_NUMBER = MakeFailure(0x80040303);    // a text that should be a number is not
constexpr HRESULT KVT_E_FILE = MakeFailure(0x80040304);      // a file or folder could not be written

// Must be called inside a catch block.
HRESULT CurrentFailure();
// Plain methods have no status to return; their failures are reported and go no further, since an
// exception must never cross into a caller that may not even be written in C++.
void ReportCurrentFailure(const char* method);

}  // namespace kolvatra
