#include <kesto/sAttributes.h>

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Lookups nest through fallback sets and aliases. A lookup asked again, for the same set and key,
// while it is still under way has come round a cycle of them and would repeat itself without
// end: that inner lookup finds nothing, and any chain without a cycle resolves however long it
// is. One thread uses the store, so one list of the lookups under way does.
class LookupUnderWay
{
public:
    enum class Kind : unsigned char { find, value };

    LookupUnderWay(const sAttributes* set, const sKey& key, Kind kind)
    {
        std::vector<Entry>& all = under_way();
        for (const Entry& e : all)
            if (e.set == set && e.key == key && e.kind == kind)
                return;
        all.push_back({set, key, kind});
        entered = true;
    }
    ~LookupUnderWay()
    {
        if (entered)
            under_way().pop_back();
    }
    LookupUnderWay(const LookupUnderWay&) = delete;
    LookupUnderWay& operator=(const LookupUnderWay&) = delete;

    bool comes_round() const { return !entered; }

private:
    struct Entry
    {
        const sAttributes* set;
        sKey key;
        Kind kind;
    };

    static std::vector<Entry>& under_way()
    {
        // Never destroyed: lookups from other globals' destructors may still come here.
        static std::vector<Entry>* const entries = new std::vector<Entry>();
        return *entries;
    }

    bool entered = false;
};

} // namespace

// The last own attribute of each key (keys are interned: their text pointer identifies them),
// for the count of attributes it was made from.
struct sAttributes::KeyIndex
{
    std::unordered_map<const char*, sAttribute*> last_of;
    int count = -1;
};

sAttributes::sAttributes() = default;

sAttributes::~sAttributes() = default;

sAttributes::KeyIndex& sAttributes::key_index() const
{
    if (!by_key)
        by_key = std::make_unique<KeyIndex>();
    // A count that differs tells of a change the list did not make through add.
    if (by_key->count != attrs.get_count()) {
        by_key->last_of.clear();
        for (int i = 0; i < attrs.get_count(); ++i)
            if (sAttribute* attr = attrs.get_at(i))
                by_key->last_of[static_cast<const char*>(attr->key)] = attr;
        by_key->count = attrs.get_count();
    }
    return *by_key;
}

void sAttributes::drop_index() const
{
    if (by_key)
        by_key->count = -1;
}

const sValue& sAttributes::nil_value()
{
    // Never destroyed: lookups from other globals' destructors may still return it.
    static const sValue* const nil = new sValue();
    return *nil;
}

sAttributes::sAttributes(const sAttributes& other) : attrs(other.attrs)
{
    claim_attributes();
}

sAttributes& sAttributes::operator=(const sAttributes& other)
{
    if (this != &other) {
        drop_index();
        attrs = other.attrs;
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
    if (signal_attribute_change(&attr, sChangeCode::mode::add, nullptr))
        return *this;
    if (sAttribute* old = find_own(attr.key)) {
        (void)take_out(*old);
        // A vetoed removal leaves the old attribute in place (or the hook put another there);
        // appending would give two own attributes of one key.
        if (find_own(attr.key))
            return *this;
    }
    attrs.append(&attr);
    attr.group = this;
    if (by_key && by_key->count == attrs.get_count() - 1) {
        by_key->last_of[static_cast<const char*>(attr.key)] = &attr;
        by_key->count = attrs.get_count();
    }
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
    for (int i = attrs.get_count() - 1; i >= 0; --i) {
        sAttribute* attr = attrs.get_at(i);
        if (attr->key == key)
            return attr;
    }
    return nullptr;
}

sAttribute* sAttributes::do_regular_find(const sKey& key, int deep) const
{
    if (deep)
        if (const sAttributes* pre = get_pre_attribs())
            if (sAttribute* attr = pre->find(key, deep))
                return attr;
    if (sAttribute* attr = find_own(key))
        return attr;
    if (deep)
        if (const sAttributes* post = get_post_attribs())
            if (sAttribute* attr = post->find(key, deep))
                return attr;
    return nullptr;
}

sAttribute* sAttributes::find(const sKey& key, int deep) const
{
    if (!deep)
        return find_own(key);
    const LookupUnderWay lookup(this, key, LookupUnderWay::Kind::find);
    if (lookup.comes_round())
        return nullptr;
    if (sAttribute* attr = do_regular_find(key, deep))
        return attr;
    if (const sAttributes* further = get_post_attribs2())
        return further->find(key, deep);
    return nullptr;
}

const sValue& sAttributes::get_value(const sKey& key) const
{
    const LookupUnderWay lookup(this, key, LookupUnderWay::Kind::value);
    if (lookup.comes_round())
        return nil_value();
    if (const sAttribute* attr = find(key, 1))
        return attr->get_value(this);
    signal_attribute_not_found(key);
    return nil_value();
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
        own->set_value(std::forward<Value>(value));
        return 0;
    }

    auto* fresh = new sAttribute(key, std::forward<Value>(value), 0);
    if (signal_attribute_change(fresh, sChangeCode::mode::add, nullptr)) {
        delete fresh;
        return 2;
    }
    // Without fallback sets the deep lookup is the own one: the walk that guards against
    // cycles is not needed (an attribute the hook added meanwhile is still found).
    const bool has_fallbacks = get_pre_attribs() || get_post_attribs() || get_post_attribs2();
    if (const sAttribute* inherited = has_fallbacks ? find(key, 1) : find_own(key)) {
        fresh->set_view(inherited->get_view());
        fresh->set_type(inherited->get_type());
    }
    add(*fresh);
    if (fresh->group != this) { // add asks the hook again, which may veto this time
        delete fresh;
        return 2;
    }
    return 0;
}

int sAttributes::set_new_value(const sKey& key, sValue&& value)
{
    if (get_pre_attribs() || get_post_attribs() || get_post_attribs2() || find_own(key))
        return set_value(key, std::move(value));
    auto* fresh = new sAttribute(key, std::move(value), 0);
    attrs.append(fresh);
    fresh->group = this;
    if (by_key && by_key->count == attrs.get_count() - 1) {
        by_key->last_of[static_cast<const char*>(fresh->key)] = fresh;
        by_key->count = attrs.get_count();
    }
    return 0;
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
        if (attrs.get_at(i)->view == view)
            ++n;
    return n;
}

sAttribute* sAttributes::get_attr(int n, long view) const
{
    for (int i = 0; i < attrs.get_count(); ++i) {
        sAttribute* attr = attrs.get_at(i);
        if (attr->view == view && n-- == 0)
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
