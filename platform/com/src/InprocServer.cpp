#include <com/InprocServer.h>

#include <dlfcn.h>

#include <filesystem>

namespace {
// Loaded with the loader's own count, not through QLibrary: this load is given back on return
// whatever the runtime holds of the same library.
HRESULT call_entry(const std::string& path, const char* entry)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return CO_E_DLLNOTFOUND;
    const auto function = reinterpret_cast<DllRegisterServerFunction>(::dlsym(handle, entry));
    HRESULT hr = CO_E_ERRORINDLL;
    if (function) {
        try {
            hr = function();
        } catch (...) {
            hr = E_UNEXPECTED;
        }
    }
    ::dlclose(handle);
    return hr;
}
} // namespace

HRESULT RegisterServerLibrary(const std::string& path)
{
    return call_entry(path, "DllRegisterServer");
}

HRESULT UnregisterServerLibrary(const std::string& path)
{
    return call_entry(path, "DllUnregisterServer");
}

std::string ModuleFileName(const void* address)
{
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::string(info.dli_fname) : path.string();
}
