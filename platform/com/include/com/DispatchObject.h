#pragma once

#include <com/IDispatch.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// One member of an automation object's name table.
struct DispatchMember
{
    std::string name;
    DISPID id = DISPID_UNKNOWN;
};

// The most an automation object served here takes from one call: a text argument of
// MaxCallText bytes (a few kilobytes hold every real one: a session code and its arguments, a
// page address, a user name) and, in one name lookup, MaxCallNames names (a member and the
// names of its arguments). A call over either is refused with E_INVALIDARG, before anything is
// built for it.
inline constexpr std::size_t MaxCallText = 4096;
inline constexpr unsigned MaxCallNames = 64;

namespace com_detail {
HRESULT names_to_ids(const std::vector<DispatchMember>& members, const IID& riid,
                     const char* const* names, unsigned count, DISPID* ids);
HRESULT unpack_arguments(const IID& riid, WORD flags, const DISPPARAMS* params,
                         std::vector<VARIANT>& args);
HRESULT coerce_argument(const std::vector<VARIANT>& args, std::size_t index, VARTYPE vt,
                        VARIANT& out);
} // namespace com_detail

// The base of the automation objects this system serves: the reference count (starting at 0),
// QueryInterface for IUnknown, IDispatch and `Interface`, names from a member table, and Invoke
// turned into one Call with the arguments in call order. `Interface` is IDispatch or a dual
// interface derived from it; its own methods the subclass implements. No type information.
template <class Interface = IDispatch> class DispatchObject : public Interface
{
public:
    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        return answer_query(
            out, (riid == IID_IUnknown || riid == IID_IDispatch || riid == Interface::iid())
                     ? static_cast<Interface*>(this)
                     : nullptr);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        return release_reference(refs, [this] { delete this; });
    }
    HRESULT GetTypeInfoCount(unsigned* count) override { return no_type_info_count(count); }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo** info) override { return no_type_info(info); }
    HRESULT GetIDsOfNames(const IID& riid, const char* const* names, unsigned count, LCID,
                          DISPID* ids) override
    {
        return com_detail::names_to_ids(members, riid, names, count, ids);
    }
    HRESULT Invoke(DISPID member, const IID& riid, LCID, WORD flags, DISPPARAMS* params,
                   VARIANT* result) override
    {
        std::vector<VARIANT> args;
        const HRESULT hr = com_detail::unpack_arguments(riid, flags, params, args);
        if (FAILED(hr))
            return hr;
        VARIANT value;
        const HRESULT called = Call(member, flags, args, value);
        if (result)
            *result = std::move(value);
        return called;
    }

protected:
    explicit DispatchObject(std::vector<DispatchMember> members) : members(std::move(members)) {}
    virtual ~DispatchObject() = default;

    // Answers one call of `member`: `args` in call order (for a property put, the value alone),
    // `result` empty on entry. DISP_E_MEMBERNOTFOUND for members the object does not have.
    virtual HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args,
                         VARIANT& result) = 0;

    // Argument `index` converted to `vt`: DISP_E_BADPARAMCOUNT when there is no such argument,
    // DISP_E_TYPEMISMATCH (or DISP_E_OVERFLOW) when it does not convert.
    static HRESULT argument(const std::vector<VARIANT>& args, std::size_t index, VARTYPE vt,
                            VARIANT& out)
    {
        return com_detail::coerce_argument(args, index, vt, out);
    }

private:
    std::vector<DispatchMember> members;
    std::atomic<ULONG> refs{0};
};
