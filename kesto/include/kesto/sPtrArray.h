#pragma once

#include <climits>

// The blocks the arrays keep their entries in, which the values' texts take too. A block of up to
// largest_pooled pointers comes from blocks of its size kept for reuse, which carry no heap
// header and cost less than the general heap both ways (a tree of a hundred thousand elements
// holds two arrays for each); a larger one comes from the general heap. A block goes back with
// the count it was taken for.
namespace kesto_pointer_blocks {
constexpr int largest_pooled = 32;
void* take(int n);
void give_back(void* block, int n) noexcept;
} // namespace kesto_pointer_blocks

// A growable array of T*. When `owns` is set the array owns its entries: an entry that leaves it
// (removal, emptying, destruction) is deleted through T's (virtual) destructor. Otherwise the
// entries are only referred to.
template <class T> class sPtrArray
{
public:
    explicit sPtrArray(int owns = 0) : owns(owns != 0) {}
    // Copies the entries: duplicated with T's copy constructor when the source owns them, else
    // shared. The copy owns what the source owns.
    sPtrArray(const sPtrArray& other) : owns(other.owns) { copy_from(other); }
    // Releases the entries it replaces first.
    sPtrArray& operator=(const sPtrArray& other)
    {
        if (this != &other) {
            empty();
            owns = other.owns;
            copy_from(other);
        }
        return *this;
    }
    ~sPtrArray() { empty(); }

    // Adds the entry at the end.
    void append(T* item) { insert_at(count, item); }
    // Puts the entry before the one at index (index == count appends); nothing, and false, when
    // the index lies outside 0 to count.
    bool insert_at(int index, T* item)
    {
        if (index < 0 || index > count)
            return false;
        if (count == capacity) {
            int grown = room_to_grow(count + 1);
            T** block = new_block(grown);
            for (int i = 0; i < index; ++i)
                block[i] = items[i];
            for (int i = index; i < count; ++i)
                block[i + 1] = items[i];
            free_block(items, capacity);
            items = block;
            capacity = grown;
        } else {
            for (int i = count; i > index; --i)
                items[i] = items[i - 1];
        }
        items[index] = item;
        ++count;
        return true;
    }
    // Removes the last entry that is the item itself, or failing that the last one equal to it
    // (by T's operator==, where T has one); deleted when owned. False when none matches.
    bool remove(T* item)
    {
        int index = find(item);
        if constexpr (requires(const T& a, const T& b) { bool(a == b); }) {
            for (int i = count - 1; index < 0 && item && i >= 0; --i)
                if (items[i] && *items[i] == *item)
                    index = i;
        }
        if (index < 0)
            return false;
        T* removed = items[index];
        int shrunk = room_after_removal(count - 1);
        if (shrunk != capacity) {
            T** block = new_block(shrunk);
            for (int i = 0, j = 0; i < count; ++i)
                if (i != index)
                    block[j++] = items[i];
            free_block(items, capacity);
            items = block;
            capacity = shrunk;
        } else {
            for (int i = index; i + 1 < count; ++i)
                items[i] = items[i + 1];
        }
        --count;
        if (owns)
            delete removed;
        return true;
    }
    // Takes the last entry off, not deleted even when owned, and keeps the room: for an array
    // emptied from its end just before it goes itself. Nothing when it is empty.
    void drop_last()
    {
        if (count > 0)
            --count;
    }
    // The index of the last entry that is the item itself, or -1.
    int find(const T* item) const
    {
        for (int i = count - 1; i >= 0; --i)
            if (items[i] == item)
                return i;
        return -1;
    }
    // Puts the item in the slot at index in place of its entry, which is deleted when owned
    // (unless it is the item itself); nothing, and false, when the index lies outside 0 to
    // count - 1. The other slots and the room stay as they are.
    bool set_at(int index, T* item)
    {
        if (index < 0 || index >= count)
            return false;
        T* replaced = items[index];
        items[index] = item;
        if (owns && replaced != item)
            delete replaced;
        return true;
    }
    // The entry at index; null outside 0 to count - 1.
    T* get_at(int index) const { return index >= 0 && index < count ? items[index] : nullptr; }
    T* operator[](int index) const { return get_at(index); }
    int get_count() const { return count; }
    // The block of the entries, get_count() of them; null while there are none.
    T* const* data() const { return items; }
    // Removes all entries (owned ones deleted, the last first) and frees the block.
    void empty()
    {
        if (owns)
            for (int i = count - 1; i >= 0; --i)
                delete items[i];
        free_block(items, capacity);
        items = nullptr;
        count = 0;
        capacity = 0;
    }
    // As empty, handing each entry (the last first) to release instead of deleting it.
    template <class Release> void empty(Release&& release)
    {
        for (int i = count - 1; i >= 0; --i)
            release(items[i]);
        free_block(items, capacity);
        items = nullptr;
        count = 0;
        capacity = 0;
    }
    int get_capacity() const { return capacity; }
    // Makes room for n entries in all (nothing when there is room already), so that an array
    // whose final size is known takes one block of just that size. Growing beyond it, and any
    // removal, go back to the steps below.
    void reserve(int n)
    {
        if (n <= capacity)
            return;
        T** block = new_block(n);
        for (int i = 0; i < count; ++i)
            block[i] = items[i];
        free_block(items, capacity);
        items = block;
        capacity = n;
    }

    // Makes the block just as large as the entries (none when there are no entries), for an
    // array that is not about to grow. Growing beyond it, and any removal, go back to the steps
    // below.
    void fit()
    {
        if (count == capacity)
            return;
        T** block = count > 0 ? new_block(count) : nullptr;
        for (int i = 0; i < count; ++i)
            block[i] = items[i];
        free_block(items, capacity);
        items = block;
        capacity = count;
    }

private:
    // Small arrays grow and shrink in steps of 16 (room n with its four low bits set: 15, 31,
    // 47 ...), which callers see through get_capacity. Beyond that the room doubles, so that
    // appending costs amortised constant time, and halves only once the count has fallen to a
    // quarter of it, so that adding and removing at a boundary does not copy every time.
    static constexpr int small_room = 127;

    static int room_for(int n) { return n <= small_room ? n | 15 : n; }
    int room_to_grow(int n) const
    {
        if (n <= small_room)
            return n | 15;
        long long doubled = 2LL * capacity;
        return doubled >= n ? int(doubled < INT_MAX ? doubled : INT_MAX) : n;
    }
    int room_after_removal(int n) const
    {
        if (capacity <= small_room)
            return n | 15;
        if (n > capacity / 4)
            return capacity;
        return n <= small_room / 2 ? n | 15 : 2 * n;
    }

    static T** new_block(int n) { return static_cast<T**>(kesto_pointer_blocks::take(n)); }
    static void free_block(T** block, int n) noexcept
    {
        if (block)
            kesto_pointer_blocks::give_back(block, n);
    }

    void copy_from(const sPtrArray& other)
    {
        if (other.count == 0)
            return;
        capacity = room_for(other.count);
        items = new_block(capacity);
        for (int i = 0; i < other.count; ++i)
            items[i] = owns && other.items[i] ? new T(*other.items[i]) : other.items[i];
        count = other.count;
    }

    T** items = nullptr; // owns the block; owns the entries too when owns is set
    int count = 0;
    int capacity = 0;
    bool owns = false;
};
