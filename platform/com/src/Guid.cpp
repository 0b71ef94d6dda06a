/*
 * Orders GUIDs and converts them to and from text. The parsers share com_detail::parse_guid and
 * differ in the form they take and the error they return; on failure their output is GUID_NULL.
 */
#include <com/Guid.h>

#include <cstdio>
#include <tuple>

bool operator<(const GUID& a, const GUID& b)
{
    return std::tie(a.Data1, a.Data2, a.Data3, a.Data4[0], a.Data4[1], a.Data4[2], a.Data4[3],
                    a.Data4[4], a.Data4[5], a.Data4[6], a.Data4[7]) <
           std::tie(b.Data1, b.Data2, b.Data3, b.Data4[0], b.Data4[1], b.Data4[2], b.Data4[3],
                    b.Data4[4], b.Data4[5], b.Data4[6], b.Data4[7]);
}

void com_detail::malformed_guid_literal() {}

std::string StringFromGUID(const GUID& g)
{
    // Two braces, 32 hex digits and four hyphens make 38 characters, plus the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {
HRESULT braced_guid(std::string_view text, GUID& guid, HRESULT malformed)
{
    guid = GUID_NULL;
    // The length comes first, since front and back are undefined on an empty text.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return malformed;
    GUID parsed;
    if (!com_detail::parse_guid(text, parsed))
        return malformed;
    guid = parsed;
    return S_OK;
}
} // namespace

HRESULT CLSIDFromString(std::string_view text, CLSID& clsid)
{
    return braced_guid(text, clsid, CO_E_CLASSSTRING);
}

HRESULT IIDFromString(std::string_view text, IID& iid)
{
    return braced_guid(text, iid, CO_E_IIDSTRING);
}

RPC_STATUS UuidFromString(std::string_view text, GUID& uuid)
{
    uuid = GUID_NULL;
    GUID parsed;
    // A length of 36 admits only the form without braces, which would make it 38.
    if (text.size() != 36 || !com_detail::parse_guid(text, parsed))
        return RPC_S_INVALID_STRING_UUID;
    uuid = parsed;
    return RPC_S_OK;
}
