#pragma once

#include <vector>

class RefCountRef;

// An intrusive reference count: the object that carries it is shared by counted handles
// (LifeLine<T>), and the handle that brings the count to zero deletes it.
class RefCount
{
public:
    RefCount() = default;
    RefCount(const RefCount&) = default;
    RefCount& operator=(const RefCount&) = default;

    // Registers a handle; the new count, or -1 when the count is disabled.
    virtual int connect_ref(RefCountRef* ref) = 0;
    // Unregisters a handle; the new count, or -1 when the count is disabled.
    virtual int disconnect_ref(RefCountRef* ref) = 0;
    // The object is being destroyed: no handle may register or delete it any more.
    virtual void disable() = 0;
    // False when the count is already disabled; otherwise disables it and grants the deletion.
    virtual bool can_destroy();
    virtual ~RefCount();
    // Below 0 once the count is disabled.
    virtual int get_refcount() const = 0;
};

// The handle side of a count: told when the object it holds dies.
class RefCountRef
{
public:
    virtual ~RefCountRef() = default;
    // The object `count` belongs to is dying: a handle holding it must forget it.
    virtual void disable_ref(const RefCount* count) = 0;
};

// A count that counts. It also remembers its handles (not owned), only so that an object
// deleted while handles still hold it can empty them: no handle is ever left dangling.
// Registration is tracked even while the count is disabled (the results are then -1), so a
// handle that lets go of a disabled object is never told anything afterwards.
class SimpleRefCount : public RefCount
{
public:
    SimpleRefCount() = default;
    // A copy is a new object: no handle holds it yet.
    SimpleRefCount(const SimpleRefCount&);
    // The handles hold this object, not its value: assignment keeps them and the count.
    SimpleRefCount& operator=(const SimpleRefCount&);
    ~SimpleRefCount() override;

    int connect_ref(RefCountRef* ref) override;
    int disconnect_ref(RefCountRef* ref) override;
    void disable() override;
    int get_refcount() const override { return count; }

protected:
    // Empties every registered handle, the last first.
    void disable_refs();

private:
    int count = 0;
    std::vector<RefCountRef*> refs; // not owned: the handles that hold this object
};

// A count that is the list of its registered handles; when the object dies they are emptied.
// As above, a disabled count still tracks who registers and who lets go.
class SmartRefCount : public RefCount
{
public:
    SmartRefCount() = default;
    // A copy is a new object: no handle holds it yet.
    SmartRefCount(const SmartRefCount&);
    // The handles hold this object, not its value: assignment keeps them.
    SmartRefCount& operator=(const SmartRefCount&);
    ~SmartRefCount() override;

    int connect_ref(RefCountRef* ref) override;
    int disconnect_ref(RefCountRef* ref) override;
    void disable() override;
    // The number of registered handles, -1 once disabled.
    int get_refcount() const override;

protected:
    // Empties every registered handle, the last first.
    void disable_refs();

private:
    std::vector<RefCountRef*> refs; // not owned: the handles that hold this object
    bool disabled = false;
};
