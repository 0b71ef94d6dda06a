/*
 * Implements the element tree: links between parent and children, creation, destruction, copying,
 * searches and visitor traversals. Re-parenting goes through move_under() or set_parent_at(),
 * which change the old parent's list, the link and the new parent's list together. insert(),
 * insert_at(), remove() and destroy() first ask signal_element_change(), where a nonzero answer is
 * a veto. The public traversals put start() and stop() around a walk that consults is_done() as it
 * goes. The element count and the manager pointer are shared by all elements.
 */
#include <kesto/sElement.h>

#include <kesto/sElementFactory.h>
#include <kesto/sElementFunction.h>
#include <kesto/sElementManager.h>

#include "BlockPool.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <ios>
#include <ostream>
#include <typeinfo>
#include <utility>

namespace {

// Whether e is ancestor itself or lies in its subtree.
bool lies_under(const sElement& e, const sElement* ancestor)
{
    // An element is listed among its parent's children whenever it has one: below a childless
    // one (such as each new element a read inserts) lies nothing, and no walk up from e is needed.
    if (ancestor && ancestor->get_n_members() == 0)
        return &e == ancestor;
    // A null ancestor matches nothing, as the loop ends before p becomes null.
    for (const sElement* p = &e; p; p = p->get_parent())
        if (p == ancestor)
            return true;
    return false;
}

// The pools of elements, one for each size up to the largest pooled one in steps of 16, the
// step that keeps every block aligned as the general heap aligns it.
constexpr std::size_t element_step = 16;
constexpr std::size_t element_pools = sElement::largest_pooled_size / element_step;

// Entry i of the table takes blocks of (i + 1) * 16 bytes; element_givers() builds the matching
// table, so one index serves both.
template <std::size_t... Index>
constexpr auto element_takers(std::index_sequence<Index...>)
{
    return std::array<void* (*)(), sizeof...(Index)>{
        &kesto_pool::BlockPool<(Index + 1) * element_step>::take...};
}

template <std::size_t... Index>
constexpr auto element_givers(std::index_sequence<Index...>)
{
    return std::array<void (*)(void*) noexcept, sizeof...(Index)>{
        &kesto_pool::BlockPool<(Index + 1) * element_step>::give_back...};
}

constexpr auto take_element = element_takers(std::make_index_sequence<element_pools>());
constexpr auto give_element_back = element_givers(std::make_index_sequence<element_pools>());

} // namespace

void* sElement::operator new(std::size_t size)
{
    // Size 0 must not reach the table: size - 1 would wrap to a huge index.
    if (size == 0 || size > largest_pooled_size)
        return ::operator new(size);
    // Rounds up to the next pool: 40 bytes give (40 - 1) / 16 = 2, the pool of 48-byte blocks, and
    // 48 bytes give 2 as well.
    return take_element[(size - 1) / element_step]();
}

void sElement::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    // The same test as in operator new, so that a block goes back to where it was taken from.
    if (size == 0 || size > largest_pooled_size) {
        ::operator delete(p);
        return;
    }
    give_element_back[(size - 1) / element_step](p);
}

// Initialised at compile time, so elements built during the static initialisation of any file are
// counted correctly.
constinit std::atomic<long> sElement::n_elements{0};
sElementManager* sElement::mgr = nullptr;

sElement::sElement()
{
    sign_on();
}

sElement::sElement(const sType& type) : type(type)
{
    sign_on();
}

// The attribute base starts empty because copy() assigns the attributes. The new element also
// joins other's parent, as copy() takes over that link too.
sElement::sElement(const sElement& other) : sAttributes()
{
    sign_on();
    copy(other, nullptr);
}

void sElement::sign_on()
{
    announce_fallback_changes();
    // Relaxed order is enough: the count must be exact, but no other data is published through it.
    n_elements.fetch_add(1, std::memory_order_relaxed);
    if (mgr)
        mgr->signon(this);
}

