#include <kesto/RefCount.h>

#include <algorithm>

namespace {

// Handles are told nothing after they let go, so the list must forget them whatever the count
// says; search from the end, where the most recent handles sit.
bool forget(std::vector<RefCountRef*>& refs, RefCountRef* ref)
{
    auto it = std::find(refs.rbegin(), refs.rend(), ref);
    if (it == refs.rend())
        return false;
    refs.erase(std::next(it).base());
    return true;
}

// Pops one handle at a time: a handle told of the death may itself let go of other objects or
// of this one, which would invalidate an iterator.
void empty_all(std::vector<RefCountRef*>& refs, const RefCount* count)
{
    while (!refs.empty()) {
        RefCountRef* ref = refs.back();
        refs.pop_back();
        ref->disable_ref(count);
    }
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
    refs.push_back(ref);
    if (count < 0)
        return -1;
    return ++count;
}

int SimpleRefCount::disconnect_ref(RefCountRef* ref)
{
    bool known = forget(refs, ref);
    if (count < 0)
        return -1;
    if (known)
        --count;
    return count;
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
    refs.push_back(ref);
    if (disabled)
        return -1;
    return int(refs.size());
}

int SmartRefCount::disconnect_ref(RefCountRef* ref)
{
    forget(refs, ref);
    if (disabled)
        return -1;
    return int(refs.size());
}

void SmartRefCount::disable()
{
    disabled = true;
}

int SmartRefCount::get_refcount() const
{
    return disabled ? -1 : int(refs.size());
}

void SmartRefCount::disable_refs()
{
    empty_all(refs, this);
}
