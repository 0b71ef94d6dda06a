#pragma once

#include <kesto/sColour.h>

#include <atomic>
#include <cstddef>
#include <iosfwd>

// The value of an attribute: a text, a long or a double. A text is read as a number only when a
// conversion asks for one; the first successful reading fixes the value as that number (the text
// is kept beside it) until the value is assigned again. Conversions cache what they read and
// therefore work on const values too. A whole number in base 10 beyond the range of long reads as
// neither number: as a double it would lose digits and equal its neighbours. Owns its text.
// Several threads may read one value at once (conversions included) while none assigns it: the
// first reading is made under a lock and published, later ones only look.
class sValue
{
public:
    sValue() = default;
    // A copy of the text; a null text gives the nil value.
    sValue(const char* text);
    // A copy of the `size` bytes at `text`, as the text of that many bytes; a null text gives
    // the nil value.
    sValue(const char* text, std::size_t size);
    sValue(char v) : sValue(static_cast<long>(v)) {}
    sValue(unsigned char v) : sValue(static_cast<long>(v)) {}
    sValue(bool v) : sValue(static_cast<long>(v)) {}
    sValue(int v) : sValue(static_cast<long>(v)) {}
    sValue(unsigned int v) : sValue(static_cast<long>(v)) {}
    sValue(long v) { set_long(v); }
    sValue(unsigned long v) : sValue(static_cast<long>(v)) {}
    sValue(double v) { set_double(v); }
    // A long holding the colour's 0xRRGGBB.
    sValue(const sColour& colour) : sValue(static_cast<long>(colour)) {}
    // A value holding a number copies the number only; its text is made afresh from it.
    sValue(const sValue& other);
    sValue& operator=(const sValue& other);
    // Takes the other's text and number; the other is left nil.
    sValue(sValue&& other) noexcept { take_from(other); }
    sValue& operator=(sValue&& other) noexcept
    {
        if (this != &other) {
            if (block != 0)
                clear_string();
            take_from(other);
        }
        return *this;
    }
    // A value whose block is 0 holds no text of its own (nil, a number, or a shared text).
    ~sValue()
    {
        if (block != 0)
            clear_string();
    }

    // Nothing set.
    bool is_nill() const { return state() == 0; }
    // Nil, or the empty text; a value holding only a number is not empty.
    bool is_empty() const;

    // Whether the value is, or its whole text reads as, a long (base 10).
    bool is_long() const;
    // Whether the value is, or its whole text reads as, a double.
    bool is_double() const;
    // The stored number, without any reading.
    long get_long() const { return number.l; }
    double get_double() const { return number.d; }

    // The text, made from the number when there is none yet; null for nil.
    const char* get_pointer() const
    {
        if (const char* held = text_now())
            return held;
        return make_text();
    }
    // The text if one is held, null otherwise: none is made from the number.
    const char* get_held_text() const { return text_now(); }
    // The bytes from the start of the held text that may be read, its null among them and maybe
    // bytes after it, which say nothing: a multiple of eight, at most 64, so that a writer can
    // take a short text in a few reads of fixed size. 0 where no text is held, or where its block
    // is not one whose room is known.
    std::size_t get_text_room() const;
    // As get_pointer, but the empty text for nil.
    const char* get_string() const;
    operator const char*() const { return get_pointer(); }
    operator const void*() const { return get_pointer(); }

    // Numeric readings: a text that reads as neither number gives 0 (false).
    operator bool() const;
    operator char() const;
    operator unsigned char() const;
    operator int() const;
    operator unsigned int() const;
    // A double is rounded half up (floor(x + 0.5)) and held to the range of long.
    operator long() const;
    operator unsigned long() const;
    operator double() const;
    operator float() const;
    // The colour parsed from the text.
    operator sColour() const;

    // Numbers compare as numbers, nil equals only nil, anything else compares its text. The
    // result does not depend on which side is asked.
    bool operator==(const sValue& other) const;
    bool operator!=(const sValue& other) const { return !(*this == other); }

    // Writes the text with "<", ">" and "&" as entities; nil writes nothing.
    void write(std::ostream& os) const;

protected:
    void init();
    void reset();
    void set_long(long v);
    void set_double(double v);
    void clear_string() const;
    // Adopts a text allocated with new[].
    void assign_string(char* text);
    // Copies a text; the empty text takes the shared one, null frees the text.
    void copy_string(const char* text);

private:
    friend class sValueTexts; // makes values of texts in its chunks

    enum : unsigned char {
        is_set = 1,
        has_long = 2,
        has_double = 4,
        long_failed = 8,   // the text was tried as a long and did not read as one
        double_failed = 16 // the text was tried as a double and did not read as one
    };

    bool reads_as_number() const;
    // Takes the other's text and number, this value holding no text of its own; the other is
    // left nil.
    void take_from(sValue& other) noexcept
    {
        text = other.text;
        flags = other.flags;
        block = other.block;
        number = other.number;
        other.text = nullptr;
        other.flags = 0;
        other.block = 0;
        other.number.l = 0;
    }
    // get_pointer where no text is held yet.
    const char* make_text() const;
    double number_as_double() const;
    // Whether the text is the number of kind `has` (has_long or has_double). Decided once: a text
    // that already reads as the `other` kind, or that `failed` to read as this one, is not; else
    // `read(flags)` tries it under the reading lock, sets the number and publishes the state.
    template <class Read>
    bool reads_as(unsigned char has, unsigned char other, unsigned char failed, Read read) const;

    // The flags and the text as the last published reading left them.
    unsigned char state() const
    {
        return std::atomic_ref<unsigned char>(flags).load(std::memory_order_acquire);
    }
    char* text_now() const { return std::atomic_ref<char*>(text).load(std::memory_order_acquire); }
    void publish_state(unsigned char value) const
    {
        std::atomic_ref<unsigned char>(flags).store(value, std::memory_order_release);
    }

    // The text (heap or the shared empty text) and the cached readings change on first reading.
    mutable char* text = nullptr;
    mutable union {
        long l;
        double d;
    } number = {0};
    // The two bytes last, so that the padding after them is at the end: a class holding a value
    // may lay a small field of its own there.
    mutable unsigned char flags = 0;
    // The kind of block the text lies in, set with the text (see sValue.cpp).
    mutable unsigned char block = 0;
};

std::ostream& operator<<(std::ostream& os, const sValue& value);
