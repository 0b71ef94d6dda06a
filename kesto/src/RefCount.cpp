#include <kesto/RefCount.h>

#include <algorithm>

namespace {

// Pops one handle at a time: a handle told of the death may itself let go of other objects or
// of this one, which changes the list.
void empty_all(RefList& refs, const RefCount* count)
{
    while (RefCountRef* ref = refs.pop())
        ref->disable_ref(count);
}

} // namespace

bool RefCount::can_destroy()
{
    if (get_refcount() < 0)
        return false;
    disable();
    return true;
}

RefCount::~RefCount() = default;

void RefCount::replace_ref(RefCountRef* old_ref, RefCountRef* new_ref)
{
    // Registered first, so that the count never passes through zero.
    (void)connect_ref(new_ref);
    (void)disconnect_ref(old_ref);
}

RefList::~RefList()
{
    if (items != local)
        delete[] items;
}

void RefList::grow()
{
    auto* grown = new RefCountRef*[std::size_t(capacity) * 2];
    std::copy(items, items + count, grown);
    if (items != local)
        delete[] items;
    items = grown;
    capacity *= 2;
}

template <int disabled_count> ListedRefCount<disabled_count>::~ListedRefCount()
{
    disable();
    disable_refs();
}

template <int disabled_count> int ListedRefCount<disabled_count>::connect_ref(RefCountRef* ref)
{
    refs.push(ref);
    if (disabled)
        return -1;
    return refs.size();
}

template <int disabled_count> int ListedRefCount<disabled_count>::disconnect_ref(RefCountRef* ref)
{
    refs.forget(ref);
    if (disabled)
        return -1;
    return refs.size();
}

template <int disabled_count>
void ListedRefCount<disabled_count>::replace_ref(RefCountRef* old_ref, RefCountRef* new_ref)
{
    if (!refs.replace(old_ref, new_ref))
        (void)connect_ref(new_ref);
}

template <int disabled_count> void ListedRefCount<disabled_count>::disable()
{
    disabled = true;
}

template <int disabled_count> void ListedRefCount<disabled_count>::disable_refs()
{
    empty_all(refs, this);
}

template class ListedRefCount<-123>;
template class ListedRefCount<-1>;
