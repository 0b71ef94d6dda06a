#pragma once

class RefCountRef;

// An intrusive reference count: the object that carries it is shared by counted handles
// (LifeLine<T>), and the handle that brings the count to zero deletes it.
class RefCount
{
public:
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
    // A handle moved: its registration passes from old_ref to new_ref, the count unchanged.
    // The base registers new_ref and then unregisters old_ref.
    virtual void replace_ref(RefCountRef* old_ref, RefCountRef* new_ref);
};

// The handle side of a count: told when the object it holds dies.
class RefCountRef
{
public:
    virtual ~RefCountRef() = default;
    // The object `count` belongs to is dying: a handle holding it must forget it.
    virtual void disable_ref(const RefCount* count) = 0;
};

// The handles registered with a count, in registration order (not owned). Most objects are held
// by one to three handles at a time (a token: the reader's, the stack's, the receiver's): those
// sit inline, so registering and letting go allocate nothing.
class RefList
{
public:
    RefList() = default;
    RefList(const RefList&) = delete;
    RefList& operator=(const RefList&) = delete;
    ~RefList();

    void push(RefCountRef* ref)
    {
        if (count == capacity)
            grow();
        items[count++] = ref;
    }
    // Removes the latest registration of ref; false when it has none.
    bool forget(RefCountRef* ref)
    {
        int i = find(ref);
        if (i < 0)
            return false;
        for (--count; i < count; ++i)
            items[i] = items[i + 1];
        return true;
    }
    // Puts new_ref in the place of the latest registration of old_ref; false when it has none.
    bool replace(RefCountRef* old_ref, RefCountRef* new_ref)
    {
        int i = find(old_ref);
        if (i < 0)
            return false;
        items[i] = new_ref;
        return true;
    }
    // Removes and returns the latest registration; null when none.
    RefCountRef* pop() { return count > 0 ? items[--count] : nullptr; }
    int size() const { return count; }

private:
    // Searched from the end, where the most recent handles sit.
    int find(RefCountRef* ref) const
    {
        int i = count - 1;
        while (i >= 0 && items[i] != ref)
            --i;
        return i;
    }
    void grow();

    static constexpr int n_inline = 3;
    RefCountRef* local[n_inline] = {};
    RefCountRef** items = local; // local, or owned from new[] once more handles came
    int count = 0;
    int capacity = n_inline;
};

// What the two counts below share. A count remembers its handles (not owned) so that an object
// deleted while handles still hold it can empty them: no handle is ever left dangling. While the
// count is enabled it is the number of registered handles; once disabled, get_refcount gives
// `disabled_count`. Registration is tracked even while the count is disabled (connect and
// disconnect then give -1), so a handle that lets go of a disabled object is never told anything
// afterwards.
template <int disabled_count> class ListedRefCount : public RefCount
{
public:
    ListedRefCount() = default;
    // A copy is a new object: no handle holds it yet.
    ListedRefCount(const ListedRefCount& other) : RefCount(other) {}
    // The handles hold this object, not its value: assignment keeps them and the count.
    ListedRefCount& operator=(const ListedRefCount&) { return *this; }
    ~ListedRefCount() override;

    int connect_ref(RefCountRef* ref) override;
    int disconnect_ref(RefCountRef* ref) override;
    void disable() override;
    int get_refcount() const override { return disabled ? disabled_count : refs.size(); }
    void replace_ref(RefCountRef* old_ref, RefCountRef* new_ref) override;

protected:
    // Empties every registered handle, the last first.
    void disable_refs();

private:
    RefList refs; // not owned: the handles that hold this object
    bool disabled = false;
};

extern template class ListedRefCount<-123>;
extern template class ListedRefCount<-1>;

// A count that counts: below 0 (-123) once disabled.
class SimpleRefCount : public ListedRefCount<-123>
{
};

// A count that is the list of its registered handles: -1 once disabled.
class SmartRefCount : public ListedRefCount<-1>
{
};
