#pragma once

#include <kesto/sKey.h>
#include <kesto/sTick.h>
#include <kesto/sType.h>
#include <kesto/sValue.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class sAttributes;
class sWritableContext;

// One keyed value. Its alias, when set, makes it take its value from another attribute: a key
// of the asking list ("width"), of an ancestor ("parent:parent:width") or of the nearest
// ancestor of a type ("Folder:width"). Every change takes a fresh tick, which the change-only
// writer compares. The holding list (group) owns the attribute; the attribute does not own it.
class sAttribute
{
public:
    // The alias, the view and the type, which few attributes ever have: an attribute holds them
    // apart, found by a number of four bytes that fits in the padding of its value, and one
    // without them takes 56 bytes instead of 80 (the trees of a large read hold attributes by
    // the million). Read and set through the attribute's getters and setters.
    struct Rare
    {
        sKey alias; // the null key: no alias
        long view = 0;
        sType type;
    };

    // A fresh tick, no key, a nil value.
    sAttribute();
    sAttribute(const sKey& key, const sValue& value, long view = 0);
    // Takes the value's text over instead of copying it.
    sAttribute(const sKey& key, sValue&& value, long view = 0)
        : key(key), value(std::move(value))
    {
        if (view != 0)
            rare_fields().view = view;
        last_changed.update();
    }
    // Copies key, value and view only: alias, type and group stay with the original.
    sAttribute(const sAttribute& other);
    sAttribute& operator=(const sAttribute& other);
    virtual ~sAttribute()
    {
        if (rare)
            give_back_rare_fields(rare);
    }

    // Attributes are made and freed by the million with the trees that hold them: a plain
    // sAttribute comes from blocks of its own size kept for reuse, which costs less than the
    // general heap both ways; a derived class's object, of another size, from the general heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    static sKey str2key(const char* text) { return sKey(text); }

    // The value with the alias resolved against context, the list where the lookup started (the
    // holding list when null); the shared nil value when the alias finds nothing.
    virtual const sValue& get_value(const sAttributes* context) const;

    const sKey& get_key() const { return key; }
    void set_key(const sKey& new_key);
    void set_key(const char* text) { set_key(sKey(text)); }

    // The own stored value, aliases not resolved.
    const sValue& get_value() const { return value; }
    void set_value(const sValue& new_value);
    // Takes the value's text over instead of copying it.
    void set_value(sValue&& new_value);
    void set_value(const char* text) { set_value(sValue(text)); }

    long get_view() const { return rare ? rare_fields_of(rare).view : 0; }
    void set_view(long new_view);
    // True when v is 0 or every bit of v is set in the view.
    bool has_view(long v) const { return v == 0 || (get_view() & v) == v; }

    // The null key when there is no alias.
    const sKey& get_alias() const { return rare ? rare_fields_of(rare).alias : no_alias; }
    void set_alias(const sKey& new_alias);

    sTick get_last_changed() const { return last_changed; }
    // Whether the attribute changed after t.
    bool has_changed(sTick t) const { return last_changed > t; }

    // The null type when none was set.
    const sType& get_type() const { return rare ? rare_fields_of(rare).type : no_type; }
    // A tag carried along; not a change of the attribute, so it takes no tick.
    void set_type(const sType& new_type);

    // The list that holds the attribute, null while none does.
    sAttributes* get_group() const { return group; }

    // The same object, or equal keys and equal values.
    bool operator==(const sAttribute& other) const;

    // Writes the attribute as one atr tag with its value resolved against context, without
    // indentation or line end; the view pair only where it differs from the default's.
    virtual void write(std::ostream& out, int with_view, int with_alias,
                       sAttributes* context) const;
    // The attribute's line of the context: indented one step below the element, line end. Made
    // as write(ostream&) makes it, and written at once.
    virtual void write(sWritableContext& context) const;

protected:
    // The texts of the line write(ostream&) makes: the key, the alias and the view where the
    // line carries them (null where it does not), and the value's text (null for nil), with
    // their lengths.
    struct LineParts
    {
        const char* key = nullptr;
        const char* alias = nullptr;
        const char* view = nullptr;
        const char* value = nullptr;
        std::size_t key_length = 0, alias_length = 0, view_length = 0, value_length = 0;
        bool value_plain = false; // the value is written as it stands
        char view_text[24]; // left unset: written before it is read
    };
    void get_line_parts(LineParts& parts, int with_view, int with_alias,
                        sAttributes* context) const;
    // The most bytes put_line makes of the parts.
    static std::size_t line_room(const LineParts& parts);
    // Makes the line at `out`, which has line_room bytes, and returns its end.
    static char* put_line(char* out, const LineParts& parts);

    sKey key;
    // Its last bytes are padding, in which the number of the rare fields below is laid.
    [[no_unique_address]] sValue value;

private:
    // The number of the attribute's rare fields (see Rare); 0 while it has none of them.
    std::uint32_t rare = 0;

protected:
    sAttributes* group = nullptr; // not owned; the list that owns this attribute
    sTick last_changed;

private:
    friend class sAttributes;

    // For a list appending many at once: the tick is one the list took for it, and the list
    // holds it.
    sAttribute(const sKey& key, sValue&& value, sTick made, sAttributes* holder)
        : key(key), value(std::move(value)), group(holder), last_changed(made)
    {
    }

    // This attribute's, made on the first of them set.
    Rare& rare_fields();
    // The fields of the number, which is not 0.
    static Rare& rare_fields_of(std::uint32_t number);
    // Frees the fields of the number for reuse.
    static void give_back_rare_fields(std::uint32_t number) noexcept;

    static const sKey no_alias;
    static const sType no_type;
};
