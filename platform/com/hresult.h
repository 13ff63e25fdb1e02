#pragma once

#include <cstdint>

namespace com {

// Result codes: negative means failure. The values are the ones the component
// interfaces are documented with, so that error numbers read the same everywhere.
using HRESULT = std::int32_t;

constexpr HRESULT code(std::uint32_t v)
{
    return static_cast<HRESULT>(v);
}
constexpr bool succeeded(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool failed(HRESULT hr)
{
    return hr < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = code(0x80004001);
constexpr HRESULT E_NOINTERFACE = code(0x80004002);
constexpr HRESULT E_POINTER = code(0x80004003);
constexpr HRESULT E_FAIL = code(0x80004005);
constexpr HRESULT E_UNEXPECTED = code(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = code(0x8007000E);
constexpr HRESULT E_INVALIDARG = code(0x80070057);
// The module file could not be loaded, or it lacks an entry point.
constexpr HRESULT E_MODNOTFOUND = code(0x8007007E);
constexpr HRESULT E_PROCNOTFOUND = code(0x8007007F);
constexpr HRESULT CLASS_E_NOAGGREGATION = code(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = code(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = code(0x80040154);
constexpr HRESULT SELFREG_E_CLASS = code(0x80040201);
constexpr HRESULT CONNECT_E_NOCONNECTION = code(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = code(0x80040202);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = code(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = code(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = code(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = code(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = code(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = code(0x8002000E);
// Automation errors raised by controls.
constexpr HRESULT CTL_E_OUTOFMEMORY = code(0x800A0007);
constexpr HRESULT CTL_E_INVALIDFILEFORMAT = code(0x800A0141);
constexpr HRESULT CTL_E_INVALIDPROPERTYARRAYINDEX = code(0x800A017D);
constexpr HRESULT CTL_E_SETNOTSUPPORTEDATRUNTIME = code(0x800A017E);

} // namespace com