sElement::~sElement()
{
    // An element that dies with its parent was told so, with its whole subtree, by the ancestor
    // whose death began it: telling each subtree again at every level would make destroying a
    // deep tree quadratic in its depth.
    if (!parent || !parent->being_destroyed)
        invalidate(this, 1);
    // Set before the children go: their destructors read it to skip the repeated invalidation and
    // to leave the list by the short way.
    being_destroyed = true;
    // During this destructor virtual calls reach sElement's own versions, so a derived destroy()
    // or signal_element_change() is not asked about these children.
    destroy_children();
    // A parent that is being destroyed takes its children off from the last and goes itself
    // next: the last child leaves it without the search and the smaller block of a removal.
    if (parent && parent->being_destroyed &&
        parent->children.get_at(parent->children.get_count() - 1) == this) {
        parent->children.drop_last();
        parent = nullptr;
    } else {
        set_parent(nullptr);
    }
    if (mgr)
        mgr->signoff(this);
    n_elements.fetch_sub(1, std::memory_order_relaxed);
}

sElement& sElement::operator=(const sElement& other)
{
    copy(other, nullptr);
    return *this;
}

// Makes this element match other in attributes, children, type, post-fallback and parent. With a
// factory each child is created from its type and then filled by copy(), and one the factory
// declines is left out. Without a factory each child becomes a plain sElement, whatever its class.
int sElement::copy(const sElement& other, sElementFactory* factory)
{
    if (&other == this)
        return 0;
    // destroy_children() below would delete other if it lay in this subtree.
    assert(!lies_under(other, this) && "an element cannot copy from its own subtree");
    sAttributes::operator=(other);
    // The old children are replaced, not kept: they belong to this element and would leak.
    destroy_children();
    // Counted first: each copy sits as other's last child until insert() moves it here.
    int n = other.get_n_members();
    for (int i = 0; i < n; ++i) {
        sElement* child = other.get_member(i);
        sElement* made = nullptr;
        if (factory) {
            made = factory->create_element(child->get_type());
            if (made)
                made->copy(*child, factory);
        } else {
            made = new sElement(*child);
        }
        // A copy this element refuses would stay behind among other's children.
        if (made && insert(made) != 0)
            delete made;
    }
    type = other.type;
    note_fallbacks_changed();
    post_fallback = other.post_fallback;
    pre_fallback = nullptr;
    // Appends this element to the children of other's parent, making the two siblings.
    // set_parent() quietly leaves the link alone if that parent lies under this element.
    set_parent(other.parent);
    return 0;
}

sAttributes* sElement::get_parent_attribs() const
{
    return parent;
}

sAttributes* sElement::get_pre_attribs() const
{
    return pre_fallback;
}

sAttributes* sElement::get_post_attribs() const
{
    return post_fallback;
}

// The default hook vetoes a null child and nothing else. insert() and insert_at() rely on that
// refusal before they dereference child, so an override has to keep it.
int sElement::signal_element_change(const sElement* child, sChangeCode::mode mode)
{
    return child == nullptr;
}

// The result travels as the cookie through the write stages and ends in signal_post_write(), so an
// override can carry state from one to the other.
void* sElement::signal_pre_write(sWritableContext* context)
{
    sync_out();
    return nullptr;
}

void sElement::signal_post_write(void* pre_write_result) {}

void sElement::signal_post_read()
{
    sync_in();
}

// Returns 0 when done, 2 on a veto and 3 when child is this element or one of its ancestors, which
// would close a cycle. A child already here keeps its place.
int sElement::insert(sElement* child)
{
    // Refused before the hook, like a bad index: the change would never be made.
    if (child && lies_under(*this, child))
        return 3;
    if (signal_element_change(child, sChangeCode::mode::add))
        return 2;
    // The plain hook moves nothing, so the walk above still holds; another one may have moved
    // this element meanwhile, which set_parent walks again for.
    if (typeid(*this) == typeid(sElement))
        child->move_under(this);
    else
        child->set_parent(this);
    return 0;
}

int sElement::insert_at(sElement* child, int index)
{
    // Checked before the hook: a refused change changes nothing, so nobody is asked.
    if (child && lies_under(*this, child))
        return 3;
    if (child && (index < 0 || index > get_n_members()))
        return 1;
    if (signal_element_change(child, sChangeCode::mode::add))
        return 2;
    // The index is tested again in there, since the hook may have changed the number of children.
    return child->set_parent_at(this, index);
}

// Detaches child without deleting it, so the caller has to look after it from then on. Returns 1
// if it is no child of this element and 2 on a veto.
int sElement::remove(sElement* child)
{
    if (!has_child(child))
        return 1;
    if (signal_element_change(child, sChangeCode::mode::remove))
        return 2;
    child->set_parent(nullptr);
    return 0;
}

