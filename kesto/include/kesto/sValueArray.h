#pragma once

// A growable array of values of T, held by value in one block. A new block is default-
// constructed and the values are copied over by assignment, so T needs a default constructor
// and copy assignment.
template <class T> class sValueArray
{
public:
    sValueArray() = default;
    sValueArray(const sValueArray& other) { copy_from(other); }
    sValueArray& operator=(const sValueArray& other)
    {
        if (this != &other) {
            empty();
            copy_from(other);
        }
        return *this;
    }
    ~sValueArray() { empty(); }

    // Adds a copy of the value at the end.
    void append(const T& value)
    {
        if (count == capacity)
            reallocate(room_for(count + 1), -1);
        items[count++] = value;
    }
    // Removes the value at index; false outside 0 to count - 1.
    bool remove_at(int index)
    {
        if (index < 0 || index >= count)
            return false;
        int shrunk = room_after_removal(count);
        if (shrunk != capacity) {
            reallocate(shrunk, index);
            --count;
        } else {
            for (int i = index; i + 1 < count; ++i)
                items[i] = items[i + 1];
            // The vacated place lets go of what it held (a handle keeps its object alive).
            items[--count] = T();
        }
        return true;
    }
    // Removes the last value equal to the given one (T's operator==); false when none is.
    bool remove(const T& value)
    {
        for (int i = count - 1; i >= 0; --i)
            if (items[i] == value)
                return remove_at(i);
        return false;
    }
    // The value at index; null outside 0 to count - 1.
    T* get_at(int index) { return index >= 0 && index < count ? &items[index] : nullptr; }
    const T* get_at(int index) const
    {
        return index >= 0 && index < count ? &items[index] : nullptr;
    }
    int get_count() const { return count; }
    int get_capacity() const { return capacity; }
    // Removes all values and frees the block.
    void empty()
    {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

private:
    // Places for n values: (n / 8) * 16 + 15.
    static int room_for(int n) { return (n / 8) * 16 + 15; }
    // Places after removing one of n values: (n - 1) * 2 with its four low bits set.
    static int room_after_removal(int n) { return ((n - 1) * 2) | 15; }

    // Moves the values into a block of `places`, leaving out the one at `skip` (-1 for none).
    void reallocate(int places, int skip)
    {
        T* block = new T[places];
        for (int i = 0, j = 0; i < count; ++i)
            if (i != skip)
                block[j++] = items[i];
        delete[] items;
        items = block;
        capacity = places;
    }

    void copy_from(const sValueArray& other)
    {
        if (other.count == 0)
            return;
        items = new T[other.capacity];
        capacity = other.capacity;
        for (int i = 0; i < other.count; ++i)
            items[i] = other.items[i];
        count = other.count;
    }

    T* items = nullptr; // owns the block
    int count = 0;
    int capacity = 0;
};
