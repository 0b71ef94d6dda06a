// The IUnknown of the tests' own COM objects: each interface is handed out for its own id, the
// first also for IUnknown (and for IDispatch where it is an automation interface), and the object
// deletes itself with its last reference, whichever thread drops it.
//
//     class Holder final : public TestComObject<Holder, IControlSite, IServiceProvider>
//
// NamelessDispatchObject adds IDispatch's members for an object that is called only through its
// interfaces' own methods: no type information, no names, no members to invoke.
#pragma once

#include <com/IDispatch.h>
#include <com/IUnknown.h>

#include <atomic>
#include <type_traits>

template <class Self, class First, class... Others>
class TestComObject : public First, public Others...
{
public:
    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == First::iid() ||
            (std::is_base_of_v<IDispatch, First> && riid == IID_IDispatch))
            return answer_query(out, static_cast<First*>(this));
        HRESULT answer = E_NOINTERFACE;
        const bool found =
            ((riid == Others::iid() && (answer = answer_query(out, static_cast<Others*>(this)), true)) ||
             ...);
        return found ? answer : answer_query(out, static_cast<First*>(nullptr));
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        return release_reference(refs, [this] { delete static_cast<Self*>(this); });
    }

protected:
    ~TestComObject() = default;

private:
    std::atomic<ULONG> refs{0};
};

template <class Self, class First, class... Others>
class NamelessDispatchObject : public TestComObject<Self, First, Others...>
{
public:
    HRESULT GetTypeInfoCount(unsigned* count) override { return no_type_info_count(count); }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo** info) override { return no_type_info(info); }
    HRESULT GetIDsOfNames(const IID&, const char* const*, unsigned, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

protected:
    ~NamelessDispatchObject() = default;
};
