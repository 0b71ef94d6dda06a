#pragma once

#include <com/HResult.h>

#include <platform/AsciiText.h>

#include <cstdint>
#include <string>
#include <string_view>

// A 128-bit class or interface identifier, laid out as the Windows GUID.
struct GUID
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
using IID = GUID;

bool operator<(const GUID& a, const GUID& b);

namespace com_detail {
// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces. False when malformed.
constexpr bool parse_guid(std::string_view text, GUID& guid)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return false;
    std::uint8_t bytes[16] = {};
    int count = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        const int high = ascii_hex_value(text[i]);
        const int low = ascii_hex_value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[count++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    guid.Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                 (std::uint32_t(bytes[2]) << 8) | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    return true;
}

void malformed_guid_literal(); // not constexpr: a bad literal stops the compilation
} // namespace com_detail

// A GUID written in the source, checked when compiling: make_guid("8E64C025-80C6-11D0-...").
consteval GUID make_guid(std::string_view text)
{
    GUID guid;
    if (!com_detail::parse_guid(text, guid))
        com_detail::malformed_guid_literal();
    return guid;
}

constexpr GUID GUID_NULL{};
constexpr IID IID_NULL{};

// The registry form: braces, upper-case hex, "{8E64C025-80C6-11D0-9263-00C0D15700EA}".
std::string StringFromGUID(const GUID& guid);
inline std::string StringFromCLSID(const CLSID& clsid)
{
    return StringFromGUID(clsid);
}
inline std::string StringFromIID(const IID& iid)
{
    return StringFromGUID(iid);
}

// Reads the registry form (braces required, hex in either case). CO_E_CLASSSTRING or
// CO_E_IIDSTRING when the text is not one; the result is then GUID_NULL.
[[nodiscard]] HRESULT CLSIDFromString(std::string_view text, CLSID& clsid);
[[nodiscard]] HRESULT IIDFromString(std::string_view text, IID& iid);

// The status codes of the RPC library's text conversions: 0 done, or this one.
using RPC_STATUS = std::int32_t;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;

// Reads the text form without braces ("8E64C025-80C6-11D0-9263-00C0D15700EA", hex in either
// case). RPC_S_INVALID_STRING_UUID for anything else, braces included; `uuid` is then GUID_NULL.
[[nodiscard]] RPC_STATUS UuidFromString(std::string_view text, GUID& uuid);
