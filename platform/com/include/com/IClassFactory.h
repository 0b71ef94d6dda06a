#pragma once

#include <com/IUnknown.h>

// A class object: makes the instances of one class.
class IClassFactory : public IUnknown
{
public:
    static constexpr IID iid() { return make_guid("00000001-0000-0000-C000-000000000046"); }

    // Makes a new instance and gives its interface `riid`. An `outer` object asks for aggregation;
    // classes that do not support it answer CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** out) = 0;
    // Keeps the server loaded while `lock` is true, whether or not objects exist.
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

constexpr IID IID_IClassFactory = IClassFactory::iid();