int sElement::destroy(sElement* child)
{
    if (!has_child(child))
        return 1;
    if (signal_element_change(child, sChangeCode::mode::remove))
        return 2;
    destroy_child(child);
    return 0;
}

void sElement::destroy_all()
{
    destroy_children();
}

void sElement::destroy_child(sElement* child)
{
    // The child's destructor takes it out of this element's children.
    delete child;
}

void sElement::destroy_children()
{
    // A derived destroy() still runs for each child; when it vetoes, the child goes anyway, as
    // the last child would otherwise be asked for ever.
    while (int n = get_n_members()) {
        sElement* last = get_member(n - 1);
        // A derived destroy() may have removed the child and still returned nonzero; has_child()
        // prevents a second delete.
        if (destroy(last) != 0 && has_child(last))
            destroy_child(last);
    }
}

// Searches from the last child to the first, each child before its own subtree, and does not test
// this element itself. With deep set, a match below child 2 therefore wins over child 0.
sElement* sElement::find_member(const sKey& key, sValue value, const sType& t, int deep)
{
    for (int i = get_n_members() - 1; i >= 0; --i) {
        sElement* child = get_member(i);
        if (child->is_of_type(t) && child->get_value(key) == value)
            return child;
        if (deep) {
            if (sElement* hit = child->find_member(key, value, t, deep))
                return hit;
        }
    }
    return nullptr;
}

sElement* sElement::find_member(const sKey& key, sValue value, int deep)
{
    for (int i = get_n_members() - 1; i >= 0; --i) {
        sElement* child = get_member(i);
        if (child->get_value(key) == value)
            return child;
        if (deep) {
            if (sElement* hit = child->find_member(key, value, deep))
                return hit;
        }
    }
    return nullptr;
}

bool sElement::knows_attribute(const char* name) const
{
    return name == nullptr;
}

// Tells the whole subtree that dying is about to go. This version only passes the message on, so
// an override that holds pointers must still call it to reach the descendants.
void sElement::invalidate(sElement* dying, int recurse)
{
    if (!recurse)
        return;
    for (int i = 0; i < get_n_members(); ++i)
        get_member(i)->invalidate(dying, 1);
}

void sElement::sync_in() {}

void sElement::sync_out() {}

void sElement::print_string(std::ostream& out)
{
    const char* name = type;
    if (name && *name)
        out << name << ' ';
    // The flags are saved because std::hex stays set on the stream and would change how later
    // numbers are printed.
    std::ios_base::fmtflags flags = out.flags();
    out << "Object @" << std::hex << reinterpret_cast<std::uintptr_t>(this);
    out.flags(flags);
}

sType sElement::name2type(const char* name)
{
    return sType(name);
}

int sElement::register_type(sType t, sType base)
{
    return t.set_base(base);
}

sTypeTable& sElement::types()
{
    // Built on first use, so types registered during static initialisation find a finished table.
    static sTypeTable table;
    return table;
}

int sElement::get_level() const
{
    int level = 0;
    for (sElement* p = parent; p; p = p->parent)
        ++level;
    return level;
}

sElement* sElement::find_parent(const sType& t) const
{
    for (sElement* p = parent; p; p = p->parent)
        if (p->is_of_type(t))
            return p;
    return nullptr;
}

void sElement::set_parent(sElement* p)
{
    if (p == parent || (p && lies_under(*p, this)))
        return;
    move_under(p);
}

// The caller must have made sure that p does not lie under this element, as no cycle test is made
// here. A null p only detaches.
void sElement::move_under(sElement* p)
{
    if (p == parent)
        return;
    if (parent)
        parent->remove_child(this);
    parent = p;
    if (p)
        p->insert_child(this);
}

// Checks everything before it changes anything. With the current parent a valid index returns 0
// and moves nothing, while a bad one still returns 1.
int sElement::set_parent_at(sElement* p, int index)
{
    if (p && (index < 0 || index > p->get_n_members()))
        return 1;
    if (p == parent)
        return 0;
    if (p && lies_under(*p, this))
        return 3;
    if (parent)
        parent->remove_child(this);
    parent = p;
    if (p)
        p->insert_child_at(this, index);
    return 0;
}

