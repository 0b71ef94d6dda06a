// An in-process server for the COM layer's tests: one class with a number property and a
// method, the four entry points, and registration that writes the library's own path.
#include <ComTestIds.h>

#include <com/Com.h>

#include <platform/RegKey.h>

#include <atomic>

namespace {

// Goes up in PluginObject's constructor and down in its destructor, and DllCanUnloadNow reads it.
// Atomic, so objects made and released on different threads are still counted right.
std::atomic<int> live_objects{0};

class PluginObject final : public DispatchObject<>
{
public:
    // Call compares against these same numbers, so an id changed here must change there too.
    PluginObject() : DispatchObject({{"Number", 1}, {"Twice", 2}}) { ++live_objects; }

protected:
    ~PluginObject() override { --live_objects; }

    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override
    {
        VARIANT value;
        // Reading and writing share id 1, so the put is tested first; otherwise a put would fall
        // into the read below and store nothing.
        if (member == 1 && (flags & DISPATCH_PROPERTYPUT)) {
            const HRESULT hr = argument(args, 0, VT_I4, value);
            number = value.lVal();
            return hr;
        }
        if (member == 1) {
            result = VARIANT::I4(number);
            return S_OK;
        }
        if (member == 2) {
            const HRESULT hr = argument(args, 0, VT_I4, value);
            // An argument of 21 gives 42.
            result = VARIANT::I4(2 * value.lVal());
            return hr;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    int number = 0;
};

} // namespace

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Checked once *out is null, so a caller asking for another class gets a null pointer with the
    // error.
    if (!(clsid == CLSID_ComTestPlugin))
        return CLASS_E_CLASSNOTAVAILABLE;
    // No exception may cross the C entry point, so whatever is thrown comes back as E_OUTOFMEMORY.
    try {
        ComPtr<IClassFactory> factory(ClassFactory::of<PluginObject>());
        return factory->QueryInterface(riid, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

extern "C" HRESULT DllCanUnloadNow()
{
    // One living object is enough for S_FALSE, which tells the host to keep the library loaded.
    return live_objects == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT DllRegisterServer()
{
    // The address of a function in this library picks out its module, rather than the program that
    // loaded it.
    const std::string path = ModuleFileName(reinterpret_cast<const void*>(&DllRegisterServer));
    const std::string clsid = StringFromCLSID(CLSID_ComTestPlugin);
    RegKey key;
    // Create comes first because the three writes after it go through the key it opens.
    if (key.Create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid) != ERROR_SUCCESS ||
        key.SetString("", "Com Test Plugin") != ERROR_SUCCESS ||
        key.SetKeyValue("InprocServer32", path) != ERROR_SUCCESS ||
        key.SetKeyValue("ProgID", ComTestPluginProgID) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    RegKey prog_id;
    // The way back from the ProgID to the class id, for clients that know the class by name.
    if (prog_id.Create(HKEY_CLASSES_ROOT, ComTestPluginProgID) != ERROR_SUCCESS ||
        prog_id.SetKeyValue("CLSID", clsid) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" HRESULT DllUnregisterServer()
{
    RegKey root;
    if (root.Open(HKEY_CLASSES_ROOT, "", RegAccess::All) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    // Both keys are deleted before either result is looked at, so a failure on the first does not
    // spare the second.
    const long a = root.DeleteKey("CLSID\\" + StringFromCLSID(CLSID_ComTestPlugin));
    const long b = root.DeleteKey(ComTestPluginProgID);
    // A key that is already gone counts as removed, so unregistering twice succeeds.
    return (a == ERROR_SUCCESS || a == ERROR_FILE_NOT_FOUND) &&
                   (b == ERROR_SUCCESS || b == ERROR_FILE_NOT_FOUND)
               ? S_OK
               : SELFREG_E_CLASS;
}
