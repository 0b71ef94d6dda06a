#include <kesto/sAttributes.h>
#include <kesto/sValueTexts.h>

#include "AliasChainMemo.h"
#include "AttributeBlocks.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <iostream>
#include <mutex>
#include <typeinfo>
#include <unordered_set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

class LookupUnderWay;

// What the lookups under way on one thread share, in one block, so that a lookup reaches the
// thread's storage once and its end not at all.
struct ThreadLookups
{
    const LookupUnderWay* innermost = nullptr;
    int nesting = 0;
    AliasChainMemo::Known* chain_memo = nullptr; // see AliasChainMemo
    unsigned cuts = 0; // lookups cut short (a cycle or the bound) on the thread so far
    // Fallback sets asked on the thread so far whose class does not announce its changes.
    unsigned unannounced = 0;
};

#if defined(__GNUC__)
// The library is loaded with the programs that use it: the block then lies in the thread's
// static storage, reached without the call a shared library's thread storage otherwise costs on
// every reach (the loader keeps room for a block this small also for a library loaded later).
__attribute__((tls_model("initial-exec")))
#endif
thread_local ThreadLookups this_thread_lookups;

// Lookups nest through fallback sets and aliases. Each lookup under way is a frame on its own
// thread's stack, linked to the one it is nested in, so that threads looking up at the same time
// never meet here. A lookup asked again, for the same set and key, among the innermost frames has
// come round a short cycle of aliases or fallbacks and finds nothing; a longer cycle, or a chain
// too long to follow, reaches the bound on nesting, where the lookup finds nothing too. Each
// step therefore costs the same at any depth, and the stack a lookup takes is bounded.
class LookupUnderWay
{
public:
    enum class Kind : unsigned char { find, value };

    // Far beyond any chain of defaults or aliases a document or settings file holds by design.
    static constexpr int max_nesting = 2048;
    // Cycles up to this length are seen at once, without going round them to the bound.
    static constexpr int cycle_window = 16;

    LookupUnderWay(const sAttributes* set, const sKey& key, Kind kind)
        : LookupUnderWay(this_thread_lookups, set, key, kind)
    {
    }
    LookupUnderWay(ThreadLookups& thread, const sAttributes* set, const sKey& key, Kind kind)
        : set(set), key(key), kind(kind)
    {
        if (thread.nesting >= max_nesting) {
            ++thread.cuts;
            report_bound(key);
            return;
        }
        int n = 0;
        for (const LookupUnderWay* f = thread.innermost; f && n < cycle_window; f = f->outer, ++n)
            if (f->set == set && f->key == key && f->kind == kind) {
                ++thread.cuts;
                return;
            }
        outer = thread.innermost;
        thread.innermost = this;
        ++thread.nesting;
        entered = &thread;
    }
    ~LookupUnderWay()
    {
        if (entered) {
            entered->innermost = outer;
            --entered->nesting;
        }
    }
    LookupUnderWay(const LookupUnderWay&) = delete;
    LookupUnderWay& operator=(const LookupUnderWay&) = delete;

    // The lookup came round a cycle or reached the bound: it finds nothing.
    bool finds_nothing() const { return !entered; }
    // Whether no other search for an attribute is under way around this one (only a few value
    // lookups, which searches never meet as cycles).
    bool only_search_under_way() const
    {
        int n = 0;
        for (const LookupUnderWay* f = outer; f; f = f->outer)
            if (f->kind == Kind::find || ++n > 4)
                return false;
        return true;
    }

private:
    static void report_bound(const sKey& key)
    {
        static std::once_flag reported;
        std::call_once(reported, [&key] {
            const char* text = key;
            std::clog << "kesto: attribute lookups nested deeper than " << max_nesting
                      << " sets or aliases (at \"" << (text ? text : "") << "\") find nothing\n";
        });
    }

    const sAttributes* set;
    sKey key;
    Kind kind;
    const LookupUnderWay* outer = nullptr;
    ThreadLookups* entered = nullptr; // the thread's block, once this lookup is under way
};

// The longest chain of plain aliases (a key naming another key of the asking list) followed. The
// links of such a chain are followed one after another, not nested, so that its length costs no
// stack.
constexpr int max_alias_links = 10000;

