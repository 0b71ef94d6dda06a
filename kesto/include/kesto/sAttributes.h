#pragma once

#include <kesto/sAttribute.h>
#include <kesto/sChangeCode.h>
#include <kesto/sKey.h>
#include <kesto/sPtrArray.h>
#include <kesto/sType.h>
#include <kesto/sValue.h>

#include <atomic>
#include <memory>

// An ordered list of attributes that owns them. Lookups search a pre-fallback set, the own list
// and then post-fallback sets, which derived classes supply; every change first asks
// signal_attribute_change, whose non-zero answer vetoes it. The sets returned by the fallback
// and parent getters are not owned. A lookup that comes round a cycle of aliases or of fallback
// sets to itself finds nothing there. Lookups nest (through fallback sets, and aliases of a
// parent or typed ancestor) at most 2048 deep and follow at most 10,000 links of plain aliases
// (keys naming other keys), one after another; beyond either bound the lookup finds nothing and
// the first such lookup is logged. Several threads may look up at once while none changes
// attributes.
class sAttributes
{
public:
    sAttributes();
    // Duplicates the attributes (key, value and view; not alias or type) into the new list.
    sAttributes(const sAttributes& other);
    sAttributes& operator=(const sAttributes& other);

    // Asked before every change: mode add (new_value null), change (new_value given) or remove
    // (new_value null). A non-zero result vetoes the change.
    virtual int signal_attribute_change(const sAttribute* attr, sChangeCode::mode mode,
                                        const sValue* new_value);
    // Told when get_value finds nothing for the key.
    virtual void signal_attribute_not_found(const sKey& key) const;
    // The parent's attribute set, null when there is none.
    virtual sAttributes* get_parent_attribs() const;
    virtual ~sAttributes();
    // The set searched before the own list, null when there is none.
    virtual sAttributes* get_pre_attribs() const;
    // The set searched after the own list (the default this list was made from), or null.
    virtual sAttributes* get_post_attribs() const;
    // A further set searched last, or null.
    virtual sAttributes* get_post_attribs2() const;

    // Takes the attribute, first removing an own attribute of its key. The list owns it when
    // its group has become this list; when the change or that removal is vetoed the list does
    // not take it and the caller keeps it. An attribute the list already holds changes nothing;
    // one that another list holds is refused (it stays there, and no hook is asked).
    sAttributes& add(sAttribute& attr);
    sAttributes& operator<<(sAttribute& attr) { return add(attr); }
    // As add, for an attribute of no list whose key the caller has just found missing from the
    // own list, with no change of the list since: the list is searched again only when the hook
    // changed its keys.
    sAttributes& add_absent(sAttribute& attr);
    // The same for a list whose class's hook allows every change, as the caller knows (a reader
    // of the list's exact class): appended without asking the hook.
    void append_absent(sAttribute& attr);
    // The same for n fresh attributes of the keys and values at once (the values taken over,
    // each left nil), of keys that differ and that the list does not hold, for a list without
    // fallback sets: appended in order, each with a tick of its own, the n taken in one step.
    void append_absent(const sKey* keys, sValue* values, int n);
    // Removes and deletes the given attribute, or failing that an own one equal to it (same key,
    // equal value); nothing when the removal is vetoed or none matches.
    sAttributes& remove(sAttribute& attr);
    sAttributes& operator>>(sAttribute& attr) { return remove(attr); }

    // The attribute of the key, null when none; deep 0 searches the own list only, otherwise
    // the pre-fallback, own, post-fallback and further sets in that order.
    sAttribute* find(const sKey& key, int deep) const;
    bool has_value(const sKey& key, int deep) const { return find(key, deep) != nullptr; }
    // The value of the key found deeply, aliases resolved against this list; the shared nil
    // value when none is found.
    const sValue& get_value(const sKey& key) const;
    // 0 done, 1 change of an own attribute vetoed, 2 addition vetoed.
    [[nodiscard]] int set_value(const sKey& key, const sValue& value);
    // The same, taking the value's text over instead of copying it; the value is left nil
    // whether or not the change is made.
    [[nodiscard]] int set_value(const sKey& key, sValue&& value);
    // For a list still being built, which nobody else sees yet and whose class's hook allows
    // every change: appends an attribute of a key it does not hold without asking the hook or
    // searching fallbacks, as set_value would for such a list (0). A list that holds the key or
    // has fallback sets is given the value through set_value.
    [[nodiscard]] int set_new_value(const sKey& key, sValue&& value);
    // The same for n attributes at once, for a caller that knows the list holds none of the
    // keys, that they differ and that the list has no fallback sets (a reader filling in a
    // list it has just made, from names that cannot repeat): appends them in order without
    // searching, the values taken over (each left nil).
    void append_new(const sKey* keys, sValue* values, int n);
    // 0 removed, 1 no own attribute of the key, 2 removal vetoed.
    [[nodiscard]] int remove_value(const sKey& key);

