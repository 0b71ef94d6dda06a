/*
 * Ties the control's automation ids to its fields through a static table in which each row holds a
 * pointer to member, so reading, writing, saving, loading and the property page share the same few
 * conversions. Call looks an id up among the properties and then the methods; a put goes through
 * PutProperty to SetPropertyValue, a get through PropertyValue, and the rest to CallMethod. Load
 * and Save walk the rows that have an exchange place, in that order, and Load starts from the
 * defaults. InitNew and Load clear `modified`, Save clears it on request, and IsDirty reports it.
 */
#include "CSitewalkerCtrl.h"

#include "DispatchArguments.h"

#include <sitewalker/ui/CSitewalkerPropPage.h>

#include <algorithm>

// The control's automation members: the table of its properties, which drives their dispatch,
// their property exchange and the property page, the table of its methods, and the dispatch of
// a call to either.

using dispatch_arguments::number_argument;
using dispatch_arguments::text_argument;

namespace {

struct Method
{
    const char* name;
    DISPID id;
};

// The interface's methods, ids 12 to 23 in the order of its table; the properties, ids 1 to 11,
// are the control's property table. Names are matched without regard to case, so
// "externalURLHandling" and "externalUrlHandling" are the same.
constexpr Method methods_table[] = {
    {"GoToUrl", CSitewalkerCtrl::id_GoToUrl},
    {"GetNextDataAsync", CSitewalkerCtrl::id_GetNextDataAsync},
    {"RedirectURL", CSitewalkerCtrl::id_RedirectURL},
    {"Connect", CSitewalkerCtrl::id_Connect},
    {"AddToolbar", CSitewalkerCtrl::id_AddToolbar},
    {"ActivateToolbar", CSitewalkerCtrl::id_ActivateToolbar},
    {"SetExternalMgr", CSitewalkerCtrl::id_SetExternalMgr},
    {"RefreshToolbar", CSitewalkerCtrl::id_RefreshToolbar},
    {"CallComponent", CSitewalkerCtrl::id_CallComponent},
    {"SetActiveMode", CSitewalkerCtrl::id_SetActiveMode},
    {"AddToolbarSpecial", CSitewalkerCtrl::id_AddToolbarSpecial},
    {"SetColorsSet", CSitewalkerCtrl::id_SetColorsSet},
};

// Lets Call refuse an unknown id before it looks at flags or arguments. A method added to the
// interface has to be listed in methods_table, or Call answers DISP_E_MEMBERNOTFOUND for it.
bool is_method(DISPID id)
{
    for (const Method& method : methods_table)
        if (method.id == id)
            return true;
    return false;
}

} // namespace

// --- properties -----------------------------------------------------------------------------

// One property of the automation interface: its name and dispatch id, the field that holds it,
// the key and the place under which the property exchange keeps it (with its default), whether
// a change marks the control modified, and the field of the property page that shows it.
struct CSitewalkerCtrl::Property
{
    // Decides which of the three member pointers below is used: text takes `text`, short_number
    // takes `short_number`, and long_number and boolean share `number`.
    enum class Type { text, long_number, short_number, boolean };

    const char* name;
    DISPID id;
    Type type;
    // Each row sets just the one pointer that fits its type and leaves the other two null. The
    // code picks by type without testing for null, so a row whose type and pointer disagree would
    // dereference a null member pointer.
    std::string CSitewalkerCtrl::*text = nullptr;
    std::int32_t CSitewalkerCtrl::*number = nullptr; // long and BOOL properties
    std::int16_t CSitewalkerCtrl::*short_number = nullptr;
    const char* key = nullptr; // null: not persisted
    // Goes together with `key`: ExchangedProperties selects by this number alone, and Load and
    // Save then hand the key to the bag unchecked. The places in use must differ, as the sort has
    // nothing else to order equal ones by.
    int exchange = 0;          // its place in the property exchange, from 1; 0: none
    const char* default_text = "";
    std::int32_t default_number = 0;
    // Read by PutProperty only; loading and applying defaults do not look at it.
    bool marks_modified = true;
    int page_id = 0; // 0: not on the property page
    const char* page_label = nullptr;
    const char* page_name = nullptr; // as the page binds it (matched without regard to case)
};