void report_long_chain(const sKey& key)
{
    static std::once_flag reported;
    std::call_once(reported, [&key] {
        const char* text = key;
        std::clog << "kesto: the alias chain of \"" << (text ? text : "")
                  << "\" has more than " << max_alias_links << " links and finds nothing\n";
    });
}

// The alias of an attribute when it names a key of the asking list (no colon), else null.
const sString* plain_alias(const sAttribute& attr)
{
    const sKey& alias = attr.get_alias();
    const char* text = alias;
    return text && !std::strchr(text, ':') ? static_cast<sString*>(alias) : nullptr;
}

} // namespace

// What the chains of plain aliases of one list gave while that list's attributes are written:
// each key's final value and the number of links to it (-1: the chain runs round a cycle). A
// written list of n chained aliases then costs n links, not n times n. Any change of attributes
// on this thread forgets it.
struct AliasChainMemo::Known
{
    struct End
    {
        const sValue* value;
        int links;
    };
    const sAttributes* list;
    std::unordered_map<const sString*, End> ends;
    Known* outer; // the memo of a write this one is nested in, or null
};

namespace {

void forget_chains()
{
    for (AliasChainMemo::Known* memo = this_thread_lookups.chain_memo; memo; memo = memo->outer)
        memo->ends.clear();
}

} // namespace

// The last own attribute of each key (keys are interned: their text pointer identifies them),
// for the count of attributes it was made from. Lookups on several threads may find the index
// missing or out of step at once: one of them makes it, under the lock, and publishes the count
// last, so that a lookup that sees a count in step reads a finished index.
struct sAttributes::KeyIndex
{
    std::unordered_map<const char*, sAttribute*> last_of;
    std::atomic<int> count{-1};
};

namespace {

// Never destroyed: lookups from other globals' destructors may still come here.
std::mutex& index_lock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

} // namespace

namespace {

// Grows whenever a list that has been asked as a fallback set changes its keys or fallback sets,
// or dies: the searches through fallback sets remembered before then are stale.
std::atomic<unsigned long> fallback_changes{1};

// The searches through fallback sets last made on the thread: what a set's deep search found for
// a key (see sAttributesFallbackMarks::search). The elements of a document ask the same few
// definitions for the same few keys, mostly for keys the definitions do not hold either.
struct FallbackSearch
{
    const sAttributes* set = nullptr;
    const char* key = nullptr;
    unsigned long changes = 0; // fallback_changes when it was made; 0: nothing remembered
    int nesting = 0;           // the lookups under way then, this search's own among them
    sAttribute* found = nullptr;
};
constexpr std::size_t fallback_searches_size = 64;
thread_local FallbackSearch fallback_searches[fallback_searches_size];

FallbackSearch& fallback_search_slot(const sAttributes* set, const char* key)
{
    const auto mixed = (reinterpret_cast<std::uintptr_t>(set) >> 4) ^
                       (reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ULL);
    return fallback_searches[(mixed >> 40) % fallback_searches_size];
}

} // namespace

struct sAttributesFallbackMarks
{
    static bool asked(const sAttributes& list)
    {
        return std::atomic_ref<bool>(list.asked_as_fallback).load(std::memory_order_relaxed);
    }
    static void mark(const sAttributes& list)
    {
        if (!list.announces_fallbacks)
            ++this_thread_lookups.unannounced;
        if (!asked(list))
            std::atomic_ref<bool>(list.asked_as_fallback).store(true, std::memory_order_relaxed);
    }

