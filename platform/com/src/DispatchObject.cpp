/*
 * The receiving side of IDispatch for objects that describe their members in a table. names_to_ids
 * serves GetIDsOfNames, while unpack_arguments checks the DISPPARAMS of an Invoke and puts the
 * arguments in call order, from which coerce_argument converts them one by one.
 */
#include <com/DispatchObject.h>

#include <platform/AsciiText.h>


HRESULT com_detail::names_to_ids(const std::vector<DispatchMember>& members, const IID& riid,
                                 const char* const* names, unsigned count, DISPID* ids)
{
    if (!(riid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (count == 0)
        return S_OK;
    if (!names || !ids)
        return E_POINTER;
    if (count > MaxCallNames)
        return E_INVALIDARG;
    // Set before the search, so that names {"Value", "x"} can fail with DISP_E_UNKNOWNNAME and
    // still give the id of Value, with DISPID_UNKNOWN for x.
    for (unsigned i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    if (!names[0])
        return DISP_E_UNKNOWNNAME;
    for (const DispatchMember& member : members)
        if (ascii_equal_ignoring_case(member.name, names[0])) {
            ids[0] = member.id;
            // The members take no named parameters, so any further name is unknown.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    return DISP_E_UNKNOWNNAME;
}

HRESULT com_detail::unpack_arguments(const IID& riid, WORD flags, const DISPPARAMS* params,
                                     std::vector<VARIANT>& args)
{
    if (!(riid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    args.clear();
    if (!params)
        return (flags & DISPATCH_PROPERTYPUT) ? DISP_E_PARAMNOTFOUND : S_OK;
    if (params->cArgs > 0 && !params->rgvarg)
        return E_INVALIDARG;
    // Tested before the put branch reads the first named id, which must exist by then.
    if (params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    // A put without a named argument lacks its value, DISP_E_PARAMNOTFOUND; one named argument
    // among two is DISP_E_BADPARAMCOUNT.
    if (flags & DISPATCH_PROPERTYPUT) {
        // The value of a put is the one argument named DISPID_PROPERTYPUT.
        if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT ||
            params->cArgs != 1)
            return params->cNamedArgs == 0 ? DISP_E_PARAMNOTFOUND : DISP_E_BADPARAMCOUNT;
        args.push_back(params->rgvarg[0]);
        return S_OK;
    }
    if (params->cNamedArgs > 0)
        return DISP_E_NONAMEDARGS;
    for (unsigned i = params->cArgs; i > 0; --i)
        args.push_back(params->rgvarg[i - 1]);
    return S_OK;
}

HRESULT com_detail::coerce_argument(const std::vector<VARIANT>& args, std::size_t index, VARTYPE vt,
                                    VARIANT& out)
{
    // The index counts from zero in call order; for a missing argument out stays as it was.
    if (index >= args.size())
        return DISP_E_BADPARAMCOUNT;
    return VariantChangeType(out, args[index], vt);
}
