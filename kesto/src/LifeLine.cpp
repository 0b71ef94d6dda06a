#include <kesto/LifeLine.h>

LifeLineBase::LifeLineBase(RefCount* object)
{
    ref(object);
}

LifeLineBase::LifeLineBase(const LifeLineBase& other) : RefCountRef(other)
{
    ref(other.object);
}

LifeLineBase& LifeLineBase::operator=(const LifeLineBase& other)
{
    set_object(other.object);
    return *this;
}

LifeLineBase::LifeLineBase(LifeLineBase&& other) noexcept : RefCountRef(other)
{
    if (RefCount* moving = other.object) {
        other.object = nullptr;
        object = moving;
        moving->replace_ref(other.get_refr(), get_refr());
    }
}

LifeLineBase& LifeLineBase::operator=(LifeLineBase&& other) noexcept
{
    if (&other == this)
        return *this;
    RefCount* moving = other.object;
    if (moving == object) {
        // Both hold it: the other lets go, and this handle keeps it alive.
        other.deref();
        return *this;
    }
    RefCount* old = object;
    other.object = nullptr;
    object = moving;
    if (moving)
        moving->replace_ref(other.get_refr(), get_refr());
    // Last: the old object's death may reach the moved one, which then empties this handle.
    if (old)
        let_go(old, get_refr());
    return *this;
}

void LifeLineBase::disable_ref(const RefCount* count)
{
    if (object == count)
        object = nullptr;
}

RefCountRef* LifeLineBase::get_refr()
{
    return this;
}

LifeLineBase::~LifeLineBase()
{
    deref();
}

void LifeLineBase::set_object(RefCount* new_object)
{
    if (new_object == object)
        return;
    deref();
    ref(new_object);
}

void LifeLineBase::destroy()
{
    if (!object || !object->can_destroy())
        return;
    RefCount* dying = object;
    // Unregister first, so that the dying object's count does not tell a handle that has
    // already let go; the count is disabled now, so the answer is -1.
    dying->disconnect_ref(get_refr());
    object = nullptr;
    delete dying;
}

void LifeLineBase::ref(RefCount* new_object)
{
    object = new_object;
    if (object)
        object->connect_ref(get_refr());
}

void LifeLineBase::deref()
{
    if (!object)
        return;
    RefCount* held = object;
    // Emptied before the deletion: the dying object may reach this handle again.
    object = nullptr;
    let_go(held, get_refr());
}

void LifeLineBase::let_go(RefCount* held, RefCountRef* ref)
{
    if (held->disconnect_ref(ref) != 0)
        return;
    if (held->can_destroy())
        delete held;
}
