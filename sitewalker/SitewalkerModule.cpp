// The navigator control's library as an in-process server: its two classes, their registration
// with the type library and the component categories, and the four entry points. Only COM
// interfaces and these entry points leave the library.
#include <sitewalker/core/SitewalkerIds.h>

#include <sitewalker/ctrl/CSitewalkerCtrl.h>
#include <sitewalker/ui/CSitewalkerPropPage.h>

#include <com/Com.h>

#include <platform/RegKey.h>

#include <QPointer>

#include <atomic>
#include <string>

namespace {

// Both object classes below raise this in their constructors and lower it in their destructors,
// and DllCanUnloadNow reads it. It is atomic, so the count stays right when objects come and go on
// different threads.
std::atomic<int> live_objects{0};

// The control as the library hands it out: counted, so that the library stays loaded while one
// lives.
class SitewalkerControlObject final : public CSitewalkerCtrl
{
public:
    // The count goes up only once the base is built: a base constructor that throws leaves it
    // unchanged, and no destructor of this class runs to lower it.
    SitewalkerControlObject() { ++live_objects; }

protected:
    // Protected, so code outside cannot delete the object directly or put it on the stack.
    ~SitewalkerControlObject() override { --live_objects; }
};

// The property page's object: the container gives it the control and a parent widget, and the
// page edits the control's properties by name.
class CSitewalkerPropPageObject final : public DispatchObject<IDispatch>,
                                        public IControlPropertyPage
{
public:
    CSitewalkerPropPageObject() : DispatchObject({}) { ++live_objects; }

    // The cast decides which base's address goes out: the two bases lie at different places in the
    // object, and a caller asking for IControlPropertyPage needs that one. Other ids are left to
    // DispatchObject.
    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        if (riid == IID_IControlPropertyPage)
            return answer_query(out, static_cast<IControlPropertyPage*>(this));
        return DispatchObject::QueryInterface(riid, out);
    }
    // Both bases lead to the one count in DispatchObject, so a reference taken through one
    // interface may be given back through the other.
    ULONG AddRef() override { return DispatchObject::AddRef(); }
    ULONG Release() override { return DispatchObject::Release(); }

    // Works before and after Activate: the object is kept for a page still to be made, and a page
    // already open is told at once.
    HRESULT SetObject(IDispatch* dispatch) override
    {
        object = ComPtr<IDispatch>(dispatch);
        if (page)
            page->SetObject(dispatch);
        return S_OK;
    }
    // One page at a time: a second call fails with E_UNEXPECTED until Deactivate, or the parent's
    // end, has removed the first page.
    HRESULT Activate(QWidget* parent) override
    {
        if (page)
            return E_UNEXPECTED;
        try {
            page = new CSitewalkerPropPage(CSitewalkerCtrl::PropertyPageFields(), parent);
            // Under a parent the page must be a plain child widget; a window type would make it
            // open as a window of its own. Without a parent it stays top-level.
            if (parent)
                page->setWindowFlags(Qt::Widget);
            // The object goes in before the load that reads from it, and the page is shown last,
            // with its fields already filled.
            page->SetObject(object.get());
            page->LoadFromObject();
            page->show();
            return S_OK;
        } catch (...) {
            // No exception may cross the COM boundary, so whatever is thrown here reaches the
            // container as a result code.
            return E_OUTOFMEMORY;
        }
    }
    HRESULT Apply() override { return page ? page->ApplyToObject() : E_UNEXPECTED; }
    HRESULT Deactivate() override
    {
        // The QPointer turns null with the deletion, so Activate can make a new page afterwards.
        // Without a page this deletes null, which does nothing.
        delete page.data();
        return S_OK;
    }
    QWidget* GetPageWindow() override { return page.data(); }

protected:
    ~CSitewalkerPropPageObject() override
    {
        // A container may drop its last reference without calling Deactivate; an open page then
        // goes with the object.
        delete page.data();
        --live_objects;
    }

    // The page object has no automation members of its own, so any dispatch id that arrives here
    // is unknown.
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ComPtr<IDispatch> object;
    QPointer<CSitewalkerPropPage> page; // owned; its parent may take it along first
};

std::string own_path()
{
    // The function's own address lies inside this library, so the lookup yields the library's file
    // and not that of the host program.
    return ModuleFileName(reinterpret_cast<const void*>(&own_path));
}

// One class's keys and its ProgID's; `control` adds what a control's container reads.
bool register_class(const CLSID& clsid, const char* prog_id, const char* type_name, bool control)
{
    const std::string path = own_path();
    const std::string id = StringFromCLSID(clsid);
    RegKey key;
    // The chain stops at the first write that fails; what was written before it stays in the
    // registry.
    if (key.Create(HKEY_CLASSES_ROOT, "CLSID\\" + id) != ERROR_SUCCESS ||
        key.SetString("", type_name) != ERROR_SUCCESS ||
        key.SetKeyValue("InprocServer32", path) != ERROR_SUCCESS ||
        key.SetKeyValue("ProgID", prog_id) != ERROR_SUCCESS)
        return false;
    // This step must follow the chain above, which creates InprocServer32. "Apartment" tells COM
    // that the objects belong to the single-threaded apartment that creates them.
    RegKey server;
    if (server.Open(key, "InprocServer32", RegAccess::All) != ERROR_SUCCESS ||
        server.SetString("ThreadingModel", "Apartment") != ERROR_SUCCESS)
        return false;
    if (control) {
        // MiscStatus\1 holds the status bits for the content aspect (DVASPECT_CONTENT is 1), and
        // the plain MiscStatus value answers for the other aspects. Version is joined as major,
        // point, minor, so 1 and 0 would give "1.0".
        if (key.SetKeyValue("Control", "") != ERROR_SUCCESS ||
            key.SetKeyValue("Insertable", "") != ERROR_SUCCESS ||
            key.SetKeyValue("ToolboxBitmap32", path + ", 1") != ERROR_SUCCESS ||
            key.SetKeyValue("MiscStatus", "0") != ERROR_SUCCESS ||
            key.SetKeyValue("MiscStatus\\1", std::to_string(SitewalkerMiscStatus)) !=
                ERROR_SUCCESS ||
            key.SetKeyValue("TypeLib", StringFromCLSID(LIBID_SITEWALKERLib)) != ERROR_SUCCESS ||
            key.SetKeyValue("Version", std::to_string(SitewalkerTypeLibMajor) + "." +
                                           std::to_string(SitewalkerTypeLibMinor)) != ERROR_SUCCESS)
            return false;
    }
    // The way back from the name: the class key above names its ProgID, and this key leads from
    // the ProgID to the class id, which clients creating by name need.
    RegKey prog;
    return prog.Create(HKEY_CLASSES_ROOT, prog_id) == ERROR_SUCCESS &&
           prog.SetString("", type_name) == ERROR_SUCCESS &&
           prog.SetKeyValue("CLSID", id) == ERROR_SUCCESS;
}

