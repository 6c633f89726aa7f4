// Status codes of the component layer. The numbers are those every Automation host expects.
#pragma once

#include <cstdint>

namespace com {

using HResult = std::int32_t;

// Reinterprets a 32-bit pattern as a signed HResult, wrapping modulo 2^32 as C++20 defines, so any
// pattern with bit 31 set becomes negative: 0x80004001 gives -2147467263.
constexpr HResult make_hresult(std::uint32_t bits) {
    return static_cast<HResult>(bits);
}

inline constexpr HResult S_OK = 0;
// S_FALSE is non-negative, so succeeded() accepts it; only a comparison against S_OK tells it
// apart, as DllCanUnloadNow's result needs.
inline constexpr HResult S_FALSE = 1;

// Every code from here to the end of the file has bit 31 set, so each is negative and failed()
// reports it.
inline constexpr HResult E_NOTIMPL = make_hresult(0x80004001);
inline constexpr HResult E_NOINTERFACE = make_hresult(0x80004002);
inline constexpr HResult E_POINTER = make_hresult(0x80004003);
inline constexpr HResult E_FAIL = make_hresult(0x80004005);
inline constexpr HResult E_ACCESSDENIED = make_hresult(0x80070005);
inline constexpr HResult E_OUTOFMEMORY = make_hresult(0x8007000E);
inline constexpr HResult E_INVALIDARG = make_hresult(0x80070057);

inline constexpr HResult CLASS_E_NOAGGREGATION = make_hresult(0x80040110);
inline constexpr HResult CLASS_E_CLASSNOTAVAILABLE = make_hresult(0x80040111);
inline constexpr HResult REGDB_E_CLASSNOTREG = make_hresult(0x80040154);
inline constexpr HResult CO_E_DLLNOTFOUND = make_hresult(0x800401F8);
inline constexpr HResult CO_E_ERRORINDLL = make_hresult(0x800401F9);
inline constexpr HResult CO_E_CLASSSTRING = make_hresult(0x800401F3);

inline constexpr HResult SELFREG_E_TYPELIB = make_hresult(0x80040200);
inline constexpr HResult SELFREG_E_CLASS = make_hresult(0x80040201);

// Connection points share their numbers with the self-registration codes above.
inline constexpr HResult CONNECT_E_NOCONNECTION = make_hresult(0x80040200);
inline constexpr HResult CONNECT_E_CANNOTCONNECT = make_hresult(0x80040202);

inline constexpr HResult DISP_E_MEMBERNOTFOUND = make_hresult(0x80020003);
inline constexpr HResult DISP_E_TYPEMISMATCH = make_hresult(0x80020005);
inline constexpr HResult DISP_E_UNKNOWNNAME = make_hresult(0x80020006);
inline constexpr HResult DISP_E_NONAMEDARGS = make_hresult(0x80020007);
inline constexpr HResult DISP_E_OVERFLOW = make_hresult(0x8002000A);
inline constexpr HResult DISP_E_BADPARAMCOUNT = make_hresult(0x8002000E);
inline constexpr HResult DISP_E_PARAMNOTOPTIONAL = make_hresult(0x8002000F);

inline constexpr HResult TYPE_E_ELEMENTNOTFOUND = make_hresult(0x8002802B);
inline constexpr HResult TYPE_E_LIBNOTREGISTERED = make_hresult(0x8002801D);

// The sign bit alone decides, so any non-negative code counts as success, including ones not named
// here.
constexpr bool succeeded(HResult hr) {
    return hr >= 0;
}
// Exactly the complement of succeeded(): true for any negative value.
constexpr bool failed(HResult hr) {
    return hr < 0;
}

}  // namespace com
