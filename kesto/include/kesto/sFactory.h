#pragma once

class sElement;
class sSystemManager;
class sType;

// Decides which tag names are attributes and which are elements, and makes the elements. The
// reader and sElement::copy create every element through a factory, so a derived factory brings
// its own element classes out of files. The caller owns what create_element returns.
class sFactory
{
public:
    // Lets go of what the factory holds before a system manager deletes it.
    virtual void cleanup() {}
    virtual ~sFactory() = default;
    // Whether a tag of the name is an attribute: "atr", in any case.
    virtual bool is_attribute(const char* name);
    // Every name that is not an attribute's.
    virtual bool is_element(const char* name) { return !is_attribute(name); }
    // A new plain element of the type.
    virtual sElement* create_element(const sType& type);

    // The system manager holding this factory, null when none.
    sSystemManager* get_system() const { return system; }

protected:
    // Whether the name is the (lower-case ASCII) word, ignoring ASCII case. Other bytes, those of
    // UTF-8 sequences among them, must match as they are. False for a null name.
    // Inline, and the first letter compared before the rest: the reader asks it two or three
    // times for every tag it reads.
    static bool name_is(const char* name, const char* word)
    {
        if (!name || fold(*name) != *word)
            return false;
        return *word == '\0' || same_rest(name + 1, word + 1);
    }

    sSystemManager* system = nullptr; // not owned; the holder

private:
    static char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
    static bool same_rest(const char* name, const char* word);

    friend class sSystemManager;
};
