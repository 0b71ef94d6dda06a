#pragma once

#include <com/IClassFactory.h>

#include <atomic>
#include <functional>

// A class object over a function that makes the instances: the function gets the interface
// asked for and answers as QueryInterface does (a new object with that interface, or a failure
// code that the factory passes on). Aggregation is not supported. Starts with no reference; the
// registration (or the caller's ComPtr) holds it.
class ClassFactory final : public IClassFactory
{
public:
    using Creator = std::function<HRESULT(const IID& riid, void** out)>;

    explicit ClassFactory(Creator create);

    // A factory of `new T`, where T is an object that starts with no reference.
    template <class T> static ClassFactory* of()
    {
        return new ClassFactory([](const IID& riid, void** out) -> HRESULT {
            T* object = new T;
            object->AddRef();
            const HRESULT hr = object->QueryInterface(riid, out);
            object->Release();
            return hr;
        });
    }

    HRESULT QueryInterface(const IID& riid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** out) override;
    HRESULT LockServer(bool lock) override;

private:
    ~ClassFactory() = default;

    Creator create;
    std::atomic<ULONG> refs{0};
    std::atomic<int> locks{0};
};
