/*
 * Answers lookups of a child by id from positions remembered for each parent. A lookup first takes
 * in the children added since the last one, then turns the id into a slot and checks the child at
 * that position against the id. A failed check marks the entry stale, and the lookup then rebuilds
 * it and searches once more.
 */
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

std::size_t MemberIndex::NumberSlots::home(long number) const
{
    std::uint64_t mixed = static_cast<std::uint64_t>(number) * 0x9E3779B97F4A7C15ULL;
    mixed ^= mixed >> 29;
    // The mask stands in for a modulo because the cell count is a power of two. With no cells it
    // would wrap, so find returns early and add grows first.
    return static_cast<std::size_t>(mixed) & (cells.size() - 1);
}

int* MemberIndex::NumberSlots::find(long number)
{
    if (cells.empty())
        return nullptr;
    for (std::size_t at = home(number);; at = (at + 1) & (cells.size() - 1)) {
        Cell& cell = cells[at];
        if (!cell.used)
            return nullptr;
        if (cell.number == number)
            return &cell.position;
    }
}

int* MemberIndex::NumberSlots::add(long number)
{
    // Of 16 cells 12 may be filled; the 13th number doubles them to 32. The free cells that remain
    // are what ends the probing loops.
    if ((used + 1) * 4 > cells.size() * 3)
        grow();
    for (std::size_t at = home(number);; at = (at + 1) & (cells.size() - 1)) {
        Cell& cell = cells[at];
        if (!cell.used) {
            cell = {number, -1, true};
            ++used;
            return &cell.position;
        }
        if (cell.number == number)
            return &cell.position;
    }
}

void MemberIndex::NumberSlots::grow()
{
    std::vector<Cell> old(cells.empty() ? 16 : cells.size() * 2);
    old.swap(cells);
    for (const Cell& cell : old) {
        if (!cell.used)
            continue;
        // The mask has changed with the size, so each number needs a new home.
        std::size_t at = home(cell.number);
        while (cells[at].used)
            at = (at + 1) & (cells.size() - 1);
        cells[at] = cell;
    }
}

// Values equal as sValue compares them share a slot: numbers by value, texts by their bytes.
int* MemberIndex::slot(Entry& entry, const sValue& id, bool add)
{
    const auto in = [](auto& map, const auto& key) -> int* {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    };
    const auto whole = [add, &entry](long key) -> int* {
        return add ? entry.numbers.add(key) : entry.numbers.find(key);
    };
    if (id.is_long())
        return whole(long(id));
    if (id.is_nill())
        return &entry.nil;
    if (id.is_double()) {
        const double d = double(id);
        // 5.0 shares the slot of 5, and minus zero that of 0, which its bits alone would miss.
        if (std::floor(d) == d && std::fabs(d) < 9.2e18)
            return whole(static_cast<long>(d));
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof d);
        return add ? &entry.doubles.try_emplace(bits, -1).first->second : in(entry.doubles, bits);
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
    // Fewer children than indexed means some were removed, so positions may have shifted and
    // indexing starts afresh.
    if (count < entry.indexed)
        entry = Entry();
    // Later children overwrite earlier ones: ids 7, 8, 7 leave 7 at position 2.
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
    // After the rebuild the positions match the children, so one retry is enough.
    if (entry.indexed < 0) {
        entry = Entry();
        take_in(*parent, entry);
        hit = search(parent, entry, id, type);
    }
    return hit;
}
