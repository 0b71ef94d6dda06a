// The IUnknown of the tests' own COM objects that offer two interfaces: each is handed out for
// its own id, the first also for IUnknown, and the object deletes itself with its last reference.
//
//     class Holder final : public TwoInterfaceObject<Holder, IControlSite, IServiceProvider>
#pragma once

#include <com/IUnknown.h>

template <class Self, class First, class Second>
class TwoInterfaceObject : public First, public Second
{
public:
    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == First::iid())
            return answer_query(out, static_cast<First*>(this));
        if (riid == Second::iid())
            return answer_query(out, static_cast<Second*>(this));
        return answer_query(out, static_cast<First*>(nullptr));
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        return release_reference(refs, [this] { delete static_cast<Self*>(this); });
    }

protected:
    ~TwoInterfaceObject() = default;

private:
    ULONG refs = 0;
};