    // The deep search of `set`, a fallback set of `list`, for the key, made for the lookup under
    // way for list. A search that met no cycle, made beside no other search, through lists that
    // all announce their changes, depends only on the keys and fallback sets of those lists,
    // each marked as asked: it is reused while none of them has changed, for a list that never
    // was a fallback set itself (which none of those searches can therefore have reached) and
    // no deeper in lookups.
    static sAttribute* search(ThreadLookups& thread, const LookupUnderWay& lookup,
                              const sAttributes& list, const sAttributes& set, const sKey& key,
                              int deep)
    {
        mark(set);
        if (!set.announces_fallbacks || asked(list) || !lookup.only_search_under_way())
            return set.find(key, deep);
        const char* text = key;
        FallbackSearch& slot = fallback_search_slot(&set, text);
        const unsigned long changes = fallback_changes.load(std::memory_order_relaxed);
        if (slot.set == &set && slot.key == text && slot.changes == changes &&
            thread.nesting <= slot.nesting)
            return slot.found;
        const unsigned cuts = thread.cuts;
        const unsigned unannounced = thread.unannounced;
        sAttribute* found = set.find(key, deep);
        if (thread.cuts == cuts && thread.unannounced == unannounced)
            slot = {&set, text, fallback_changes.load(std::memory_order_relaxed), thread.nesting,
                    found};
        return found;
    }
};

sAttributes::sAttributes() = default;

sAttributes::~sAttributes()
{
    note_fallbacks_changed();
    delete by_key.load(std::memory_order_relaxed);
    // The attributes go in one pass, the last first as the array would delete them. A plain
    // attribute is taken apart here, its text freed with those of the others, so that the texts
    // a read cut side by side from one chunk take the chunk's count down once; one of a derived
    // class, whose destructor may still want its value, is deleted as it stands.
    sValueTexts::Freeing texts;
    attrs.empty([&texts](sAttribute* attr) {
        if (attr && typeid(*attr) == typeid(sAttribute)) {
            texts.free_text(attr->value);
            attr->sAttribute::~sAttribute();
            kesto_attribute_blocks::give_back(attr, sizeof(sAttribute));
        } else {
            delete attr;
        }
    });
}

void sAttributes::note_fallbacks_changed() const
{
    if (sAttributesFallbackMarks::asked(*this))
        fallback_changes.fetch_add(1, std::memory_order_relaxed);
}

sAttributes::KeyIndex& sAttributes::key_index() const
{
    KeyIndex* index = by_key.load(std::memory_order_acquire);
    if (index && index->count.load(std::memory_order_acquire) == attrs.get_count())
        return *index;
    const std::lock_guard<std::mutex> guard(index_lock());
    index = by_key.load(std::memory_order_relaxed);
    if (!index) {
        index = new KeyIndex();
        by_key.store(index, std::memory_order_release);
    }
    // A count that differs tells of a change the list did not make through add.
    if (index->count.load(std::memory_order_relaxed) != attrs.get_count()) {
        index->last_of.clear();
        for (int i = 0; i < attrs.get_count(); ++i)
            if (sAttribute* attr = attrs.get_at(i))
                index->last_of[static_cast<const char*>(attr->key)] = attr;
        index->count.store(attrs.get_count(), std::memory_order_release);
    }
    return *index;
}

void sAttributes::drop_index() const
{
    ++key_changes;
    note_fallbacks_changed();
    if (KeyIndex* index = by_key.load(std::memory_order_relaxed))
        index->count.store(-1, std::memory_order_relaxed);
}

// In line where the list appends: a reader appends every attribute it reads.
inline void sAttributes::note_appended(int n) const
{
    // Changes are made on one thread at a time (lookups may run beside none of them).
    key_changes += unsigned(n);
    note_fallbacks_changed();
    KeyIndex* index = by_key.load(std::memory_order_relaxed);
    const int first = attrs.get_count() - n;
    if (index && index->count.load(std::memory_order_relaxed) == first) {
        for (int i = first; i < attrs.get_count(); ++i)
            index->last_of[static_cast<const char*>(attrs.get_at(i)->key)] = attrs.get_at(i);
        index->count.store(attrs.get_count(), std::memory_order_release);
    }
}

const sValue& sAttributes::nil_value()
{
    // Never destroyed: lookups from other globals' destructors may still return it.
    static const sValue* const nil = new sValue();
    return *nil;
}

sAttributes::sAttributes(const sAttributes& other)
    : attrs(other.attrs), keys_distinct(other.keys_distinct)
{
    claim_attributes();
}

sAttributes& sAttributes::operator=(const sAttributes& other)
{
    if (this != &other) {
        drop_index();
        attrs = other.attrs;
        keys_distinct = other.keys_distinct;
        claim_attributes();
    }
    return *this;
}

