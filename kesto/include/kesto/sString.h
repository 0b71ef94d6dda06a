#pragma once

#include <iosfwd>

// An owned, NUL-terminated UTF-8 text, or null. Texts compare byte-wise; null sorts before every
// text (also before the empty text) and two nulls are equal.
class sString
{
public:
    // Copies the text; a null text stays null.
    sString(const char* text = nullptr);
    sString(const sString& other);
    ~sString();

    // Frees the text; the string is null afterwards.
    void empty();
    // Frees and copies; nothing when given the string's own buffer.
    sString& operator=(const char* text);
    sString& operator=(const sString& other);
    // Copies the text, as operator=.
    void set(const char* text);
    // Frees the old text and adopts the buffer, which must come from new char[].
    void set_to(char* buffer);

    // The text; the empty text when null.
    const char* get() const;
    // The raw pointer, null when the string is null.
    operator char*() const { return text; }
    // Byte length; 0 when null.
    int size() const;
    // True only when null: an empty text is not empty by this test.
    bool is_empty() const { return text == nullptr; }
    // The byte at the index, unchecked.
    char& operator[](int index) { return text[index]; }
    char operator[](int index) const { return text[index]; }

    // Below 0 when this sorts before the other text, 0 when equal, above 0 after.
    int compare(const char* other) const;

    void write(std::ostream& out) const;

    // Both operand orders are spelled out, so that a text on the left never decays to a pointer
    // comparison through operator char*.
    friend bool operator==(const sString& a, const sString& b) { return a.compare(b.text) == 0; }
    friend bool operator==(const sString& a, const char* b) { return a.compare(b) == 0; }
    friend bool operator==(const char* a, const sString& b) { return b.compare(a) == 0; }
    friend bool operator!=(const sString& a, const sString& b) { return !(a == b); }
    friend bool operator!=(const sString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const sString& b) { return !(a == b); }
    friend bool operator<(const sString& a, const sString& b) { return a.compare(b.text) < 0; }
    friend bool operator<(const sString& a, const char* b) { return a.compare(b) < 0; }
    friend bool operator<(const char* a, const sString& b) { return b.compare(a) > 0; }

private:
    char* text = nullptr; // owned, from new char[]; null for the null string
};

std::ostream& operator<<(std::ostream& out, const sString& text);