namespace {

using Type = CSitewalkerCtrl::Property::Type;

} // namespace

// In the order of the dispatch ids, 1 to 11.
const CSitewalkerCtrl::Property CSitewalkerCtrl::properties[] = {
    {.name = "version",
     .id = id_version,
     .type = Type::long_number,
     .number = &CSitewalkerCtrl::version,
     .marks_modified = false},
    {.name = "src",
     .id = id_src,
     .type = Type::text,
     .text = &CSitewalkerCtrl::src,
     .key = "src",
     .exchange = 1,
     .page_id = 202,
     .page_label = "KVDC File Path",
     .page_name = "src"},
    {.name = "target",
     .id = id_target,
     .type = Type::text,
     .text = &CSitewalkerCtrl::target,
     .key = "target",
     .exchange = 2,
     .page_id = 203,
     .page_label = "Target Frame",
     .page_name = "target"},
    {.name = "externalUrlHandling",
     .id = id_externalUrlHandling,
     .type = Type::text,
     .text = &CSitewalkerCtrl::external_url_handling,
     .key = "externalurlhandling",
     .exchange = 3,
     .default_text = "_RECEIVER"},
    {.name = "username",
     .id = id_username,
     .type = Type::text,
     .text = &CSitewalkerCtrl::username,
     .key = "username",
     .exchange = 4,
     .page_id = 206,
     .page_label = "User Name",
     .page_name = "username"},
    {.name = "protocolName",
     .id = id_protocolName,
     .type = Type::text,
     .text = &CSitewalkerCtrl::protocol_name,
     .key = "protocolName",
     .exchange = 5,
     .default_text = "http",
     .page_id = 207,
     .page_label = "Protocol",
     .page_name = "protocolName"},
    {.name = "ISAPIDllPath",
     .id = id_ISAPIDllPath,
     .type = Type::text,
     .text = &CSitewalkerCtrl::isapi_dll_path,
     .key = "ISAPIDllPath",
     .exchange = 6,
     .page_id = 208,
     .page_label = "ISAPI DLL Path",
     .page_name = "ISAPIDLLPath"},
    {.name = "autoSize",
     .id = id_autoSize,
     .type = Type::boolean,
     .number = &CSitewalkerCtrl::auto_size,
     .key = "autoSize",
     .exchange = 8,
     .page_id = 217,
     .page_label = "Auto Size",
     .page_name = "autoSize"},
    {.name = "lookType",
     .id = id_lookType,
     .type = Type::short_number,
     .short_number = &CSitewalkerCtrl::look_type,
     .key = "lookType",
     .exchange = 7,
     .default_number = 10},
    {.name = "requestSenderCLSID",
     .id = id_requestSenderCLSID,
     .type = Type::text,
     .text = &CSitewalkerCtrl::request_sender_clsid,
     .key = "requestSenderCLSID",
     .exchange = 9,
     .default_text = "8E64C025-80C6-11D0-9263-00C0D15700EA",
     .page_id = 209,
     .page_label = "Request Sender (GUID)",
     .page_name = "requestSenderCLSID"},
    {.name = "handleKVNP",
     .id = id_handleKVNP,
     .type = Type::boolean,
     .number = &CSitewalkerCtrl::handle_kvnp,
     .page_id = 218,
     .page_label = "Handle KVNP Links",
     .page_name = "handleKVNP"},
};

// The pointer returned refers to the static table, so it stays valid and must not be freed. An id
// that belongs to a method, such as 12, gives null.
const CSitewalkerCtrl::Property* CSitewalkerCtrl::FindProperty(DISPID id)
{
    for (const Property& property : properties)
        if (property.id == id)
            return &property;
    return nullptr;
}