int sElement::get_n_members(const sType& t) const
{
    int n = 0;
    for (int i = 0; i < get_n_members(); ++i)
        if (get_member(i)->is_of_type(t))
            ++n;
    return n;
}

// n counts matching children only: for types A, B, A with exact set, t = A and n = 1, the first A
// lowers n to 0 and the child at index 2 is returned. Too large an n gives null.
sElement* sElement::get_member(int n, const sType& t, int exact) const
{
    for (int i = 0; i < get_n_members(); ++i) {
        sElement* child = get_member(i);
        if (exact ? child->get_type() == t : child->is_of_type(t)) {
            if (n == 0)
                return child;
            --n;
        }
    }
    return nullptr;
}

const sValue& sElement::get_parent_value(const sKey& key, const sType& t) const
{
    if (sElement* p = find_parent(t))
        return p->get_value(key);
    return nil_value();
}

const sValue& sElement::get_typed_parent_value(const sType& t, const sKey& key) const
{
    return get_parent_value(key, t);
}

// Resets type, fallbacks and parent; attributes and children stay as they are.
void sElement::init()
{
    type = sType();
    note_fallbacks_changed();
    pre_fallback = nullptr;
    post_fallback = nullptr;
    set_parent(nullptr);
}

// Traversals.

void sElement::do_apply(sElementFunction& f)
{
    if (f.test(this))
        f.process(this);
}

void sElement::apply(sElementFunction& f)
{
    f.start();
    do_apply(f);
    f.stop();
}

void sElement::loop(sElementFunction& f)
{
    f.start();
    for (int i = 0; i < get_n_members() && !f.is_done(); ++i)
        get_member(i)->do_apply(f);
    f.stop();
}

// A visitor may remove the child it is given: only children already visited change their index. In
// loop() the next child would move into the gap and be skipped.
void sElement::loop_reverse(sElementFunction& f)
{
    f.start();
    for (int i = get_n_members() - 1; i >= 0 && !f.is_done(); --i)
        get_member(i)->do_apply(f);
    f.stop();
}

// Visits each child before its subtree: children A (with a1, a2) and B give A, a1, a2, B. The
// child is used again after the visit, so the visitor must not delete it.
void sElement::do_recurse(sElementFunction& f)
{
    for (int i = 0; i < get_n_members() && !f.is_done(); ++i) {
        sElement* child = get_member(i);
        child->do_apply(f);
        child->do_recurse(f);
    }
}

// The same tree gives B, A, a2, a1, the exact reverse of do_recurse_outwards().
void sElement::do_recurse_reverse(sElementFunction& f)
{
    for (int i = get_n_members() - 1; i >= 0 && !f.is_done(); --i) {
        sElement* child = get_member(i);
        child->do_apply(f);
        child->do_recurse_reverse(f);
    }
}

void sElement::do_recurse_outwards(sElementFunction& f)
{
    for (int i = 0; i < get_n_members() && !f.is_done(); ++i) {
        sElement* child = get_member(i);
        child->do_recurse_outwards(f);
        // The subtree may have finished the visitor: the child is the next element.
        if (f.is_done())
            return;
        child->do_apply(f);
    }
}

// Gives B, a2, a1, A, the reverse of do_recurse(). A child is not touched after its visit and
// those still to come keep their index, so a visitor may delete what it is given.
void sElement::do_recurse_reverse_outwards(sElementFunction& f)
{
    for (int i = get_n_members() - 1; i >= 0 && !f.is_done(); --i) {
        sElement* child = get_member(i);
        child->do_recurse_reverse_outwards(f);
        if (f.is_done())
            return;
        child->do_apply(f);
    }
}

void sElement::recurse(sElementFunction& f)
{
    f.start();
    do_recurse(f);
    f.stop();
}

void sElement::recurse_reverse(sElementFunction& f)
{
    f.start();
    do_recurse_reverse(f);
    f.stop();
}

void sElement::recurse_outwards(sElementFunction& f)
{
    f.start();
    do_recurse_outwards(f);
    f.stop();
}

void sElement::recurse_reverse_outwards(sElementFunction& f)
{
    f.start();
    do_recurse_reverse_outwards(f);
    f.stop();
}

void sElement::apply_and_recurse(sElementFunction& f)
{
    f.start();
    // do_apply() does not look at is_done() itself, so a visitor that finishes in start() has to
    // be caught here.
    if (!f.is_done()) {
        do_apply(f);
        do_recurse(f);
    }
    f.stop();
}

