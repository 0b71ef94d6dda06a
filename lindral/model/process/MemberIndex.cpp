#include <model/process/MemberIndex.h>

#include <model/bus/Vocabulary.h>

#include <kesto/sElement.h>

#include <cmath>
#include <cstring>

namespace {

// Values equal as sValue compares them get the same key: numbers by value, texts by their bytes.
std::string key_of(const sValue& value)
{
    if (value.is_long())
        return "n" + std::to_string(long(value));
    if (value.is_nill())
        return "-";
    if (value.is_double()) {
        const double d = double(value);
        if (std::floor(d) == d && std::fabs(d) < 9.2e18)
            return "n" + std::to_string(static_cast<long>(d));
        char bits[sizeof d];
        std::memcpy(bits, &d, sizeof d);
        return "d" + std::string(bits, sizeof d);
    }
    return "t" + std::string(value.get_string());
}

} // namespace

Service<MemberIndex*>& member_index()
{
    static Service<MemberIndex*> index;
    return index;
}

void MemberIndex::take_in(const sElement& parent, Entry& entry)
{
    const int count = parent.get_n_members();
    if (count < entry.indexed)
        entry = Entry();
    for (; entry.indexed < count; ++entry.indexed)
        entry.last[key_of(parent.get_member(entry.indexed)->get_value(keys::id))] = entry.indexed;
}

sElement* MemberIndex::search(sElement* parent, Entry& entry, const sValue& id, const sType& type)
{
    const auto found = entry.last.find(key_of(id));
    if (found == entry.last.end())
        return nullptr;
    sElement* child =
        found->second < parent->get_n_members() ? parent->get_member(found->second) : nullptr;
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
