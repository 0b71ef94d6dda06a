/*
 * Checks how the COM runtime registers and finds objects of its own process: class objects,
 * running objects, external locks, and the lookup from a program id to a class id. Most tests
 * register something under one class id, ask for it, then revoke it by its cookie and ask again.
 * Reference counts, read between the steps, show who holds an object at that moment. The fixture
 * starts the runtime before a test and ends it afterwards, so a test that shuts it down has to
 * start it again.
 */
#include "ComFixture.h"

#include <com/Com.h>

#include <gtest/gtest.h>

namespace {

// These tests register no server program for this id, so creating an instance depends on a class
// object registered by the test itself.
constexpr CLSID CLSID_Local = make_guid("C3D2A1B0-1111-4222-8333-444455556666");

// Answers every call with member not found, since the tests look only at its identity and its
// reference count. A new one starts without references; the first ComPtr around it brings the
// count to 1.
class Thing final : public DispatchObject<>
{
public:
    Thing() : DispatchObject({}) {}

protected:
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

class ClassObjectTest : public ComFixture
{
protected:
    HRESULT create(DWORD clsctx, ComPtr<IDispatch>& out, IUnknown* outer = nullptr)
    {
        return CoCreateInstance(CLSID_Local, outer, clsctx, IID_IDispatch, out.put_void());
    }
};

} // namespace

TEST_F(ClassObjectTest, RegisteredClassObjectMakesInstancesUntilRevoked)
{
    ComPtr<IClassFactory> factory(ClassFactory::of<Thing>());
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Local, factory.get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(reference_count(factory.get()), 2u); // the table holds one
    ComPtr<IDispatch> object;
    EXPECT_EQ(create(CLSCTX_ALL, object), S_OK);
    EXPECT_TRUE(object);

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // `object` is still alive here, yet only the test's own pointer is counted: an instance does
    // not keep its factory referenced.
    EXPECT_EQ(reference_count(factory.get()), 1u);
    // The failed request also empties `object`, which held the instance made before the revoke.
    EXPECT_EQ(create(CLSCTX_INPROC_SERVER, object), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(object);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
}

TEST_F(ClassObjectTest, RegistrationServesTheContextsItWasMadeFor)
{
    // The last two rows differ only in their flags: a local registration for multiple use also
    // answers in-process requests, one for separate use does not. The second row shows that the
    // widening does not work the other way round.
    const struct
    {
        const char* name;
        DWORD registered;
        DWORD flags;
        DWORD asked;
        bool found;
    } cases[] = {
        {"in-process for in-process", CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
         CLSCTX_INPROC_SERVER, true},
        {"in-process for local", CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, CLSCTX_LOCAL_SERVER,
         false},
        {"local for local", CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, CLSCTX_LOCAL_SERVER, true},
        {"local multiple use for in-process", CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
         CLSCTX_INPROC_SERVER, true},
        {"local separate use for in-process", CLSCTX_LOCAL_SERVER, REGCLS_MULTI_SEPARATE,
         CLSCTX_INPROC_SERVER, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IClassFactory> factory(ClassFactory::of<Thing>());
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(CLSID_Local, factory.get(), c.registered, c.flags, &cookie),
                  S_OK);
        ComPtr<IDispatch> object;
        const HRESULT hr = create(c.asked, object);
        EXPECT_EQ(SUCCEEDED(hr), c.found) << std::hex << hr;
        // Found here, the object is our own and no proxy.
        if (c.found) {
            EXPECT_EQ(reference_count(object.get()), 1u);
        }
        // The rows share one class id, so each registration has to go before the next row, or it
        // could answer in that row's place.
        EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    }
}

TEST_F(ClassObjectTest, ClassFactoryRefusesAggregation)
{
    ComPtr<IClassFactory> factory(ClassFactory::of<Thing>());
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Local, factory.get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    ComPtr<IDispatch> outer(new Thing);
    ComPtr<IDispatch> object;
    // A non-null outer object asks for aggregation, which is refused although the class is
    // registered.
    EXPECT_EQ(create(CLSCTX_INPROC_SERVER, object, outer.get()), CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(object);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ClassObjectTest, RunningObjectIsFoundUntilRevoked)
{
    ComPtr<IDispatch> object(new Thing);
    IUnknown* found = nullptr;
    EXPECT_EQ(GetActiveObject(CLSID_Local, nullptr, &found), MK_E_UNAVAILABLE);
    EXPECT_EQ(found, nullptr);

    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(object.get(), CLSID_Local, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    EXPECT_EQ(reference_count(object.get()), 2u);
    ASSERT_EQ(GetActiveObject(CLSID_Local, nullptr, &found), S_OK);
    EXPECT_EQ(static_cast<void*>(found), static_cast<void*>(object.get()));
    // The raw pointer carries a reference of its own, the third beside the test's and the table's.
    // Without this release the count after the revoke would be 2 instead of 1.
    found->Release();

    // A second registration of the class stays local: the first owns the name.
    ComPtr<IDispatch> second(new Thing);
    DWORD second_cookie = 0;
    // This is a success code: the registration stands and its cookie has to be revoked like the
    // first one.
    EXPECT_EQ(RegisterActiveObject(second.get(), CLSID_Local, ACTIVEOBJECT_WEAK, &second_cookie),
              MK_S_MONIKERALREADYREGISTERED);
    EXPECT_EQ(reference_count(second.get()), 1u); // weak: no reference held

    EXPECT_EQ(RevokeActiveObject(cookie), S_OK);
    EXPECT_EQ(reference_count(object.get()), 1u);
    EXPECT_EQ(RevokeActiveObject(cookie), E_INVALIDARG);
    // With the first registration gone, the lookup falls to the second, which was kept although it
    // did not get the name.
    ASSERT_EQ(GetActiveObject(CLSID_Local, nullptr, &found), S_OK);
    EXPECT_EQ(static_cast<void*>(found), static_cast<void*>(second.get()));
    found->Release();
    // A weak entry does not keep its object alive, so it is revoked while `second` still holds the
    // object.
    EXPECT_EQ(RevokeActiveObject(second_cookie), S_OK);
}

TEST_F(ClassObjectTest, RefusedRunningRegistrationHoldsNothing)
{
    ComPtr<IDispatch> object(new Thing);
    SetActiveObjectFailure(E_FAIL);
    // Starts at a value other than 0 to show that the refused call clears it.
    DWORD cookie = 7;
    EXPECT_EQ(RegisterActiveObject(object.get(), CLSID_Local, ACTIVEOBJECT_STRONG, &cookie),
              E_FAIL);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(reference_count(object.get()), 1u);
    IUnknown* found = nullptr;
    EXPECT_EQ(GetActiveObject(CLSID_Local, nullptr, &found), MK_E_UNAVAILABLE);
    SetActiveObjectFailure(S_OK);
    // Plain S_OK, not the already-registered code, shows that the refused attempt left no entry
    // behind.
    ASSERT_EQ(RegisterActiveObject(object.get(), CLSID_Local, ACTIVEOBJECT_WEAK, &cookie), S_OK);
    EXPECT_EQ(RevokeActiveObject(cookie), S_OK);
}

TEST_F(ClassObjectTest, ExternalLockHoldsOneReferenceUntilUnlocked)
{
    ComPtr<IDispatch> object(new Thing);
    // The second argument locks or unlocks: the count goes from 1 to 2 here and back to 1 with the
    // matching unlock.
    EXPECT_EQ(CoLockObjectExternal(object.get(), true, true), S_OK);
    EXPECT_EQ(reference_count(object.get()), 2u);
    EXPECT_EQ(CoLockObjectExternal(object.get(), false, true), S_OK);
    EXPECT_EQ(reference_count(object.get()), 1u);
    EXPECT_EQ(CoLockObjectExternal(nullptr, true, true), E_INVALIDARG);
}

TEST_F(ClassObjectTest, ProgIdGivesTheRegisteredClassId)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "Tevo.Application\\CLSID"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("", StringFromCLSID(CLSID_Local)), ERROR_SUCCESS);
    RegKey broken;
    ASSERT_EQ(broken.Create(HKEY_CLASSES_ROOT, "Broken.Application\\CLSID"), ERROR_SUCCESS);
    ASSERT_EQ(broken.SetString("", "not a class id"), ERROR_SUCCESS);

    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("Tevo.Application", clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Local);
    EXPECT_EQ(CLSIDFromProgID("tevo.application", clsid), S_OK); // key names ignore case
    // On the first pass `clsid` still holds the id found above, so the comparison with GUID_NULL
    // proves that a failed lookup clears it. A missing key and an unreadable id give the same
    // error.
    for (const char* prog_id : {"Missing.Application", "Broken.Application", ""}) {
        SCOPED_TRACE(prog_id);
        EXPECT_EQ(CLSIDFromProgID(prog_id, clsid), CO_E_CLASSSTRING);
        EXPECT_EQ(clsid, GUID_NULL);
    }
}

TEST_F(ClassObjectTest, LastUninitializeReleasesWhatTheTablesHeld)
{
    ComPtr<IClassFactory> factory(ClassFactory::of<Thing>());
    ComPtr<IDispatch> object(new Thing);
    DWORD class_cookie = 0, active_cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Local, factory.get(), CLSCTX_LOCAL_SERVER,
                                    REGCLS_MULTIPLEUSE, &class_cookie),
              S_OK);
    ASSERT_EQ(RegisterActiveObject(object.get(), CLSID_Local, ACTIVEOBJECT_STRONG, &active_cookie),
              S_OK);
    // The fixture already started the runtime, so this start only adds a level and answers
    // S_FALSE. The next uninitialize takes that level off and leaves the tables alone.
    EXPECT_EQ(CoInitialize(), S_FALSE);
    CoUninitialize(); // not the last
    EXPECT_EQ(reference_count(factory.get()), 2u);

    // Matches the fixture's own start and is therefore the last: both tables drop their
    // references, 2 to 1 for each object.
    CoUninitialize();
    EXPECT_EQ(reference_count(factory.get()), 1u);
    EXPECT_EQ(reference_count(object.get()), 1u);
    ComPtr<IDispatch> made;
    EXPECT_EQ(create(CLSCTX_ALL, made), CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoRevokeClassObject(class_cookie), CO_E_NOTINITIALIZED);

    // Started again, the runtime has forgotten the old registrations and their bus names.
    ASSERT_EQ(CoInitialize(), S_OK);
    EXPECT_EQ(create(CLSCTX_INPROC_SERVER, made), REGDB_E_CLASSNOTREG);
    DWORD again = 0;
    EXPECT_EQ(CoRegisterClassObject(CLSID_Local, factory.get(), CLSCTX_LOCAL_SERVER,
                                    REGCLS_MULTIPLEUSE, &again),
              S_OK);
    EXPECT_EQ(CoRevokeClassObject(again), S_OK);
}
