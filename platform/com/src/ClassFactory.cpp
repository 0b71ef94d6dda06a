/*
 * Implements a reference-counted class object that passes each creation to a stored function and
 * turns what that function throws into a result code.
 */
#include <com/ClassFactory.h>

ClassFactory::ClassFactory(Creator create) : create(std::move(create)) {}

HRESULT ClassFactory::QueryInterface(const IID& riid, void** out)
{
    return answer_query(out, (riid == IID_IUnknown || riid == IID_IClassFactory)
                                 ? static_cast<IClassFactory*>(this)
                                 : nullptr);
}

ULONG ClassFactory::AddRef()
{
    return ++refs;
}

ULONG ClassFactory::Release()
{
    return release_reference(refs, [this] { delete this; });
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& riid, void** out)
{
    // Nulled before anything can fail, so a refused aggregation leaves no stale pointer.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    try {
        return create(riid, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT ClassFactory::LockServer(bool lock)
{
    // An unlock at zero is ignored, so surplus unlocks do not drive the count negative.
    if (lock)
        ++locks;
    else if (locks > 0)
        --locks;
    return S_OK;
}
