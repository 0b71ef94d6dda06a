#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Blocks for plain attributes. Each thread keeps its own list of free blocks; the slabs they
// are cut from stay listed for the whole run, so that a freed block may be used again by any
// thread that frees it, and nothing is lost when a thread ends. The address sanitizer is given
// the general heap, so that it still sees every use of a freed attribute.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

struct FreeBlock
{
    FreeBlock* next;
};

constexpr std::size_t block_size = sizeof(sAttribute) > sizeof(FreeBlock) ? sizeof(sAttribute)
                                                                          : sizeof(FreeBlock);
constexpr std::size_t blocks_per_slab = 512;

// In the static thread-local block (the library is loaded with the program): reaching it then
// costs no call per attribute.
thread_local FreeBlock* free_blocks __attribute__((tls_model("initial-exec"))) = nullptr;

// Never destroyed: attributes of globals may be freed after every other destructor has run.
std::mutex& slab_lock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

std::vector<void*>& slabs()
{
    static auto* all = new std::vector<void*>();
    return *all;
}

// A fresh slab's blocks on this thread's free list.
void add_slab()
{
    constexpr std::size_t slab_size = blocks_per_slab * block_size;
    char* slab = static_cast<char*>(::operator new(slab_size));
    {
        const std::lock_guard<std::mutex> guard(slab_lock());
        slabs().push_back(slab);
    }
    for (std::size_t i = blocks_per_slab; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(slab + i * block_size);
        block->next = free_blocks;
        free_blocks = block;
    }
}

} // namespace

void* sAttribute::operator new(std::size_t size)
{
    if (!pooled || size != sizeof(sAttribute))
        return ::operator new(size);
    if (!free_blocks)
        add_slab();
    FreeBlock* block = free_blocks;
    free_blocks = block->next;
    return block;
}

void sAttribute::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (!pooled || size != sizeof(sAttribute)) {
        ::operator delete(p);
        return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = free_blocks;
    free_blocks = block;
}

sAttribute::sAttribute()
{
    last_changed.update();
}

sAttribute::sAttribute(const sKey& key, const sValue& value, long view)
    : key(key), value(value), view(view)
{
    last_changed.update();
}

sAttribute::sAttribute(const sKey& key, sValue&& value, long view)
    : key(key), value(std::move(value)), view(view)
{
    last_changed.update();
}

sAttribute::sAttribute(const sAttribute& other)
    : key(other.key), value(other.value), view(other.view)
{
    last_changed.update();
}

sAttribute& sAttribute::operator=(const sAttribute& other)
{
    if (this == &other)
        return *this;
    key = other.key;
    if (group)
        group->drop_index();
    value = other.value;
    view = other.view;
    last_changed.update();
    return *this;
}

void sAttribute::set_key(const sKey& new_key)
{
    key = new_key;
    if (group)
        group->drop_index();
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
    view = new_view;
    last_changed.update();
}

void sAttribute::set_alias(const sKey& new_alias)
{
    alias = new_alias;
    last_changed.update();
}

bool sAttribute::operator==(const sAttribute& other) const
{
    return this == &other || (key == other.key && value == other.value);
}

const sValue& sAttribute::get_value(const sAttributes* context) const
{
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
