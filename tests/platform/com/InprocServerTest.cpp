/*
 * Follows an in-process server library through self-registration, creation, unloading and the
 * errors of a library that cannot serve. Creation goes from the ProgID to the class id, then to
 * the path stored under InprocServer32 and into the loaded library. Registration therefore has to
 * come before creation, and the objects of a library have to be released before
 * CoFreeUnusedLibraries can unload it.
 */
#include "ComFixture.h"

#include <com/Com.h>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

// Asks the loader without changing the answer: RTLD_NOLOAD gives a handle only if the library is
// already in the process. That handle counts as a reference, so it is closed again; otherwise the
// check itself would keep the library loaded.
bool library_loaded(const char* path)
{
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

class InprocServerTest : public ComFixture
{
protected:
    // Starts from the ProgID, so a missing ProgID entry fails here before any creation is tried.
    HRESULT create(ComPtr<IDispatch>& out)
    {
        CLSID clsid;
        const HRESULT hr = CLSIDFromProgID(ComTestPluginProgID, clsid);
        if (FAILED(hr))
            return hr;
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                out.put_void());
    }

    // Writes the path into the registry directly, so that a class can point to a library that
    // cannot register itself. A failed ASSERT leaves only this helper, not the calling test.
    void point_inproc_server_to(const std::string& path)
    {
        RegKey key;
        ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT,
                             "CLSID\\" + StringFromCLSID(CLSID_ComTestPlugin) + "\\InprocServer32"),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.SetString("", path), ERROR_SUCCESS);
    }
};

} // namespace

TEST_F(InprocServerTest, SelfRegisteredLibraryIsCreatedByProgIdAndAnswers)
{
    ASSERT_EQ(RegisterServerLibrary(COM_TEST_PLUGIN), S_OK);
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT,
                       "CLSID\\" + StringFromCLSID(CLSID_ComTestPlugin) + "\\InprocServer32"),
              ERROR_SUCCESS);
    std::string path;
    ASSERT_EQ(key.QueryString("", path), ERROR_SUCCESS);
    // The stored path is absolute and free of symbolic links, so it does not depend on the working
    // directory of the process that loads it.
    EXPECT_EQ(path, std::filesystem::canonical(COM_TEST_PLUGIN).string());

    ComPtr<IDispatch> object;
    ASSERT_EQ(create(object), S_OK);
    EXPECT_EQ(DispPutProperty(object.get(), 1, VARIANT::I4(21)), S_OK);
    VARIANT value;
    EXPECT_EQ(DispGetProperty(object.get(), 1, value), S_OK);
    EXPECT_EQ(value.lVal(), 21);
    EXPECT_EQ(DispCallMethod(object.get(), 2, {VARIANT::I4(8)}, &value), S_OK);
    EXPECT_EQ(value.lVal(), 16);

    // An object of the library is still alive here, which does not hinder unregistering.
    EXPECT_EQ(UnregisterServerLibrary(COM_TEST_PLUGIN), S_OK);
    object.reset();
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(ComTestPluginProgID, clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               object.put_void()),
              REGDB_E_CLASSNOTREG);
}

TEST_F(InprocServerTest, LibraryIsUnloadedOnlyWhenItAgrees)
{
    ASSERT_EQ(RegisterServerLibrary(COM_TEST_PLUGIN), S_OK);
    EXPECT_FALSE(library_loaded(COM_TEST_PLUGIN)); // registration gave its load back
    ComPtr<IDispatch> object;
    ASSERT_EQ(create(object), S_OK);
    EXPECT_TRUE(library_loaded(COM_TEST_PLUGIN));

    CoFreeUnusedLibraries(); // an object of the library is alive
    EXPECT_TRUE(library_loaded(COM_TEST_PLUGIN));
    VARIANT value;
    EXPECT_EQ(DispGetProperty(object.get(), 1, value), S_OK);

    object.reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(library_loaded(COM_TEST_PLUGIN));
    ASSERT_EQ(create(object), S_OK); // loaded again on demand
}

TEST_F(InprocServerTest, LibraryThatCannotServeIsReported)
{
    const std::string missing = top + "/missing.so";
    EXPECT_EQ(RegisterServerLibrary(missing), CO_E_DLLNOTFOUND);
    EXPECT_EQ(RegisterServerLibrary(COM_TEST_NO_ENTRY_LIBRARY), CO_E_ERRORINDLL);

    const struct
    {
        std::string path;
        HRESULT hr;
    } cases[] = {{missing, CO_E_DLLNOTFOUND}, {COM_TEST_NO_ENTRY_LIBRARY, CO_E_ERRORINDLL}};
    // Creation has to tell a missing file from an unusable one with the same codes as registration
    // did.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        point_inproc_server_to(c.path);
        ComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(CLSID_ComTestPlugin, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDispatch, object.put_void()),
                  c.hr);
        EXPECT_FALSE(object);
    }
}

TEST_F(InprocServerTest, ModuleFileNameNamesTheLibraryOfAnAddress)
{
    const std::string path = ModuleFileName(reinterpret_cast<const void*>(&CoCreateInstance));
    EXPECT_NE(path.find("libplatformcom.so"), std::string::npos) << path;
    EXPECT_EQ(path.front(), '/');
    // A null address lies in no library and gives an empty name instead of an error.
    EXPECT_EQ(ModuleFileName(nullptr), "");
}