bool unregister_class(const CLSID& clsid, const char* prog_id)
{
    RegKey root;
    if (root.Open(HKEY_CLASSES_ROOT, "", RegAccess::All) != ERROR_SUCCESS)
        return false;
    // Both deletions are tried before either result is judged, so a failure of the first does not
    // keep the second from running. A key that is already gone counts as removed, which lets a
    // repeated call succeed.
    const long a = root.DeleteKey("CLSID\\" + StringFromCLSID(clsid));
    const long b = root.DeleteKey(prog_id);
    return (a == ERROR_SUCCESS || a == ERROR_FILE_NOT_FOUND) &&
           (b == ERROR_SUCCESS || b == ERROR_FILE_NOT_FOUND);
}

} // namespace

// COM calls this to get the factory for one of the two classes. `out` is cleared first, so each
// later failure leaves the caller with null and not a stale pointer.
extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    try {
        ComPtr<IClassFactory> factory;
        if (clsid == CLSID_Sitewalker)
            factory = ComPtr<IClassFactory>(ClassFactory::of<SitewalkerControlObject>());
        else if (clsid == CLSID_SitewalkerPropPage)
            factory = ComPtr<IClassFactory>(ClassFactory::of<CSitewalkerPropPageObject>());
        else
            return CLASS_E_CLASSNOTAVAILABLE;
        // The factory itself decides whether it supports `riid`; its refusal is passed on
        // unchanged.
        return factory->QueryInterface(riid, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

extern "C" HRESULT DllCanUnloadNow()
{
    // S_OK permits COM to unload the library. With an object still alive that would take away the
    // code its methods run in, hence S_FALSE.
    return live_objects == 0 ? S_OK : S_FALSE;
}

// Registers the type library, then the classes, then the categories. The result tells which of the
// first two stages failed; later stages are then not tried.
extern "C" HRESULT DllRegisterServer()
{
    try {
        // The library's own path is registered as the type library's file.
        if (FAILED(RegisterTypeLib(LIBID_SITEWALKERLib, SitewalkerTypeLibMajor,
                                   SitewalkerTypeLibMinor, SitewalkerTypeLibLocale,
                                   SitewalkerTypeLibHelp, own_path())))
            return SELFREG_E_TYPELIB;
        if (!register_class(CLSID_Sitewalker, SitewalkerCtrlProgID, SitewalkerCtrlTypeName, true) ||
            !register_class(CLSID_SitewalkerPropPage, SitewalkerPropPageProgID,
                            SitewalkerPropPageTypeName, false))
            return SELFREG_E_CLASS;
        // The categories only tell containers what the control claims; failing them leaves the
        // control usable, so they never fail the registration.
        if (FAILED(RegisterCategory(CATID_SafeForScripting, 1033,
                                    "Controls that are safely scriptable")))
            OutputDebugString("Failed to create component category (scriptable)!\n");
        if (FAILED(RegisterCategory(CATID_SafeForInitializing, 1033,
                                    "Controls safely initializable from persistent data")))
            OutputDebugString("Failed to create component category (persistence)!\n");
        // The class is linked to each category only after the attempt to create that category
        // above.
        if (FAILED(RegisterClassImplCategory(CLSID_Sitewalker, CATID_SafeForScripting)))
            OutputDebugString("Failed to register control as safe for scripting!\n");
        if (FAILED(RegisterClassImplCategory(CLSID_Sitewalker, CATID_SafeForInitializing)))
            OutputDebugString("Failed to register control as safe for initializing!\n");
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

// Takes the steps in the same order as the registration. A type library that cannot be
// unregistered ends it before any class key is touched.
extern "C" HRESULT DllUnregisterServer()
{
    try {
        if (FAILED(UnRegisterTypeLib(LIBID_SITEWALKERLib, SitewalkerTypeLibMajor,
                                     SitewalkerTypeLibMinor, 0)))
            return SELFREG_E_TYPELIB;
        // If the control's keys cannot be removed, those of the property page are not tried. The
        // category results below are dropped, so they cannot fail the call.
        if (!unregister_class(CLSID_Sitewalker, SitewalkerCtrlProgID) ||
            !unregister_class(CLSID_SitewalkerPropPage, SitewalkerPropPageProgID))
            return SELFREG_E_CLASS;
        (void)UnRegisterClassImplCategory(CLSID_Sitewalker, CATID_SafeForScripting);
        (void)UnRegisterClassImplCategory(CLSID_Sitewalker, CATID_SafeForInitializing);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}
