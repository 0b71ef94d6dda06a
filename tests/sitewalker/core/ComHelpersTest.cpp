// Late-bound calls by name and the running-or-new object lookup, on objects of this process.
#include <sitewalker/core/ComHelpers.h>

#include <support/PlatformFixture.h>

#include <com/Com.h>

#include <gtest/gtest.h>

namespace {

// Exercises two helpers against a small COM object that lives in the test process: calling a
// member by its name, and fetching an object that is either already running or newly made.
// HostObject counts its constructions and destructions in two globals, and the lookup test reads
// them to tell a reused object from a new one and to find a leaked reference. The fixture clears
// the counts before each test and expects no live object once COM is shut down.
constexpr CLSID CLSID_Host = make_guid("5A1B2C3D-0000-4000-8000-00000000A001");
constexpr CLSID CLSID_Missing = make_guid("5A1B2C3D-0000-4000-8000-00000000A002");
constexpr IID IID_Other = make_guid("5A1B2C3D-0000-4000-8000-00000000A003");

int live_hosts = 0;
// Only ever goes up within a test, unlike `live_hosts`, so it shows a needless creation even when
// the extra object is already gone.
int made_hosts = 0;

// A host object with one method that answers and one that fails.
class HostObject final : public DispatchObject<>
{
public:
    // The third name is 511 characters long. A test asks for 600 of the same character and must
    // arrive at member 7, which works only if the helper cuts names to 511.
    HostObject()
        : DispatchObject({{"NewToolbarReceived", 5}, {"Broken", 6}, {std::string(511, 'x'), 7}})
    {
        ++live_hosts;
        ++made_hosts;
    }
    ~HostObject() { --live_hosts; }
    std::vector<VARIANT> last_args;

protected:
    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override
    {
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        // Kept before the failing member is sorted out, so the arguments of a failed call are
        // recorded too.
        last_args = args;
        if (member == 6)
            return E_FAIL;
        result = VARIANT::I4(member == 5 ? 7 : 8);
        return S_OK;
    }
};

class ComHelpersTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        ASSERT_EQ(CoInitialize(), S_OK);
        live_hosts = made_hosts = 0;
    }
    // The test body's pointers are gone by now and COM has dropped what it held, so a count other
    // than zero means a reference was never released.
    void TearDown() override
    {
        CoUninitialize();
        EXPECT_EQ(live_hosts, 0);
        PlatformFixture::TearDown();
    }
};

} // namespace

TEST_F(ComHelpersTest, InvokeByNameAnswersTheLookup)
{
    ComPtr<HostObject> host(new HostObject);
    // `hr` tells whether the name was found, not how the call went: "Broken" is found, its call
    // fails, and the answer is still S_OK with an empty result. VT_EMPTY leaves the result's type
    // alone, while VT_BSTR turns the number 7 into the text "7". The second row also shows that
    // names match without regard to case.
    const struct
    {
        std::string name;
        VARTYPE type;
        HRESULT hr;
        VARIANT want;
    } cases[] = {
        {"NewToolbarReceived", VT_EMPTY, S_OK, VARIANT::I4(7)},
        {"newtoolbarreceived", VT_BSTR, S_OK, VARIANT::Bstr("7")},
        {"Broken", VT_I4, S_OK, VARIANT()},
        {"Missing", VT_I4, DISP_E_UNKNOWNNAME, VARIANT()},
        {std::string(600, 'x'), VT_I4, S_OK, VARIANT::I4(8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        VARIANT result;
        EXPECT_EQ(InvokeByName(host.get(), c.name, c.type, &result,
                               {VARIANT::Bstr("bar"), VARIANT::I4(3)}),
                  c.hr);
        EXPECT_EQ(result.vt(), c.want.vt());
        EXPECT_EQ(result.lVal(), c.want.lVal());
        EXPECT_EQ(result.bstrVal(), c.want.bstrVal());
    }
    // These are the arguments of the last row's call; the object sees them in the order in which
    // the caller listed them.
    ASSERT_EQ(host->last_args.size(), 2u);
    EXPECT_EQ(host->last_args[0].bstrVal(), "bar");
    EXPECT_EQ(host->last_args[1].lVal(), 3);
    EXPECT_EQ(InvokeByName(nullptr, "NewToolbarReceived", VT_EMPTY, nullptr), E_POINTER);
}

TEST_F(ComHelpersTest, GetOrCreateObjectTakesTheRunningOneElseMakesOne)
{
    ComPtr<IClassFactory> factory(ClassFactory::of<HostObject>());
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Host, factory.get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    {
        // The block ends the only reference the test holds, so the count after it shows whether
        // the lookup kept one.
        ComPtr<IDispatch> made;
        ASSERT_EQ(GetOrCreateObject(CLSID_Host, IID_IDispatch, made.put_void()), S_OK);
        EXPECT_EQ(made_hosts, 1);
        EXPECT_EQ(live_hosts, 1);
    }
    EXPECT_EQ(live_hosts, 0) << "no reference of the lookup's own is left";

    ComPtr<HostObject> running(new HostObject);
    DWORD active = 0;
    // A weak registration holds no counted reference, so `running` must stay alive until the
    // object is revoked below.
    ASSERT_TRUE(
        SUCCEEDED(RegisterActiveObject(running.get(), CLSID_Host, ACTIVEOBJECT_WEAK, &active)));
    ComPtr<IDispatch> found;
    ASSERT_EQ(GetOrCreateObject(CLSID_Host, IID_IDispatch, found.put_void()), S_OK);
    EXPECT_EQ(found.get(), static_cast<IDispatch*>(running.get()));
    EXPECT_EQ(made_hosts, 2) << "the running object, no new one";

    // Starts as a non-null pointer so that the checks below prove the lookup clears it on failure.
    // The first failure finds the host but not the interface, the second finds no class at all.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetOrCreateObject(CLSID_Host, IID_Other, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(GetOrCreateObject(CLSID_Missing, IID_IDispatch, &none), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none, nullptr);

    found.reset();
    EXPECT_EQ(RevokeActiveObject(active), S_OK);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}
