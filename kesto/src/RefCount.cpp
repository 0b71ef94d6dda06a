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

const int disabled_count = -123;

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

SimpleRefCount::SimpleRefCount(const SimpleRefCount& other) : RefCount(other) {}

SimpleRefCount& SimpleRefCount::operator=(const SimpleRefCount&)
{
    return *this;
}

SimpleRefCount::~SimpleRefCount()
{
    disable();
    disable_refs();
}

int SimpleRefCount::connect_ref(RefCountRef* ref)
{
    refs.push(ref);
    if (count < 0)
        return -1;
    return ++count;
}

int SimpleRefCount::disconnect_ref(RefCountRef* ref)
{
    bool known = refs.forget(ref);
    if (count < 0)
        return -1;
    if (known)
        --count;
    return count;
}

void SimpleRefCount::replace_ref(RefCountRef* old_ref, RefCountRef* new_ref)
{
    if (!refs.replace(old_ref, new_ref))
        (void)connect_ref(new_ref);
}

void SimpleRefCount::disable()
{
    count = disabled_count;
}

void SimpleRefCount::disable_refs()
{
    empty_all(refs, this);
}

SmartRefCount::SmartRefCount(const SmartRefCount& other) : RefCount(other) {}

SmartRefCount& SmartRefCount::operator=(const SmartRefCount&)
{
    return *this;
}

SmartRefCount::~SmartRefCount()
{
    disable();
    disable_refs();
}

int SmartRefCount::connect_ref(RefCountRef* ref)
{
    refs.push(ref);
    if (disabled)
        return -1;
    return refs.size();
}

int SmartRefCount::disconnect_ref(RefCountRef* ref)
{
    refs.forget(ref);
    if (disabled)
        return -1;
    return refs.size();
}

void SmartRefCount::replace_ref(RefCountRef* old_ref, RefCountRef* new_ref)
{
    if (!refs.replace(old_ref, new_ref))
        (void)connect_ref(new_ref);
}

void SmartRefCount::disable()
{
    disabled = true;
}

int SmartRefCount::get_refcount() const
{
    return disabled ? -1 : refs.size();
}

void SmartRefCount::disable_refs()
{
    empty_all(refs, this);
}
