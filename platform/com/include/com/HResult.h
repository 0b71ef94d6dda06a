/*
 * Gives the COM layer its fixed-width integer types, its result codes and the two tests on them,
 * as constant expressions alone. The sign of an HRESULT carries the outcome: the failure codes
 * have the top bit set and pass through com_detail::code to become negative, while the success
 * codes are written as plain non-negative numbers. SUCCEEDED and FAILED look at the sign alone, so
 * exactly one of them holds for a given value.
 */
#pragma once

#include <cstdint>

// The result type of every COM call and the standard codes, with the numbers the Windows calls
// gave, so that callers test, log and format them as they did there. Our own constants: no system
// header defines them here. Negative values are failures.
using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;

// A success need not be S_OK: S_FALSE (1) and MK_S_MONIKERALREADYREGISTERED pass this test too, so
// a caller that must tell them apart compares with the exact code.
inline constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

namespace com_detail {
// Patterns from 0x80000000 up do not fit a signed 32-bit number, so they come in unsigned and are
// cast: 0x80004005 is 2147500037 and becomes -2147467259.
constexpr HRESULT code(std::uint32_t bits)
{
    return static_cast<HRESULT>(bits);
}
} // namespace com_detail

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The top bit is clear, so the number fits without the cast and FAILED is false for it.
constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = 0x000401E7; // the name has another owner

constexpr HRESULT E_NOTIMPL = com_detail::code(0x80004001);
constexpr HRESULT E_NOINTERFACE = com_detail::code(0x80004002);
constexpr HRESULT E_POINTER = com_detail::code(0x80004003);
constexpr HRESULT E_ABORT = com_detail::code(0x80004004);
constexpr HRESULT E_FAIL = com_detail::code(0x80004005);
constexpr HRESULT E_UNEXPECTED = com_detail::code(0x8000FFFF);
// The codes that begin with 0x8007 carry a Win32 error number in their low 16 bits: 5 here, 14
// (0x0E) and 87 (0x57) in the two that follow.
constexpr HRESULT E_ACCESSDENIED = com_detail::code(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = com_detail::code(0x8007000E);
constexpr HRESULT E_INVALIDARG = com_detail::code(0x80070057);

// Class registration and activation.
constexpr HRESULT CLASS_E_NOAGGREGATION = com_detail::code(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = com_detail::code(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = com_detail::code(0x80040154);
constexpr HRESULT SELFREG_E_TYPELIB = com_detail::code(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = com_detail::code(0x80040201);
constexpr HRESULT TYPE_E_REGISTRYACCESS = com_detail::code(0x8002801C);
constexpr HRESULT MK_E_UNAVAILABLE = com_detail::code(0x800401E3);
constexpr HRESULT CO_E_NOTINITIALIZED = com_detail::code(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = com_detail::code(0x800401F3);
constexpr HRESULT CO_E_IIDSTRING = com_detail::code(0x800401F4);
constexpr HRESULT CO_E_DLLNOTFOUND = com_detail::code(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = com_detail::code(0x800401F9);
constexpr HRESULT CO_E_OBJNOTREG = com_detail::code(0x800401FB);
constexpr HRESULT CO_E_OBJISREG = com_detail::code(0x800401FC);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = com_detail::code(0x80080005);

// Faults of the transport to a local server.
constexpr HRESULT RPC_E_CALL_REJECTED = com_detail::code(0x80010001);
constexpr HRESULT RPC_E_CALL_CANCELED = com_detail::code(0x80010002);
constexpr HRESULT RPC_E_SERVERFAULT = com_detail::code(0x80010105);
constexpr HRESULT RPC_E_DISCONNECTED = com_detail::code(0x80010108);
constexpr HRESULT RPC_E_SERVERCALL_RETRYLATER = com_detail::code(0x8001010A);

// Automation.
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = com_detail::code(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = com_detail::code(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = com_detail::code(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = com_detail::code(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = com_detail::code(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = com_detail::code(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = com_detail::code(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = com_detail::code(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = com_detail::code(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = com_detail::code(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = com_detail::code(0x8002000E);