void sAttributes::claim_attributes()
{
    for (int i = 0; i < attrs.get_count(); ++i)
        if (sAttribute* attr = attrs.get_at(i))
            attr->group = this;
}

int sAttributes::signal_attribute_change(const sAttribute*, sChangeCode::mode, const sValue*)
{
    return 0;
}

void sAttributes::signal_attribute_not_found(const sKey&) const {}

sAttributes* sAttributes::get_parent_attribs() const
{
    return nullptr;
}

sAttributes* sAttributes::get_pre_attribs() const
{
    return nullptr;
}

sAttributes* sAttributes::get_post_attribs() const
{
    return nullptr;
}

sAttributes* sAttributes::get_post_attribs2() const
{
    return nullptr;
}

const sValue& sAttributes::get_typed_parent_value(const sType&, const sKey&) const
{
    return nil_value();
}

sAttributes& sAttributes::add(sAttribute& attr)
{
    // Held by another list, which owns it: taking it too would delete it twice.
    if (attr.group && attr.group != this)
        return *this;
    // Every attribute a list holds names the list as its group, so only such a one is looked
    // for: a fresh attribute, the usual case, costs no search of the list.
    if (attr.group == this) {
        if (attrs.get_count() > indexed_size) {
            // Held already: then it is the last own attribute of its key.
            if (find_own(attr.key) == &attr)
                return *this;
        } else if (attrs.find(&attr) >= 0) {
            return *this;
        }
    }
    return admit(attr, false);
}

sAttributes& sAttributes::add_absent(sAttribute& attr)
{
    return attr.group ? add(attr) : admit(attr, true);
}

void sAttributes::append_absent(sAttribute& attr)
{
    assert(!attr.group && !find_own(attr.key));
    forget_chains();
    attrs.append(&attr);
    attr.group = this;
    note_appended();
}

void sAttributes::append_absent(const sKey* keys, sValue* values, int n)
{
    if (n <= 0)
        return;
    assert(!get_pre_attribs() && !get_post_attribs() && !get_post_attribs2());
    forget_chains();
    // Their ticks taken in one step, in the order they are appended, as one by one. The list
    // grows as by single appends: its room stays what those would leave.
    const unsigned long first_tick = sTick::advance(static_cast<unsigned long>(n));
    for (int i = 0; i < n; ++i) {
        assert(!find_own(keys[i]) && "a key held already would be held twice");
        attrs.append(new sAttribute(keys[i], std::move(values[i]), sTick(first_tick + i), this));
    }
    note_appended(n);
}

sAttributes& sAttributes::admit(sAttribute& attr, bool absent)
{
    const unsigned seen = key_changes;
    const int count = attrs.get_count();
    if (signal_attribute_change(&attr, sChangeCode::mode::add, nullptr))
        return *this;
    forget_chains();
    if (!absent || key_changes != seen || attrs.get_count() != count)
        if (sAttribute* old = find_own(attr.key)) {
            (void)take_out(*old);
            // A vetoed removal leaves the old attribute in place (or the hook put another
            // there); appending would give two own attributes of one key.
            if (find_own(attr.key))
                return *this;
        }
    attrs.append(&attr);
    attr.group = this;
    note_appended();
    return *this;
}

sAttributes& sAttributes::remove(sAttribute& attr)
{
    take_out(attr);
    return *this;
}

int sAttributes::take_out(sAttribute& attr)
{
    if (signal_attribute_change(&attr, sChangeCode::mode::remove, nullptr))
        return 2;
    forget_chains();
    int index = attrs.find(&attr);
    for (int i = attrs.get_count() - 1; index < 0 && i >= 0; --i)
        if (*attrs.get_at(i) == attr)
            index = i;
    if (index < 0)
        return 1;
    // The entry removed may be an equal attribute other than the one passed in; only the
    // removed one leaves this list.
    sAttribute* removed = attrs.get_at(index);
    removed->group = nullptr;
    drop_index();
    attrs.remove(removed);
    return 0;
}

