#pragma once

#include <kesto/RefCount.h>

// A counted handle on an object that carries a RefCount. Taking the object registers the handle
// with the count; letting go unregisters it, and the handle that brings the count to zero deletes
// the object. An object that dies otherwise empties its registered handles, so a handle holds
// either a live object or null.
class LifeLineBase : public RefCountRef
{
public:
    LifeLineBase() = default;
    explicit LifeLineBase(RefCount* object);
    // A copy takes the same object as a further handle.
    LifeLineBase(const LifeLineBase& other);
    LifeLineBase& operator=(const LifeLineBase& other);
    // A move hands the other handle's registration over to this one and empties the other.
    LifeLineBase(LifeLineBase&& other) noexcept;
    LifeLineBase& operator=(LifeLineBase&& other) noexcept;

    // Empties the handle when it holds the dying object.
    void disable_ref(const RefCount* count) override;
    // The identity under which the handle registers.
    virtual RefCountRef* get_refr();
    ~LifeLineBase() override;

    // Nothing when `object` is held already; otherwise lets go of the old object, takes the new.
    void set_object(RefCount* object);
    RefCount* get_object() const { return object; }
    // Deletes the object now, whoever else holds it (they are emptied as it dies), unless its
    // count is disabled (it is dying already, or pinned). This handle is emptied.
    void destroy();

protected:
    void ref(RefCount* object);
    void deref();
    // Unregisters ref from held, deleting held when that was its last handle.
    static void let_go(RefCount* held, RefCountRef* ref);

    RefCount* object = nullptr; // shared through the count; deleted by the last handle
};

// The typed handle; T derives from RefCount.
template <class T> class LifeLine : public LifeLineBase
{
public:
    LifeLine() = default;
    explicit LifeLine(T* object) : LifeLineBase(object) {}
    LifeLine(const LifeLine& other) = default;
    LifeLine& operator=(const LifeLine& other) = default;
    LifeLine(LifeLine&& other) noexcept = default;
    LifeLine& operator=(LifeLine&& other) noexcept = default;

    void set_object(T* object) { LifeLineBase::set_object(object); }
    T* get_object() const { return static_cast<T*>(object); }
};
