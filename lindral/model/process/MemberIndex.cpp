#include <model/process/MemberIndex.h>

#include <model/bus/Vocabulary.h>

#include <kesto/sElement.h>

#include <cmath>
#include <cstring>

Service<MemberIndex*>& member_index()
{
    static Service<MemberIndex*> index;
    return index;
}

// Values equal as sValue compares them share a slot: numbers by value, texts by their bytes.
int* MemberIndex::slot(Entry& entry, const sValue& id, bool add)
{
    const auto in = [](auto& map, const auto& key) -> int* {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    };
    const auto number = [add, &in](auto& map, auto key) -> int* {
        return add ? &map.try_emplace(key, -1).first->second : in(map, key);
    };
    if (id.is_long())
        return number(entry.numbers, long(id));
    if (id.is_nill())
        return &entry.nil;
    if (id.is_double()) {
        const double d = double(id);
        if (std::floor(d) == d && std::fabs(d) < 9.2e18)
            return number(entry.numbers, static_cast<long>(d));
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof d);
        return number(entry.doubles, bits);
    }
    const char* chars = id.get_string();
    const std::string_view text(chars ? chars : "");
    if (int* known = in(entry.texts, text); known || !add)
        return known;
    return &entry.texts.emplace(std::string(text), -1).first->second;
}

void MemberIndex::take_in(const sElement& parent, Entry& entry)
{
    const int count = parent.get_n_members();
    if (count < entry.indexed)
        entry = Entry();
    for (; entry.indexed < count; ++entry.indexed)
        *slot(entry, parent.get_member(entry.indexed)->get_value(keys::id), true) = entry.indexed;
}

sElement* MemberIndex::search(sElement* parent, Entry& entry, const sValue& id, const sType& type)
{
    const int* found = slot(entry, id, false);
    if (!found || *found < 0)
        return nullptr;
    sElement* child = *found < parent->get_n_members() ? parent->get_member(*found) : nullptr;
    if (!child || !(child->get_value(keys::id) == id)) {
        entry.indexed = -1; // the children changed behind the index
        return nullptr;
    }
    // Another kind under the same id: rare enough to search for.
    return child->is_of_type(type) ? child : parent->find_member(keys::id, id, type, 0);
}

sElement* MemberIndex::find(sElement* parent, const sValue& id, const sType& type)
{
    if (!parent)
        return nullptr;
    Entry& entry = parents[parent];
    take_in(*parent, entry);
    sElement* hit = search(parent, entry, id, type);
    if (entry.indexed < 0) {
        entry = Entry();
        take_in(*parent, entry);
        hit = search(parent, entry, id, type);
    }
    return hit;
}