sAttribute* sAttributes::find_own(const sKey& key) const
{
    if (attrs.get_count() > indexed_size) {
        const KeyIndex& keys = key_index();
        auto found = keys.last_of.find(static_cast<const char*>(key));
        return found == keys.last_of.end() ? nullptr : found->second;
    }
    const int count = attrs.get_count();
    if (keys_distinct) {
        // The one attribute of the key, wherever it stands: the search from the front finds
        // the keys read most often without reading the keys of all the others.
        for (int i = 0; i < count; ++i) {
            sAttribute* attr = attrs.get_at(i);
            if (attr->key == key)
                return attr;
        }
        return nullptr;
    }
    for (int i = count - 1; i >= 0; --i) {
        sAttribute* attr = attrs.get_at(i);
        if (attr->key == key)
            return attr;
    }
    return nullptr;
}

sAttribute* sAttributes::do_regular_find(const sKey& key, int deep) const
{
    if (deep)
        if (const sAttributes* pre = get_pre_attribs()) {
            sAttributesFallbackMarks::mark(*pre);
            if (sAttribute* attr = pre->find(key, deep))
                return attr;
        }
    if (sAttribute* attr = find_own(key))
        return attr;
    if (deep)
        if (const sAttributes* post = get_post_attribs()) {
            sAttributesFallbackMarks::mark(*post);
            if (sAttribute* attr = post->find(key, deep))
                return attr;
        }
    return nullptr;
}

namespace {

// The two below are on the path of every deep lookup: kept in line, as a call costs there.
#if defined(__GNUC__)
#define KESTO_INLINE [[gnu::always_inline]] inline
#else
#define KESTO_INLINE inline
#endif

// Without a pre-fallback set the own attribute is found before any other set is asked: no
// lookup nests in this one, nor can an outer one of this set and key have missed it, so it
// needs no frame (within the bound, where a frame would find nothing).
KESTO_INLINE bool own_first(const ThreadLookups& thread, const sAttributes& list)
{
    return thread.nesting < LookupUnderWay::max_nesting && !list.get_pre_attribs();
}

// The deep lookup of a set searched first in its own list (own_first), once that list is known
// to hold no attribute of the key.
KESTO_INLINE sAttribute* find_after_own(ThreadLookups& thread, const sAttributes& list,
                                        const sKey& key, int deep)
{
    // Nor does a set that has no other set to ask: its miss needs no frame either.
    const sAttributes* post = list.get_post_attribs();
    const sAttributes* further = post ? nullptr : list.get_post_attribs2();
    if (!post && !further)
        return nullptr;
    const LookupUnderWay lookup(thread, &list, key, LookupUnderWay::Kind::find);
    if (lookup.finds_nothing())
        return nullptr;
    if (post) {
        if (sAttribute* attr =
                sAttributesFallbackMarks::search(thread, lookup, list, *post, key, deep))
            return attr;
        further = list.get_post_attribs2();
    }
    if (!further)
        return nullptr;
    sAttributesFallbackMarks::mark(*further);
    return further->find(key, deep);
}

#undef KESTO_INLINE

} // namespace

sAttribute* sAttributes::find(const sKey& key, int deep) const
{
    if (!deep)
        return find_own(key);
    ThreadLookups& thread = this_thread_lookups;
    if (own_first(thread, *this)) {
        if (sAttribute* own = find_own(key))
            return own;
        return find_after_own(thread, *this, key, deep);
    }
    const LookupUnderWay lookup(thread, this, key, LookupUnderWay::Kind::find);
    if (lookup.finds_nothing())
        return nullptr;
    if (sAttribute* attr = do_regular_find(key, deep))
        return attr;
    if (const sAttributes* further = get_post_attribs2()) {
        sAttributesFallbackMarks::mark(*further);
        return further->find(key, deep);
    }
    return nullptr;
}

AliasChainMemo::AliasChainMemo(const sAttributes* list)
    : outer(this_thread_lookups.chain_memo)
{
    known = new Known{list, {}, outer};
    this_thread_lookups.chain_memo = known;
}

AliasChainMemo::~AliasChainMemo()
{
    this_thread_lookups.chain_memo = outer;
    delete known;
}

