// Status codes of the binary interface: 0 is success, failures are negative and say what failed.
#pragma once

#include <cstdint>

using HRESULT = int32_t;

// The codes exceed the int32_t range, so the cast wraps them to negative numbers: 0x80004005
// becomes -2147467259.
constexpr HRESULT MakeFailure(uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT S_OK = 0;
// Positive, so Succeeded accepts it too; a caller that must tell it from S_OK has to compare the
// value.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = MakeFailure(0x8000FFFF);
constexpr HRESULT E_NOINTERFACE = MakeFailure(0x80004002);
constexpr HRESULT E_POINTER = MakeFailure(0x80004003);
constexpr HRESULT E_FAIL = MakeFailure(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000E);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeFailure(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeFailure(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeFailure(0x80040154);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeFailure(0x8004015F);
constexpr HRESULT CO_E_ERRORINDLL = MakeFailure(0x800401F9);
constexpr HRESULT SELFREG_E_CLASS = MakeFailure(0x80040201);

// Tests the sign rather than equality with S_OK, so any non-negative status passes.
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }
