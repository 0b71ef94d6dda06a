#pragma once

#include <kesto/sAttributes.h>
#include <kesto/sChangeCode.h>
#include <kesto/sKey.h>
#include <kesto/sPtrArray.h>
#include <kesto/sType.h>
#include <kesto/sValue.h>

#include <atomic>
#include <cstddef>
#include <iosfwd>

class sAttributeFunction;
class sElementFactory;
class sElementFunction;
class sElementManager;
class sChangedContext;
class sSelectedContext;
class sWritableContext;

// The node of the object store: an attribute list with a type, a parent, ordered children and two
// fallback elements it inherits attributes from (the pre-fallback is searched before the own
// attributes, the post-fallback after them).
//
// Ownership: an element owns its children. The child array itself does not delete anything; a
// child is deleted only through destroy() (or destroy_all(), or the parent's destructor), and a
// dying child takes itself out of its parent. Fallback elements are not owned: whoever sets one
// keeps it alive as long as the elements falling back on it.
//
// Derived classes guard their children through signal_element_change() and take part in reading
// and writing through the signal, sync and write hooks.
class sElement : public sAttributes
{
public:
    sElement();
    explicit sElement(const sType& type);
    // An element like other: see copy().
    sElement(const sElement& other);
    // Tells the subtree (invalidate; not when it dies with its parent, which told the subtree
    // already), destroys the children last first, leaves the parent and signs off from the
    // manager.
    ~sElement() override;
    // copy(other, null).
    sElement& operator=(const sElement& other);

    // Elements are made and freed by the hundred thousand with the trees they form (a large
    // menu read, say): one of up to largest_pooled_size bytes, of whatever class, comes from
    // blocks of its size (rounded up to 16) kept for reuse, which costs less than the general
    // heap both ways, carries no heap header and keeps the elements of one read side by side.
    // A larger one comes from the general heap. Deleting an element works as ever.
    static constexpr std::size_t largest_pooled_size = 256;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Placement in storage the caller provides and keeps, as the global form does.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Makes this element a copy of other: its attributes (without aliases and types), type and
    // post-fallback, and copies of its children (made by the factory when one is given); the old
    // children are destroyed and the pre-fallback cleared. The copy is then placed under other's
    // parent, as its last child (a root's copy stays a root). Other must not lie in this element's
    // subtree. Returns 0.
    int copy(const sElement& other, sElementFactory* factory);

    // The attribute chain of an element: the parent, the pre- and post-fallback.
    sAttributes* get_parent_attribs() const override;
    sAttributes* get_pre_attribs() const override;
    sAttributes* get_post_attribs() const override;

    // Asked before a child is added (mode add) or removed or destroyed (mode remove); non-zero
    // vetoes. The base vetoes only a null child. While an element destroys all its children
    // (destroy_all, the destructor, copy) a veto is overruled.
    virtual int signal_element_change(const sElement* child, sChangeCode::mode mode);
    // Called before the element is written; the result is handed to the later write stages.
    // The base pushes the derived state into the attributes (sync_out) and returns null.
    virtual void* signal_pre_write(sWritableContext* context);
    // Called after the element is written, with signal_pre_write's result.
    virtual void signal_post_write(void* pre_write_result);
    // Called by the reader once the element's closing tag is read; the base calls sync_in().
    virtual void signal_post_read();

    // Adds the child at the end (it leaves its old parent unasked; a child already here keeps its
    // place): 0 done, 2 vetoed, 3 refused because the child is this element or one of its
    // ancestors (no hook is asked).
    [[nodiscard]] virtual int insert(sElement* child);
    // The same at an index from 0 to the number of children: 0 done, 1 index out of range (the
    // child stays where it was, no hook is asked; also for a child already here), 2 vetoed,
    // 3 refused as by insert.
    [[nodiscard]] virtual int insert_at(sElement* child, int index);
    // Takes the child out without deleting it: 0 done, 1 not a child (no hook asked), 2 vetoed.
    [[nodiscard]] virtual int remove(sElement* child);
    // Deletes the child: 0 done, 1 not a child, 2 vetoed.
    [[nodiscard]] virtual int destroy(sElement* child);
    // Destroys every child, always the last one, through destroy(); a veto does not keep a child.
    virtual void destroy_all();

    // The last child (searching from the last to the first, each child before its subtree when
    // deep) of the type whose value of the key equals the value; null when none.
    virtual sElement* find_member(const sKey& key, sValue value, const sType& type, int deep);
    // The same without the type test.
    virtual sElement* find_member(const sKey& key, sValue value, int deep);

    // Whether the element's class knows an attribute of that name. The base knows none (a null
    // name counts as known).
    virtual bool knows_attribute(const char* name) const;
    // Told that dying is going away; with recurse the base passes it on to each child.
    virtual void invalidate(sElement* dying, int recurse);
    // Pulls the attributes into derived-class state after reading.
    virtual void sync_in();
    // Pushes derived-class state into the attributes before writing.
    virtual void sync_out();

    // The stages in which an element writes itself, in this order; derived classes override
    // single stages of the do_write overloads and compare stages by number.
    enum iostage : int {
        io_empty_line = 0,
        io_start_tag = 1,
        io_after_start_tag = 2,
        io_before_attributes = 3,
        io_attributes = 4,
        io_children = 5,
        io_stop_tag = 6,
        io_after_stop_tag = 7
    };
    // Writes the element and its subtree: the context dispatches each stage to the do_write
    // overload of its own kind. Children are left out when "should_children_be_written" is 0.
    // A tree of more levels than the reader takes back whole (TaggedDataReader::max_depth - 1)
    // is refused: nothing is written and the stream's failbit is set.
    virtual void write(sWritableContext& context);
    // One stage for a changed-since context: of a selected element, only changed attributes.
    virtual void do_write(sChangedContext* context, iostage stage, void* cookie);
    // One stage for a selected context: nothing for an element outside the selection.
    virtual void do_write(sSelectedContext* context, iostage stage, void* cookie);
    // One stage of the plain tagged text.
    virtual void do_write(sWritableContext* context, iostage stage, void* cookie);

    // The type's name and a blank (when the name is not empty), then "Object @" and the address.
    virtual void print_string(std::ostream& out);

    using sAttributes::remove;

    // Type.
    void set_type(const sType& t) { type = t; }
    const sType& get_type() const { return type; }
    // True when t is the null type, this element's type or one of its bases.
    bool is_of_type(const sType& t) const { return type.is_of_type(t); }
    // The registered type of the name (registered now when new).
    static sType name2type(const char* name);
    // Sets base as the base of type: 1 refused (type has another base), 0 otherwise.
    static int register_type(sType type, sType base);
    static bool is_of_type(const sType& t, const sType& other) { return t.is_of_type(other); }
    // A second type registry kept beside sType::types(); made on first use.
    static sTypeTable& types();

    // Tree.
    sElement* get_parent() const { return parent; }
    // The number of ancestors; 0 for a root.
    int get_level() const;
    // The nearest strict ancestor of type t (or derived from it); null when none.
    sElement* find_parent(const sType& t) const;
    // Moves the element to the end of p's children (to none for null), asking nobody; nothing when
    // p is already the parent, or is this element or lies in its subtree.
    void set_parent(sElement* p);
    // The same at an index from 0 to p's number of children: 0 done (also when p already is the
    // parent, which keeps the element's place), 1 index out of range, 3 p is this element or lies
    // in its subtree (nothing changes for 1 and 3).
    [[nodiscard]] int set_parent_at(sElement* p, int index);

    int get_n_members() const { return children.get_count(); }
    // Keeps room for just the children the element has, for one whose children are all in (an
    // element a reader has just finished): a large tree read then holds no spare room. A child
    // added later makes room in the usual steps.
    void fit_members() { children.fit(); }
    // Makes room for n children in all, for an element about to take that many: it then holds
    // them in one block of just that size. A child added beyond makes room in the usual steps.
    void reserve_members(int n) { children.reserve(n); }
    // The child at the index; null out of range.
    sElement* get_member(int n) const { return children.get_at(n); }
    // The children in their order, get_n_members() of them; null while there are none. Valid
    // until the children change.
    sElement* const* get_members() const { return children.data(); }
    // The number of children of type t.
    int get_n_members(const sType& t) const;
    // The n-th (from 0) child whose type is t (exact) or is of type t (otherwise); null when none.
    sElement* get_member(int n, const sType& t, int exact) const;
    sElement* get_member(const sType& t, int n, int exact) const { return get_member(n, t, exact); }
    // The first child of type t.
    sElement* get_member(const sType& t) const { return get_member(0, t, 0); }

    // The value of the key in the nearest strict ancestor of type t; the shared nil value when
    // there is no such ancestor.
    const sValue& get_parent_value(const sKey& key, const sType& t) const;

    // Identity.
    bool operator==(const sElement& other) const { return this == &other; }

    // Fallbacks (not owned).
    void set_pre_fallback(sElement* e)
    {
        if (pre_fallback != e)
            note_fallbacks_changed();
        pre_fallback = e;
    }
    sElement* get_pre_fallback() const { return pre_fallback; }
    void set_post_fallback(sElement* e)
    {
        if (post_fallback != e)
            note_fallbacks_changed();
        post_fallback = e;
    }
    sElement* get_post_fallback() const { return post_fallback; }

    // The number of live elements.
    static long get_count() { return n_elements.load(std::memory_order_relaxed); }

    // Traversals with an element visitor; each calls start() first and stop() last, and asks
    // is_done() before each element it visits (apply excepted).
    void apply(sElementFunction& f);
    void loop(sElementFunction& f);
    void loop_reverse(sElementFunction& f);
    void recurse(sElementFunction& f);
    void recurse_reverse(sElementFunction& f);
    void recurse_outwards(sElementFunction& f);
    void recurse_reverse_outwards(sElementFunction& f);
    void apply_and_recurse(sElementFunction& f);
    void apply_and_recurse_reverse(sElementFunction& f);
    void recurse_outwards_and_apply(sElementFunction& f);
    void recurse_reverse_outwards_and_apply(sElementFunction& f);
    void fall_back(sElementFunction& f);
    void climb(sElementFunction& f);

    // The same walks visiting the own attributes of each element reached (last to first in the
    // reverse forms): loop this element's, the recurse forms those of the descendants, fall_back
    // this element's and its post-fallbacks', climb the ancestors'.
    void loop(sAttributeFunction& f);
    void loop_reverse(sAttributeFunction& f);
    void recurse(sAttributeFunction& f);
    void recurse_reverse(sAttributeFunction& f);
    void recurse_outwards(sAttributeFunction& f);
    void recurse_reverse_outwards(sAttributeFunction& f);
    void fall_back(sAttributeFunction& f);
    void climb(sAttributeFunction& f);

    // Live elements; made and destroyed on several threads at once (the search thread and the
    // window's), so counted atomically. A count only: it orders nothing.
    static std::atomic<long> n_elements;
    static sElementManager* mgr; // not owned; the current manager, null when none

protected:
    using sAttributes::get_parent_value;

    // The typed-alias lookup of the attribute list: the value in the nearest strict ancestor.
    const sValue& get_typed_parent_value(const sType& t, const sKey& key) const override;

    bool has_child(sElement* child) const { return children.find(child) >= 0; }
    void insert_child(sElement* child) { children.append(child); }
    // Nothing when the index lies beyond the count.
    void insert_child_at(sElement* child, int index) { children.insert_at(index, child); }
    // Takes the child out without deleting it.
    void remove_child(sElement* child) { children.remove(child); }
    void destroy_child(sElement* child);
    // The loop of destroy_all.
    void destroy_children();
    // Null type, no fallbacks, no parent.
    void init();

    // Visits without start and stop.
    void do_apply(sElementFunction& f);
    void do_loop(sAttributeFunction& f);
    void do_loop_reverse(sAttributeFunction& f);
    void do_recurse(sElementFunction& f);
    void do_recurse_reverse(sElementFunction& f);
    void do_recurse_outwards(sElementFunction& f);
    void do_recurse_reverse_outwards(sElementFunction& f);
    void do_recurse(sAttributeFunction& f);
    void do_recurse_reverse(sAttributeFunction& f);
    void do_recurse_outwards(sAttributeFunction& f);
    void do_recurse_reverse_outwards(sAttributeFunction& f);

private:
    // Counting and signing on, shared by the constructors.
    void sign_on();
    // set_parent for a parent p the caller has found outside this element's subtree.
    void move_under(sElement* p);

    sType type;
    sElement* pre_fallback = nullptr;  // not owned
    sElement* post_fallback = nullptr; // not owned
    sElement* parent = nullptr;        // not owned; holds this element among its children
    // Not owning: children are deleted through destroy(). The flag after it lies in its
    // padding, which keeps every element eight bytes smaller.
    [[no_unique_address]] sPtrArray<sElement> children;
    bool being_destroyed = false; // the destructor runs: its subtree has been told
};
