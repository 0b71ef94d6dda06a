/*
 * Drives a small DispatchObject subclass through name lookup, method calls, property access and
 * interface queries, checking results and error codes. The tests use the Disp helpers or call
 * IDispatch directly with parameters built by hand; a request that the base class accepts ends in
 * the subclass's Call. What Call records or stores can then be read back through a raw pointer,
 * while a ComPtr keeps the object alive.
 */
#include "ComFixture.h"

#include <com/Com.h>

#include <gtest/gtest.h>

namespace {

// Keeps what it was called with, for the tests to look at.
class Recorder final : public DispatchObject<>
{
public:
    Recorder() : DispatchObject({{"Join", 3}, {"Number", 1}}) {}
    std::vector<VARIANT> last_args;
    WORD last_flags = 0;
    int number = 0;

protected:
    // Argument index 0 is the first one in call order, whichever way the caller passed them. Join
    // is answered whatever the flags are; Number needs them to tell a put from a get.
    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override
    {
        last_args = args;
        last_flags = flags;
        VARIANT a, b;
        if (member == 3) {
            // A missing argument ends here just like one that cannot become text, so a call with
            // one text gives the same code as a call with a wrong type.
            if (FAILED(argument(args, 0, VT_BSTR, a)) || FAILED(argument(args, 1, VT_BSTR, b)))
                return DISP_E_TYPEMISMATCH;
            result = VARIANT::Bstr(a.bstrVal() + b.bstrVal());
            return S_OK;
        }
        if (member == 1 && (flags & DISPATCH_PROPERTYPUT)) {
            const HRESULT hr = argument(args, 0, VT_I4, a);
            number = a.lVal();
            return hr;
        }
        if (member == 1) {
            result = VARIANT::I4(number);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
};

} // namespace

TEST(DispatchObjectTest, NamesIgnoreCaseAndUnknownNamesAreReported)
{
    ComPtr<IDispatch> object(new Recorder);
    DISPID id = 0;
    EXPECT_EQ(DispGetIDOfName(object.get(), "jOIN", id), S_OK);
    EXPECT_EQ(id, 3);
    // A prefix of a known name is no match, and the 3 left by the lookup above is overwritten.
    EXPECT_EQ(DispGetIDOfName(object.get(), "Joi", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    const char* names[] = {"Join", "first"};
    DISPID ids[2] = {0, 0};
    // One unknown name fails the whole call, yet the known name beside it still gets its id.
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST(DispatchObjectTest, AnInterfaceIdOtherThanNullIsRefused)
{
    ComPtr<IDispatch> object(new Recorder);
    const char* names[] = {"Join"};
    DISPID id = 0;
    // This parameter is reserved and must be IID_NULL, so even the id of an interface the object
    // does have is refused.
    EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, LOCALE_USER_DEFAULT, &id),
              DISP_E_UNKNOWNINTERFACE);
    DISPPARAMS none;
    EXPECT_EQ(
        object->Invoke(1, IID_IDispatch, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, nullptr),
        DISP_E_UNKNOWNINTERFACE);
}

TEST(DispatchObjectTest, MethodArgumentsArriveInCallOrder)
{
    auto* recorder = new Recorder;
    ComPtr<IDispatch> object(recorder);
    VARIANT result;
    EXPECT_EQ(DispCallMethod(object.get(), 3, {VARIANT::Bstr("ab"), VARIANT::Bstr("cd")}, &result),
              S_OK);
    EXPECT_EQ(result.bstrVal(), "abcd");
    EXPECT_EQ(recorder->last_flags, DISPATCH_METHOD);

    // Built by hand the way automation passes them: the last argument first.
    VARIANT reversed[] = {VARIANT::Bstr("2"), VARIANT::Bstr("1")};
    // Two arguments, none named. Element 1 is the first in call order, so Join sees "1" and then
    // "2".
    DISPPARAMS params{reversed, nullptr, 2, 0};
    EXPECT_EQ(object->Invoke(3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result),
              S_OK);
    EXPECT_EQ(result.bstrVal(), "12");
}

TEST(DispatchObjectTest, PropertyPutTakesTheValueNamedPropertyPut)
{
    auto* recorder = new Recorder;
    ComPtr<IDispatch> object(recorder);
    // The text "41" is read back as a number because the recorder asks for its argument as I4.
    EXPECT_EQ(DispPutProperty(object.get(), 1, VARIANT::Bstr("41")), S_OK);
    VARIANT value;
    EXPECT_EQ(DispGetProperty(object.get(), 1, value), S_OK);
    EXPECT_EQ(value.lVal(), 41);

    VARIANT arg = VARIANT::I4(5);
    DISPPARAMS unnamed{&arg, nullptr, 1, 0};
    EXPECT_EQ(
        object->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &unnamed, nullptr),
        DISP_E_PARAMNOTFOUND);
    DISPID named = 7;
    DISPPARAMS named_method{&arg, &named, 1, 1};
    EXPECT_EQ(
        object->Invoke(3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &named_method, nullptr),
        DISP_E_NONAMEDARGS);
    // Still 41 and not 5: the put without a named value was refused before it could reach the
    // setter.
    EXPECT_EQ(recorder->number, 41);
}

TEST(DispatchObjectTest, MissingAndMismatchedArgumentsAreReported)
{
    ComPtr<IDispatch> object(new Recorder);
    VARIANT result;
    EXPECT_EQ(DispCallMethod(object.get(), 3, {VARIANT::Bstr("only")}, &result),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(DispCallMethod(object.get(), 99, {}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(DispGetProperty(nullptr, 1, result), E_POINTER);
}

TEST(DispatchObjectTest, AnswersOnlyItsOwnInterfaces)
{
    ComPtr<IDispatch> object(new Recorder);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(object.as(unknown), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(object.get()));
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(object.as(factory), E_NOINTERFACE);
    EXPECT_FALSE(factory);
    // Starts at 9 so that the expected 0 must have been written by the call.
    unsigned count = 9;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}