namespace {

const sValue& chain_end(const sKey& key, const sValue* value, int links)
{
    if (links < 0)
        return sAttributes::nil_value();
    if (links > max_alias_links) {
        report_long_chain(key);
        return sAttributes::nil_value();
    }
    return *value;
}

// The value at the end of the chain of plain aliases that begins at the key's attribute.
const sValue& follow_chain(const sAttributes& list, const sKey& key, const sAttribute& first,
                           AliasChainMemo::Known* memo)
{
    // The keys met, in order; beyond a few of them also in a set, so that a cycle is seen at
    // the cost of one look per link.
    constexpr std::size_t searched_up_to = 16;
    std::vector<const sString*> met{static_cast<sString*>(key)};
    std::unordered_set<const sString*> met_set;
    const sString* next = plain_alias(first);
    const sValue* value = &sAttributes::nil_value();
    int tail = 0; // links from the last key met to the value; -1 for a cycle
    for (;;) {
        // Without a memo a chain is followed only as far as it can resolve.
        if (!memo && int(met.size()) > max_alias_links) {
            tail = max_alias_links; // beyond the bound, whatever follows
            break;
        }
        if (memo) {
            auto known = memo->ends.find(next);
            if (known != memo->ends.end()) {
                value = known->second.value;
                tail = known->second.links < 0 ? -1 : known->second.links + 1;
                break;
            }
        }
        const bool round = met.size() <= searched_up_to
                               ? std::find(met.begin(), met.end(), next) != met.end()
                               : met_set.count(next) > 0;
        if (round) {
            tail = -1;
            break;
        }
        met.push_back(next);
        if (met.size() > searched_up_to) {
            if (met_set.empty())
                met_set.insert(met.begin(), met.end());
            else
                met_set.insert(next);
        }
        const sKey next_key(next);
        const sAttribute* attr = list.find(next_key, 1);
        if (!attr) {
            list.signal_attribute_not_found(next_key);
            break;
        }
        next = plain_alias(*attr);
        if (!next) {
            value = &attr->get_value(&list);
            break;
        }
    }
    // met[i] lies (met.size() - 1 - i) links before the last key met.
    const int n = int(met.size());
    if (memo)
        for (int i = 0; i < n; ++i)
            memo->ends[met[std::size_t(i)]] = {value, tail < 0 ? -1 : tail + (n - 1 - i)};
    return chain_end(key, value, tail < 0 ? -1 : tail + (n - 1));
}

} // namespace

const sValue& sAttributes::get_value(const sKey& key) const
{
    ThreadLookups& thread = this_thread_lookups;
    const LookupUnderWay lookup(thread, this, key, LookupUnderWay::Kind::value);
    if (lookup.finds_nothing())
        return nil_value();
    AliasChainMemo::Known* memo =
        thread.chain_memo && thread.chain_memo->list == this ? thread.chain_memo : nullptr;
    if (memo) {
        auto known = memo->ends.find(static_cast<sString*>(key));
        if (known != memo->ends.end())
            return chain_end(key, known->second.value, known->second.links);
    }
    const sAttribute* attr = find(key, 1);
    if (!attr) {
        signal_attribute_not_found(key);
        return nil_value();
    }
    if (!plain_alias(*attr))
        return attr->get_value(this);
    return follow_chain(*this, key, *attr, memo);
}



const sValue& sAttributes::get_parent_value(const sKey& key, int n) const
{
    if (n <= 0)
        return nil_value();
    const sAttributes* set = this;
    for (int i = 0; i < n; ++i) {
        set = set->get_parent_attribs();
        if (!set)
            return nil_value();
    }
    return set->get_value(key);
}

int sAttributes::set_value(const sKey& key, const sValue& value)
{
    return store_value(key, value);
}

int sAttributes::set_value(const sKey& key, sValue&& value)
{
    const int result = store_value(key, std::move(value));
    // Left nil also when vetoed, as promised, so that callers need not tell the cases apart.
    value = sValue();
    return result;
}

