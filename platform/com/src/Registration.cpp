/*
 * Records type libraries, component categories and the categories of classes under
 * HKEY_CLASSES_ROOT, and passes on debug text. The category functions first consult
 * category_failure, a process-wide setting that makes them fail without touching the registry. The
 * debug functions share one sink, with stderr used while it is empty.
 */
#include <com/Registration.h>

#include <platform/RegKey.h>

#include <cstdio>
#include <filesystem>

namespace {

// Longer category descriptions are cut to this many bytes.
constexpr std::size_t description_width = 127;

// S_OK, or another success code, lets the category functions do their work.
HRESULT category_failure = S_OK;

// Held inside the function, so it is constructed by the time of its first use, even during static
// initialization.
std::function<void(std::string_view)>& debug_sink()
{
    static std::function<void(std::string_view)> sink;
    return sink;
}

// Lower case without prefix or leading zeros: 1033 gives 409, the name of a locale's key or value.
std::string hex(unsigned long number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lx", number);
    return text;
}

// Version 1.10 is written in decimal. UnRegisterTypeLib builds the same last part itself, so the
// two must agree.
std::string version_key(const GUID& libid, WORD major, WORD minor)
{
    return "TypeLib\\" + StringFromCLSID(libid) + "\\" + std::to_string(major) + "." +
           std::to_string(minor);
}

// The key that lists the categories a class implements.
std::string implemented_categories(const CLSID& clsid)
{
    return "CLSID\\" + StringFromCLSID(clsid) + "\\Implemented Categories";
}

// Creates the key below HKEY_CLASSES_ROOT: the failure the category manager is set to give, E_FAIL
// when the key cannot be made, else S_OK.
HRESULT create_category_key(RegKey& key, const std::string& path)
{
    if (FAILED(category_failure))
        return category_failure;
    return key.Create(HKEY_CLASSES_ROOT, path) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

} // namespace

HRESULT RegisterTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid, std::string_view help,
                        const std::string& path)
{
    RegKey version;
    // The chain stops at the first failure, and what was written before it stays. For a library at
    // /opt/app/a.tlb, HELPDIR becomes /opt/app.
    if (version.Create(HKEY_CLASSES_ROOT, version_key(libid, major, minor)) != ERROR_SUCCESS ||
        version.SetString("", help) != ERROR_SUCCESS ||
        version.SetKeyValue(hex(lcid) + "\\linux", path) != ERROR_SUCCESS ||
        version.SetKeyValue("FLAGS", "0") != ERROR_SUCCESS ||
        version.SetKeyValue("HELPDIR", std::filesystem::path(path).parent_path().string()) !=
            ERROR_SUCCESS)
        return TYPE_E_REGISTRYACCESS;
    return S_OK;
}

// The LCID is ignored: the version key is deleted whatever locale it was registered with.
HRESULT UnRegisterTypeLib(const GUID& libid, WORD major, WORD minor, LCID)
{
    RegKey library;
    const std::string library_path = "TypeLib\\" + StringFromCLSID(libid);
    if (library.Open(HKEY_CLASSES_ROOT, library_path, RegAccess::All) != ERROR_SUCCESS)
        return TYPE_E_REGISTRYACCESS;
    const std::string version = std::to_string(major) + "." + std::to_string(minor);
    if (library.DeleteKey(version) != ERROR_SUCCESS)
        return TYPE_E_REGISTRYACCESS;
    std::string name;
    // Nothing at index 0 means this was the last version, so the library's own key goes too. The
    // result of that is ignored, because the requested version is already gone.
    if (library.EnumKey(0, name) == ERROR_NO_MORE_ITEMS) {
        RegKey classes;
        if (classes.Open(HKEY_CLASSES_ROOT, "TypeLib", RegAccess::All) == ERROR_SUCCESS)
            (void)classes.DeleteKey(StringFromCLSID(libid));
    }
    return S_OK;
}

void SetCategoryManagerFailure(HRESULT failure)
{
    category_failure = failure;
}

HRESULT RegisterCategory(const GUID& catid, LCID lcid, std::string_view description)
{
    RegKey category;
    const HRESULT created =
        create_category_key(category, "Component Categories\\" + StringFromCLSID(catid));
    if (FAILED(created))
        return created;
    if (category.SetString(hex(lcid), description.substr(0, description_width)) != ERROR_SUCCESS)
        return E_FAIL;
    return S_OK;
}

// The key's existence alone records the membership; no value is written.
HRESULT RegisterClassImplCategory(const CLSID& clsid, const GUID& catid)
{
    RegKey implemented;
    return create_category_key(implemented,
                               implemented_categories(clsid) + "\\" + StringFromCLSID(catid));
}

HRESULT UnRegisterClassImplCategory(const CLSID& clsid, const GUID& catid)
{
    if (FAILED(category_failure))
        return category_failure;
    RegKey implemented;
    const long opened =
        implemented.Open(HKEY_CLASSES_ROOT, implemented_categories(clsid), RegAccess::All);
    // A class that lists no categories is already in the wanted state, so removing twice succeeds.
    if (opened == ERROR_FILE_NOT_FOUND)
        return S_OK;
    if (opened != ERROR_SUCCESS)
        return E_FAIL;
    const long deleted = implemented.DeleteKey(StringFromCLSID(catid));
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}

void OutputDebugString(std::string_view text)
{
    // The precision bounds the output below, since a string_view need not be null-terminated. No
    // line break is added.
    if (debug_sink())
        debug_sink()(text);
    else
        std::fprintf(stderr, "%.*s", static_cast<int>(text.size()), text.data());
}

// An empty function brings back the output to stderr.
void SetDebugTextSink(std::function<void(std::string_view)> sink)
{
    debug_sink() = std::move(sink);
}
