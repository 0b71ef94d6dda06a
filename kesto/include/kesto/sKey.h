#pragma once

#include <kesto/Avl.h>
#include <kesto/sString.h>

#include <iosfwd>
#include <mutex>

// A handle on a text interned in a table: one pointer, compared by identity. Null is the null
// key. The handle owns nothing; the table holds the text.
class sStringKey
{
public:
    sStringKey() = default;
    sStringKey(const sString* interned) : str(interned) {}

    // The interned string, null for the null key.
    operator sString*() const { return const_cast<sString*>(str); }
    // Its text, null for the null key.
    operator const char*() const { return str ? static_cast<char*>(*str) : nullptr; }

    bool operator==(const sStringKey& other) const { return str == other.str; }
    bool operator!=(const sStringKey& other) const { return str != other.str; }
    // Orders by the interned strings' addresses: arbitrary but stable, not the text order.
    bool operator<(const sStringKey& other) const
    {
        return std::less<const sString*>()(str, other.str);
    }

    // Writes the text; nothing for the null key.
    void write(std::ostream& out) const;

protected:
    const sString* str = nullptr; // not owned; lives in its table
};

std::ostream& operator<<(std::ostream& out, const sStringKey& key);

// A set of texts ordered by the text comparison of sString.
class StringSet : public AvlSet<sString>
{
public:
    // The stored string equal to the text; when absent, a copy is stored and returned if create
    // is non-zero, else null. The stored string keeps its address for its node's life.
    sString* xlate(const sString& text, int create);
    // The same for a C text, found without building an sString (a null text: the null string).
    sString* xlate(const char* text, int create);
};

// The interning table of keys. It remembers the texts asked most recently; whichever operation
// frees a text (remove, cleanup, empty, or the set's own removals), its place in that memory
// goes with it. The table's own operations (xlate, remove, cleanup, empty) take its lock, so that
// keys can be made on several threads at once; the other operations of the set are for a table
// that one thread uses.
class sStringTable : public StringSet
{
public:
    // As StringSet::xlate, as a key.
    sStringKey xlate(const sString& text, int create);
    sStringKey xlate(const char* text, int create);
    // Removes the key's text from the table (nothing for the null key). Keys still holding it
    // become invalid: the caller must hold none.
    void remove(sStringKey key);
    void cleanup();
    // Frees every text (as cleanup). Keys still holding one become invalid.
    void empty();

protected:
    void deleteNode(AvlNode* node) override;

private:
    static unsigned slot_of(const char* text);

    // Texts interned recently, by a hash of the text: reading a file asks for a handful of keys
    // ("name", "view", an element's own keys) over and over, and a slot answers with one
    // comparison where the tree takes one per level.
    static constexpr unsigned n_recent = 1024;
    sString* recent[n_recent] = {}; // not owned: nodes of the table
    std::mutex lock;
};

// An attribute key: made from a text, it is interned in sKey::keys(), so equal texts give equal
// keys and keys compare by pointer.
class sKey : public sStringKey
{
public:
    sKey() = default;
    // Interns the text; a null text gives the null key.
    sKey(const char* text);
    sKey(const sString* interned) : sStringKey(interned) {}
    sKey(const sStringKey& key) : sStringKey(key) {}

    // The process-wide key table. Made on first use and never destroyed, so keys built by other
    // libraries' globals work in any order of initialisation and stay valid during their
    // destructors.
    static sStringTable& keys();
};