// Joins both tables, properties first, into 23 names: ids 1 to 11, then 12 to 23.
std::vector<DispatchMember> CSitewalkerCtrl::MemberNames()
{
    std::vector<DispatchMember> names;
    for (const Property& property : properties)
        names.push_back({property.name, property.id});
    for (const Method& method : methods_table)
        names.push_back({method.name, method.id});
    return names;
}

std::vector<const CSitewalkerCtrl::Property*> CSitewalkerCtrl::ExchangedProperties()
{
    std::vector<const Property*> exchanged;
    for (const Property& property : properties)
        if (property.exchange > 0)
            exchanged.push_back(&property);
    // The places do not follow the table: autoSize comes before lookType there but has place 8
    // against 7, so sorting swaps them. The version and handleKVNP have place 0 and were left out
    // above.
    std::sort(exchanged.begin(), exchanged.end(),
              [](const Property* a, const Property* b) { return a->exchange < b->exchange; });
    return exchanged;
}

// The last value of each field tells the page whether the property is a boolean. Rows without a
// page id, such as lookType, are skipped.
std::vector<PropertyPageField> CSitewalkerCtrl::PropertyPageFields()
{
    std::vector<PropertyPageField> fields;
    for (const Property& property : properties)
        if (property.page_id != 0)
            fields.push_back({property.page_id, property.page_label, property.page_name,
                              property.type == Type::boolean});
    // Table order would put autoSize (217) before requestSenderCLSID (209); sorted, the ids run
    // 202, 203, 206, 207, 208, 209, 217, 218.
    std::sort(fields.begin(), fields.end(),
              [](const PropertyPageField& a, const PropertyPageField& b) {
                  return a.control_id < b.control_id;
              });
    return fields;
}

// A boolean is handed out as its stored number in a VT_I4, not as a VT_BOOL. Save therefore builds
// the VT_BOOL itself rather than calling this for booleans.
VARIANT CSitewalkerCtrl::PropertyValue(const Property& property) const
{
    switch (property.type) {
    case Type::text:
        return VARIANT::Bstr(this->*property.text);
    case Type::short_number:
        return VARIANT::I2(this->*property.short_number);
    case Type::long_number:
    case Type::boolean:
        break;
    }
    return VARIANT::I4(this->*property.number);
}

// Converts first and stores only on success, so a value that cannot be converted leaves the field
// as it was and the error goes back to the caller. It does not touch `modified`; that is left to
// PutProperty.
HRESULT CSitewalkerCtrl::SetPropertyValue(const Property& property, const VARIANT& value)
{
    // The argument helpers take a list and an index, so the single value is wrapped as a list of
    // one.
    std::vector<VARIANT> args{value};
    switch (property.type) {
    case Type::text:
        return text_argument(args, 0, this->*property.text);
    case Type::short_number:
        return number_argument(args, 0, this->*property.short_number);
    case Type::long_number:
    case Type::boolean:
        break;
    }
    return number_argument(args, 0, this->*property.number);
}

// Resets only the exchanged properties: lookType becomes 10, protocolName "http", autoSize 0. The
// version and handleKVNP keep whatever they hold, so a later InitNew or Load does not reset them.
void CSitewalkerCtrl::ApplyDefaults()
{
    for (const Property* property : ExchangedProperties()) {
        if (property->type == Type::text)
            this->*property->text = property->default_text;
        else if (property->type == Type::short_number)
            this->*property->short_number = static_cast<std::int16_t>(property->default_number);
        else
            this->*property->number = property->default_number;
    }
}

// --- persistence --------------------------------------------------------------------------

namespace {
// Written by Save as the first entry, ahead of the properties; Load asks the bag only for the
// property keys.
constexpr std::int32_t persistent_version = 0x10000;
}