void sElement::apply_and_recurse_reverse(sElementFunction& f)
{
    f.start();
    if (!f.is_done()) {
        do_apply(f);
        do_recurse_reverse(f);
    }
    f.stop();
}

void sElement::recurse_outwards_and_apply(sElementFunction& f)
{
    f.start();
    do_recurse_outwards(f);
    if (!f.is_done())
        do_apply(f);
    f.stop();
}

void sElement::recurse_reverse_outwards_and_apply(sElementFunction& f)
{
    f.start();
    do_recurse_reverse_outwards(f);
    if (!f.is_done())
        do_apply(f);
    f.stop();
}

// Visits this element, then its chain of defaults; pre_fallback is not followed.
void sElement::fall_back(sElementFunction& f)
{
    f.start();
    for (sElement* e = this; e && !f.is_done(); e = e->post_fallback)
        e->do_apply(f);
    f.stop();
}

// Begins at the parent and goes on to the root, leaving this element out.
void sElement::climb(sElementFunction& f)
{
    f.start();
    for (sElement* e = parent; e && !f.is_done(); e = e->parent)
        e->do_apply(f);
    f.stop();
}

// Attribute traversals.

void sElement::do_loop(sAttributeFunction& f)
{
    for (int i = 0; i < get_n_attrs() && !f.is_done(); ++i) {
        sAttribute* a = get_attr(i);
        if (f.test(a))
            f.process(a);
    }
}

void sElement::do_loop_reverse(sAttributeFunction& f)
{
    for (int i = get_n_attrs() - 1; i >= 0 && !f.is_done(); --i) {
        sAttribute* a = get_attr(i);
        if (f.test(a))
            f.process(a);
    }
}

void sElement::do_recurse(sAttributeFunction& f)
{
    for (int i = 0; i < get_n_members() && !f.is_done(); ++i) {
        sElement* child = get_member(i);
        child->do_loop(f);
        child->do_recurse(f);
    }
}

void sElement::do_recurse_reverse(sAttributeFunction& f)
{
    for (int i = get_n_members() - 1; i >= 0 && !f.is_done(); --i) {
        sElement* child = get_member(i);
        child->do_loop_reverse(f);
        child->do_recurse_reverse(f);
    }
}

void sElement::do_recurse_outwards(sAttributeFunction& f)
{
    for (int i = 0; i < get_n_members() && !f.is_done(); ++i) {
        sElement* child = get_member(i);
        child->do_recurse_outwards(f);
        // No test is needed between the two calls: unlike do_apply(), do_loop() checks is_done()
        // before each attribute.
        child->do_loop(f);
    }
}

void sElement::do_recurse_reverse_outwards(sAttributeFunction& f)
{
    for (int i = get_n_members() - 1; i >= 0 && !f.is_done(); --i) {
        sElement* child = get_member(i);
        child->do_recurse_reverse_outwards(f);
        child->do_loop_reverse(f);
    }
}

void sElement::loop(sAttributeFunction& f)
{
    f.start();
    do_loop(f);
    f.stop();
}

void sElement::loop_reverse(sAttributeFunction& f)
{
    f.start();
    do_loop_reverse(f);
    f.stop();
}

// Covers the attributes of the descendants; those of this element are left to loop().
void sElement::recurse(sAttributeFunction& f)
{
    f.start();
    do_recurse(f);
    f.stop();
}

void sElement::recurse_reverse(sAttributeFunction& f)
{
    f.start();
    do_recurse_reverse(f);
    f.stop();
}

void sElement::recurse_outwards(sAttributeFunction& f)
{
    f.start();
    do_recurse_outwards(f);
    f.stop();
}

void sElement::recurse_reverse_outwards(sAttributeFunction& f)
{
    f.start();
    do_recurse_reverse_outwards(f);
    f.stop();
}

// A key held by both an element and its default is visited once in each, the nearer one first.
void sElement::fall_back(sAttributeFunction& f)
{
    f.start();
    for (sElement* e = this; e && !f.is_done(); e = e->post_fallback)
        e->do_loop(f);
    f.stop();
}

void sElement::climb(sAttributeFunction& f)
{
    f.start();
    for (sElement* e = parent; e && !f.is_done(); e = e->parent)
        e->do_loop(f);
    f.stop();
}