template <class Value> int sAttributes::store_value(const sKey& key, Value&& value)
{
    if (sAttribute* own = find_own(key)) {
        if (signal_attribute_change(own, sChangeCode::mode::change, &value))
            return 1;
        forget_chains();
        own->set_value(std::forward<Value>(value));
        return 0;
    }

    auto* fresh = new sAttribute(key, std::forward<Value>(value), 0);
    // The list holds no own attribute of the key now: searched again only if a hook changed it.
    const unsigned seen = key_changes;
    const int count = attrs.get_count();
    const auto unchanged = [&] { return key_changes == seen && attrs.get_count() == count; };
    if (signal_attribute_change(fresh, sChangeCode::mode::add, nullptr)) {
        delete fresh;
        return 2;
    }
    // Without fallback sets the deep lookup is the own one: the walk that guards against
    // cycles is not needed (an attribute the hook added meanwhile is still found).
    const bool has_fallbacks = get_pre_attribs() || get_post_attribs() || get_post_attribs2();
    // Nor, while unchanged, need the own list be searched again on the way to the fallbacks.
    const sAttribute* inherited = nullptr;
    if (!unchanged())
        inherited = find(key, 1);
    else if (has_fallbacks)
        inherited = own_first(this_thread_lookups, *this)
                        ? find_after_own(this_thread_lookups, *this, key, 1)
                        : find(key, 1);
    if (inherited) {
        fresh->set_view(inherited->get_view());
        fresh->set_type(inherited->get_type());
    }
    // As add takes an attribute of no list: asks the hook again, which may veto this time.
    if (signal_attribute_change(fresh, sChangeCode::mode::add, nullptr)) {
        delete fresh;
        return 2;
    }
    forget_chains();
    if (!unchanged())
        if (sAttribute* old = find_own(key)) {
            (void)take_out(*old);
            if (find_own(key)) { // the removal vetoed, or the hook put another there
                delete fresh;
                return 2;
            }
        }
    attrs.append(fresh);
    fresh->group = this;
    note_appended();
    return 0;
}

int sAttributes::set_new_value(const sKey& key, sValue&& value)
{
    if (get_pre_attribs() || get_post_attribs() || get_post_attribs2() || find_own(key))
        return set_value(key, std::move(value));
    forget_chains();
    auto* fresh = new sAttribute(key, std::move(value), 0);
    attrs.append(fresh);
    fresh->group = this;
    note_appended();
    return 0;
}

void sAttributes::append_new(const sKey* keys, sValue* values, int n)
{
    if (n <= 0)
        return;
    assert(!get_pre_attribs() && !get_post_attribs() && !get_post_attribs2());
    // Appended as they come, unchecked: searched from the last again, as any list may be.
    keys_distinct = false;
    forget_chains();
    // The keys changed, once for all of them; an index is made afresh when next asked for.
    drop_index();
    attrs.reserve(attrs.get_count() + n);
    // Their ticks taken in one step, in the order they are appended, as one by one.
    const unsigned long first_tick = sTick::advance(static_cast<unsigned long>(n));
    for (int i = 0; i < n; ++i) {
        assert(!find_own(keys[i]));
        attrs.append(new sAttribute(keys[i], std::move(values[i]), sTick(first_tick + i), this));
    }
}

int sAttributes::remove_value(const sKey& key)
{
    sAttribute* own = find_own(key);
    if (!own)
        return 1;
    return take_out(*own) == 2 ? 2 : 0;
}

int sAttributes::get_n_attrs(long view) const
{
    int n = 0;
    for (int i = 0; i < attrs.get_count(); ++i)
        if (attrs.get_at(i)->get_view() == view)
            ++n;
    return n;
}

sAttribute* sAttributes::get_attr(int n, long view) const
{
    for (int i = 0; i < attrs.get_count(); ++i) {
        sAttribute* attr = attrs.get_at(i);
        if (attr->get_view() == view && n-- == 0)
            return attr;
    }
    return nullptr;
}

void sAttributes::trim_attribs(long view)
{
    const sAttributes* defaults = get_post_attribs();
    if (!defaults)
        return;
    for (int i = attrs.get_count() - 1; i >= 0; --i) {
        sAttribute* attr = attrs.get_at(i); // null when a hook has shortened the list meanwhile
        if (!attr || !attr->has_view(view))
            continue;
        const sAttribute* inherited = defaults->find(attr->key, 1);
        if (inherited && inherited->value == attr->value)
            remove(*attr);
    }
}