    // Makes room for n own attributes in all, for a list about to take that many: it then holds
    // them in one block of just that size.
    void reserve_attrs(int n) { attrs.reserve(n); }
    // Gives back the room of the list beyond its attributes (an element read whole keeps its
    // attributes as read, mostly).
    void fit_attrs() { attrs.fit(); }
    int get_n_attrs() const { return attrs.get_count(); }
    // The own attribute at the index, null out of range.
    sAttribute* get_attr(int i) const { return attrs.get_at(i); }
    // The number of own attributes whose view is exactly view.
    int get_n_attrs(long view) const;
    // The n-th (from 0) own attribute whose view is exactly view, or null.
    sAttribute* get_attr(int n, long view) const;

    // Removes the own attributes matching the view (0: all) whose stored value equals that of
    // the attribute the post-fallback set gives for their key.
    void trim_attribs(long view);

    // The value that lookups finding nothing return. Callers only read it.
    static const sValue& nil_value();

protected:
    // The pre-fallback, own and post-fallback search of find, without the further set.
    sAttribute* do_regular_find(const sKey& key, int deep) const;
    // The value of the key in the n-th ancestor set; nil when n is 0 or less or an ancestor is
    // missing.
    const sValue& get_parent_value(const sKey& key, int n) const;
    // The value of the key in the nearest strict ancestor of the type (or a derived type), for
    // aliases of the form "Type:key". Only elements have typed ancestors: the base gives nil.
    virtual const sValue& get_typed_parent_value(const sType& type, const sKey& key) const;
    // For a derived class that calls note_fallbacks_changed whenever the sets its fallback
    // getters return change: searches through a list of such a class may be remembered and
    // reused until a list they went through changes. Searches through other lists are always
    // made afresh.
    void announce_fallback_changes() { announces_fallbacks = true; }
    // Tells that the sets the fallback getters return have changed.
    void note_fallbacks_changed() const;

    // Owns the attributes. Its last bytes are padding, in which the next field is laid: a list
    // is one of the parts of every element, and every element made counts.
    [[no_unique_address]] sPtrArray<sAttribute> attrs{1};

private:
    friend class sAttribute;
    friend class TaggedElementReceiver; // sees key_changes: what it noted of a list still holds
    friend struct sAttributesFallbackMarks;
    struct KeyIndex;

    // Lists longer than this find their own attributes through an index by key, so that reading
    // or adding n attributes costs time linear in n. Shorter lists, the usual case, are searched.
    static constexpr int indexed_size = 32;

    sAttribute* find_own(const sKey& key) const;
    // set_value for both kinds of value: Value is const sValue& or sValue.
    template <class Value> int store_value(const sKey& key, Value&& value);
    // The index, made afresh when missing or out of step with the list.
    KeyIndex& key_index() const;
    // Forgets the index: the list or a key in it changed otherwise than by an append.
    void drop_index() const;
    // Keeps an index in step with the last n attributes, just appended.
    void note_appended(int n = 1) const;
    // 0 removed, 1 nothing matching, 2 vetoed.
    int take_out(sAttribute& attr);
    void claim_attributes();
    // The part of add after the checks of the attribute's group; absent as for add_absent.
    sAttributes& admit(sAttribute& attr, bool absent);

    // Set once another list has asked this one as a fallback set: from then on every change of
    // its keys or fallback sets makes lookups through fallback sets remembered on any thread
    // stale (see find).
    mutable bool asked_as_fallback = false;
    bool announces_fallbacks = false; // see announce_fallback_changes
    // Set while no two own attributes can share a key: every way of adding one keeps it so, but
    // a key renamed in place and the plain appends of append_new, which clear it. While it is
    // set, the first own attribute of a key found from the front is also the last, and the keys
    // read most often (a type, an id) stand near the front.
    bool keys_distinct = true;
    // Grows with every change of the own keys made through this class (appends, removals,
    // copies, keys renamed), so that set_value sees whether a hook changed them. These four are
    // declared right after attrs, whose padding they take.
    mutable unsigned key_changes = 0;
    mutable std::atomic<KeyIndex*> by_key{nullptr}; // owned; made on demand, see indexed_size
};