HRESULT CSitewalkerCtrl::InitNew()
{
    ApplyDefaults();
    modified = false;
    return S_OK;
}

// Forgiving by design of its loop: a key that cannot be read or converted is passed over and the
// result is still S_OK. Only a null bag is an error, and then the fields stay untouched.
HRESULT CSitewalkerCtrl::Load(IPropertyBag* bag)
{
    if (!bag)
        return E_POINTER;
    // Has to come before the reading, so that a property absent from the bag ends with its default
    // and not with its value from before the load.
    InitNew();
    for (const Property* property : ExchangedProperties()) {
        VARIANT value;
        if (FAILED(bag->Read(property->key, &value)))
            continue;
        // Booleans bypass SetPropertyValue for the sake of the -1. Other numbers are kept as read:
        // 0 stays 0 and 2 stays 2.
        if (property->type == Type::boolean) {
            // A loaded TRUE of -1 is kept as 1.
            if (SUCCEEDED(VariantChangeType(value, value, VT_I4)))
                this->*property->number = value.lVal() == -1 ? 1 : value.lVal();
        } else {
            (void)SetPropertyValue(*property, value);
        }
    }
    modified = false;
    return S_OK;
}

// Stops at the first failed write and returns its error. Entries written before it stay in the
// bag, and `modified` keeps its value, so unsaved changes are still reported.
HRESULT CSitewalkerCtrl::Save(IPropertyBag* bag, bool clear_dirty)
{
    if (!bag)
        return E_POINTER;
    HRESULT hr = bag->Write("_Version", VARIANT::I4(persistent_version));
    for (const Property* property : ExchangedProperties()) {
        // Tests the write of the previous round, in the first round that of "_Version"; the last
        // property's write is tested after the loop.
        if (FAILED(hr))
            return hr;
        // A boolean is reduced to true or false here, so a stored 2 is written as true and loads
        // again as 1 if the bag returns TRUE as -1.
        hr = bag->Write(property->key, property->type == Type::boolean
                                           ? VARIANT::Bool(this->*property->number != 0)
                                           : PropertyValue(*property));
    }
    if (FAILED(hr))
        return hr;
    if (clear_dirty)
        modified = false;
    return S_OK;
}

HRESULT CSitewalkerCtrl::IsDirty()
{
    // Both answers are success codes, so a caller has to compare with S_OK; SUCCEEDED would be
    // true for either.
    return modified ? S_OK : S_FALSE;
}

// --- automation -----------------------------------------------------------------------------

HRESULT CSitewalkerCtrl::Call(DISPID member, WORD flags, std::vector<VARIANT>& args,
                              VARIANT& result)
{
    const Property* property = FindProperty(member);
    if (!property && !is_method(member))
        return DISP_E_MEMBERNOTFOUND;
    // Turns any C++ exception, from a conversion or from CallMethod, into an HRESULT, so none
    // passes out of the dispatch call.
    try {
        if (property) {
            // The put flag decides: with it exactly one argument is needed, and without it any
            // other flags count as a read, which takes no arguments.
            if (flags & DISPATCH_PROPERTYPUT)
                return args.size() == 1 ? PutProperty(*property, args[0]) : DISP_E_BADPARAMCOUNT;
            if (!args.empty())
                return DISP_E_BADPARAMCOUNT;
            result = PropertyValue(*property);
            return S_OK;
        }
        // A known method called without DISPATCH_METHOD, for instance as a property read, gets the
        // same answer as an unknown id.
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        return CallMethod(member, args, result);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The old and new values are not compared, so putting the value a property already has still calls
// SetModified.
HRESULT CSitewalkerCtrl::PutProperty(const Property& property, const VARIANT& value)
{
    const HRESULT hr = SetPropertyValue(property, value);
    // The version only goes to the next toolbar made: no change worth saving.
    if (SUCCEEDED(hr) && property.marks_modified)
        SetModified();
    return hr;
}
