#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>

#include "AttributeBlocks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>


void* sAttribute::operator new(std::size_t size)
{
    return kesto_attribute_blocks::take(size);
}

void sAttribute::operator delete(void* p, std::size_t size) noexcept
{
    kesto_attribute_blocks::give_back(p, size);
}

const sKey sAttribute::no_alias;
const sType sAttribute::no_type;

namespace {

// The rare fields of every attribute that has any, by number: in segments that double in size,
// never moved or freed, so that a lookup reads a record without a lock while another thread
// makes one. Numbers given back are reused. Never destroyed: attributes of globals may go after
// every other destructor.
template <class Record> class NumberedRecords
{
public:
    Record& at(std::uint32_t number) const
    {
        const std::uint64_t place = std::uint64_t(number) - 1 + first_segment;
        const int segment = std::bit_width(place) - 1 - first_segment_bits;
        Record* records = segments[segment].load(std::memory_order_acquire);
        return records[place - (first_segment << segment)];
    }
    std::uint32_t take()
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!free_numbers.empty()) {
            const std::uint32_t number = free_numbers.back();
            free_numbers.pop_back();
            return number;
        }
        if (made == std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        const std::uint32_t number = made + 1;
        const std::uint64_t place = std::uint64_t(number) - 1 + first_segment;
        const int segment = std::bit_width(place) - 1 - first_segment_bits;
        if (!segments[segment].load(std::memory_order_relaxed))
            segments[segment].store(new Record[first_segment << segment],
                                    std::memory_order_release);
        // Room made now, so that giving the number back cannot fail for want of it.
        if (free_numbers.capacity() < number)
            free_numbers.reserve(std::max<std::size_t>(number, 2 * free_numbers.capacity()));
        made = number;
        return number;
    }
    void give_back(std::uint32_t number) noexcept
    {
        at(number) = Record();
        const std::lock_guard<std::mutex> guard(lock);
        free_numbers.push_back(number);
    }

private:
    static constexpr int first_segment_bits = 6;
    static constexpr std::uint64_t first_segment = std::uint64_t(1) << first_segment_bits;
    // Enough segments for every number of 32 bits.
    static constexpr int n_segments = 33 - first_segment_bits;

    std::atomic<Record*> segments[n_segments] = {};
    std::mutex lock;
    std::uint32_t made = 0; // the numbers taken so far, reused ones not counted again
    std::vector<std::uint32_t> free_numbers;
};

} // namespace

static_assert(sizeof(void*) != 8 || sizeof(sAttribute) == 56,
              "the rare fields' number lies in the padding of the value");

namespace {

NumberedRecords<sAttribute::Rare>& rare_records()
{
    static auto* records = new NumberedRecords<sAttribute::Rare>();
    return *records;
}

} // namespace

sAttribute::Rare& sAttribute::rare_fields()
{
    if (!rare)
        rare = rare_records().take();
    return rare_records().at(rare);
}

sAttribute::Rare& sAttribute::rare_fields_of(std::uint32_t number)
{
    return rare_records().at(number);
}

void sAttribute::give_back_rare_fields(std::uint32_t number) noexcept
{
    rare_records().give_back(number);
}

sAttribute::sAttribute()
{
    last_changed.update();
}

sAttribute::sAttribute(const sKey& key, const sValue& value, long view) : key(key), value(value)
{
    if (view != 0)
        rare_fields().view = view;
    last_changed.update();
}

sAttribute::sAttribute(const sAttribute& other) : key(other.key), value(other.value)
{
    if (const long view = other.get_view(); view != 0)
        rare_fields().view = view;
    last_changed.update();
}

sAttribute& sAttribute::operator=(const sAttribute& other)
{
    if (this == &other)
        return *this;
    key = other.key;
    if (group) {
        // The new key may be one the list holds already.
        group->keys_distinct = false;
        group->drop_index();
    }
    value = other.value;
    if (const long view = other.get_view(); view != 0 || rare)
        rare_fields().view = view;
    last_changed.update();
    return *this;
}

void sAttribute::set_key(const sKey& new_key)
{
    key = new_key;
    if (group) {
        // The new key may be one the list holds already.
        group->keys_distinct = false;
        group->drop_index();
    }
    last_changed.update();
}

void sAttribute::set_value(const sValue& new_value)
{
    value = new_value;
    last_changed.update();
}

void sAttribute::set_value(sValue&& new_value)
{
    value = std::move(new_value);
    last_changed.update();
}

void sAttribute::set_view(long new_view)
{
    if (new_view != 0 || rare)
        rare_fields().view = new_view;
    last_changed.update();
}

void sAttribute::set_alias(const sKey& new_alias)
{
    if (new_alias != no_alias || rare)
        rare_fields().alias = new_alias;
    last_changed.update();
}

void sAttribute::set_type(const sType& new_type)
{
    if (new_type != no_type || rare)
        rare_fields().type = new_type;
}

bool sAttribute::operator==(const sAttribute& other) const
{
    return this == &other || (key == other.key && value == other.value);
}

const sValue& sAttribute::get_value(const sAttributes* context) const
{
    if (!rare)
        return value;
    const sKey& alias = rare_fields_of(rare).alias;
    const char* alias_text = alias;
    if (!alias_text)
        return value;
    // The asking list, not the holder: an alias kept in a default element reads the attributes
    // of the element that asks.
    const sAttributes* list = context ? context : group;
    if (!list)
        return sAttributes::nil_value();

    const char* colon = std::strchr(alias_text, ':');
    if (!colon)
        return list->get_value(alias); // the alias is a key already: no interning on lookups

    static const char parent_word[] = "parent";
    const std::size_t parent_length = sizeof(parent_word) - 1;
    if (std::strncmp(alias_text, parent_word, parent_length) == 0) {
        // Each "parent" and the one byte after it climbs one level; "parent:parent:width" is
        // two levels up. A group is counted only when a byte follows the word, so that the scan
        // never steps past the end of the text.
        int levels = 1;
        const char* rest = alias_text + parent_length + 1;
        while (std::strncmp(rest, parent_word, parent_length) == 0 && rest[parent_length]) {
            ++levels;
            rest += parent_length + 1;
        }
        return list->get_parent_value(sKey(rest), levels);
    }

    const sType type(std::string(alias_text, colon).c_str());
    return list->get_typed_parent_value(type, sKey(colon + 1));
}
