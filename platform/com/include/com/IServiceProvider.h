#pragma once

#include <com/IUnknown.h>

// Finds a service an object offers beside its own interfaces: a container's site hands out what
// the container provides (its downloads, its browser) by a service id.
class IServiceProvider : public IUnknown
{
public:
    static constexpr IID iid() { return make_guid("6D5140C1-7436-11CE-8034-00AA006009FA"); }

    // The interface `riid` of the service `service`, with a reference added; E_NOINTERFACE (and
    // a null `out`) when the service is not offered or lacks that interface.
    virtual HRESULT QueryService(const GUID& service, const IID& riid, void** out) = 0;

protected:
    ~IServiceProvider() = default;
};

constexpr IID IID_IServiceProvider = IServiceProvider::iid();
