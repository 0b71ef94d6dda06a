#pragma once

#include <com/Guid.h>
#include <com/HResult.h>

// The root of every COM interface. Objects count their references: AddRef for each copy of the
// pointer handed out, Release when done; the last Release deletes the object.
//
// The interfaces are abstract classes without a virtual destructor, so that their slots lie in the
// order declared (a caller may count on "the first method after those of IDispatch"). Every
// interface names its own identifier as `iid()`, which ComPtr and the QueryInterface helpers use.
// Identifiers are functions and constants of internal linkage, never inline variables: the
// compiler gives those unique symbols, and a library holding one can no longer be unloaded.
class IUnknown
{
public:
    static constexpr IID iid() { return make_guid("00000000-0000-0000-C000-000000000046"); }

    // Gives the interface `riid` with a reference added, or E_NOINTERFACE and a null `out`.
    virtual HRESULT QueryInterface(const IID& riid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

constexpr IID IID_IUnknown = IUnknown::iid();

// QueryInterface's answer: `self` (the interface asked for, or null when the object has none of
// that id) with a reference added, or E_NOINTERFACE and a null `out`; E_POINTER for no `out`.
template <class Interface> HRESULT answer_query(void** out, Interface* self)
{
    if (!out)
        return E_POINTER;
    *out = self;
    if (!self)
        return E_NOINTERFACE;
    self->AddRef();
    return S_OK;
}

// Release for an object that counts its own references in `refs`: one less, and `destroy` (the
// object's `delete this`) called with the last. The references left.
template <class Count, class Destroy> ULONG release_reference(Count& refs, Destroy&& destroy)
{
    const ULONG left = --refs;
    if (left == 0)
        destroy();
    return left;
}
