#pragma once

#include <kesto/TaggedDataReceiver.h>
#include <kesto/TranslationTable.h>
#include <kesto/sKey.h>
#include <kesto/sPtrArray.h>
#include <kesto/sType.h>
#include <kesto/sValue.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class sAttribute;
class sElement;
class sElementFactory;
class sValueTexts;

// Builds element trees from tagged text: element tags become elements made by the factory,
// "atr" tags attributes of the element they stand in, an isa pair gives the tag's type a base,
// and each new element falls back on a default element of its type, found in the repository or
// in the tree (see locate_default).
//
// Ownership: the container, factory and translation table are the caller's. The repository is
// the caller's when given; when none is given the receiver makes an empty one of the type
// "CookieJar" at the start of a read and deletes it with itself. Elements read go into the tree
// (which owns them); an element or attribute the tree refuses is deleted, and the read is then
// reported as read_rejected. An element tag whose name the writer would not write back as it
// stands (a quoted string in it, or no is_tag_name) stops the read as read_stopped.
class TaggedElementReceiver : public TaggedDataReceiver
{
public:
    // mode: 0 reuses a child of the tag's type where the current element has one, and gives new
    // elements a copy of their default's structure; any other value always creates.
    using reader_mode = int;

    // The five entities of XML: amp, lt, gt, quot and apos.
    static TranslationTable default_translations;

    // No factory (reading is refused until one is set), repository or container; mode 1.
    TaggedElementReceiver();
    // A null translation table means default_translations.
    TaggedElementReceiver(sElementFactory* factory, sElement* repository, sElement* container,
                          reader_mode mode, XMLTranslationTable* translations);
    TaggedElementReceiver(const TaggedElementReceiver&) = delete;
    TaggedElementReceiver& operator=(const TaggedElementReceiver&) = delete;
    // Deletes a pending attribute, a refused element still open, and a repository it made.
    ~TaggedElementReceiver() override;

    void set_factory(sElementFactory* f);
    void set_repository(sElement* r);
    // The element top-level elements are read into; null: the repository.
    void set_container(sElement* c) { container = c; }
    void set_mode(reader_mode m) { mode = m; }
    void set_translations(XMLTranslationTable* t) { translations = t; }
    // 0 stops the read at a stop tag that closes nothing; non-zero ignores such a tag.
    void set_strictness(int s) { strictness = s; }

    // 1 without a factory: the read is refused (and then gives read_refused).
    int signal_parse_start() override;
    // read_stopped when the read was stopped; read_incomplete when the text ended inside an
    // attribute or an element; read_rejected when the tree refused something; else read_done.
    int signal_parse_stop() override;
    // Lines are counted by signal_line, which the reader calls; a derived receiver hears of
    // them by overriding signal_line.
    int signal_incoming(const char* line) final;
    int signal_line(const char* line, std::size_t size) override;
    int signal_pushing(const LifeLine<TagToken>& tag) override;
    int signal_popping(const LifeLine<TagToken>& tag) override;
    int signal_dropping(const LifeLine<TagToken>& open, const LifeLine<TagToken>& stop) override;
    int signal_ignoring(const LifeLine<TagToken>& stop) override;
    int signal_data(const LifeLine<DataToken>& text) override;
    // The attribute of the line made at once, as its tags and text would make it; false where
    // they would not make one attribute of the current element's (inside an attribute's text,
    // after the read was stopped, or when the factory takes "atr" for no attribute).
    bool signal_attribute_line(std::string_view key, std::string_view value) override;
    // While an attribute's text is read.
    int expects_text() override { return attribute != nullptr; }

    // An element begins (made and put into the tree) and ends (its stop tag is read).
    virtual void signal_start_creation(sElement* element) {}
    virtual void signal_stop_creation(sElement* element) {}

    // The number of elements and attributes the tree refused during the last read.
    int get_n_rejected() const { return n_rejected; }

    // What one read may make, elements copied with a default's structure included: a fixed
    // allowance and so many per byte of text read so far. Copying structure lets a few tags make
    // whole subtrees, and a default may itself be such a copy, so that nested tags would multiply
    // elements without end; an element that would go beyond it ends the read as read_incomplete.
    static constexpr long element_allowance = 4096;
    static constexpr long elements_per_byte = 16;

protected:
    // The default element for a new element of the type: in mode 0 the first child of exactly
    // that type of the current element or, failing that, of its nearest ancestor that has one;
    // otherwise the first such child of the current element's post-fallback. Null when none.
    sElement* locate_default(const sType& type);

    // The element new tags go into: the top of the stack.
    sElement* current() const { return stack.get_at(stack.get_count() - 1); }

private:
    // Opens an attribute for the tag; false when the factory makes none.
    bool open_attribute(TagToken* tag);
    // Opens an element for the tag, given its name's slot of known_types and whether the slot
    // holds the name's type: 0 opened, 1 none made.
    int open_element(TagToken* tag, std::size_t type_slot, bool type_known);
    // The pending attribute takes its collected text and goes into the current element (or is
    // deleted outside any element, or when the element refuses it).
    void close_attribute();
    // The attribute, its value set, goes into the current element, as close_attribute says.
    void place_attribute(sAttribute* a);
    // Whether e, the element held notes, may hold an own attribute of the key of that bit (see
    // HeldKeys): false only when it surely holds none.
    bool may_hold(const sElement* e, std::uint64_t bit) const;
    // The key of the text, interned once per read for each slot of known_keys.
    inline sKey key_of(std::string_view text);
    // The slot of known_types for a tag name of n bytes, and whether the type there is the
    // name's.
    std::size_t type_slot_of(const char* name, std::size_t n) const;
    inline bool holds_type(std::size_t slot, const char* name, std::size_t n) const;
    // The type of the tag name, looked up once per read for each slot of known_types.
    sType type_named(const char* name, std::size_t slot, bool known);
    // Takes the current element off the stack; with `stopped` it was closed by its own stop tag.
    void close_element(bool stopped);
    // Takes every element above the bottom entry off the stack: the text ended inside them.
    void unwind();
    bool is_refused(sElement* e) const { return refused.find(e) >= 0; }
    // How many more elements this read may make now.
    long element_room() const;

    sElement* repository = nullptr;              // see the class comment
    int owns_repository = 0;                     // the receiver made the repository and deletes it
    sElement* container = nullptr;               // not owned
    sElementFactory* factory = nullptr;          // not owned
    XMLTranslationTable* translations = nullptr; // not owned; null: default_translations
    // The open elements, not owned; the bottom entry is the container or the repository.
    sPtrArray<sElement> stack;
    sAttribute* attribute = nullptr; // owned until the tree takes it; null outside an "atr" tag
    std::string text;                // the pending attribute's text so far
    bool has_text = false;           // the pending attribute got text
    long text_line = 0;              // the line its last text stood on
    long line = 0;                   // lines seen in this read
    long bytes = 0;                  // bytes of text seen in this read, line ends counted
    long n_made = 0;                 // elements this read made, structure copies included
    // The keys of attribute lines read, by a hash of their text: a settings file names a few
    // hundred keys over and over, and a slot answers with one comparison where interning takes
    // the key table's lock and search. Emptied at the start of every read.
    struct KnownKey
    {
        const char* text = nullptr; // the key's text, null in an empty slot
        std::size_t size = 0;       // its length
        // A text of up to 16 bytes whole, in two words (see key_words): compared without its
        // bytes read again.
        std::uint64_t words[2] = {};
        sKey key;
    };
    std::array<KnownKey, 1024> known_keys{};
    // key_of for a text neither of its slots holds: interns it and puts it in its first slot.
    sKey learn_key(std::size_t slot, std::string_view text);
    // The types of element tags read, in the same way: a file names a handful of types. A
    // name is learnt once the factory has taken its tag for an element's: a tag of a name the
    // slot holds is not put to the factory again in the same read.
    struct KnownType
    {
        sType type;                 // the null type in an empty slot
        const char* text = nullptr; // its name, as the registry keeps it
        std::size_t size = 0;       // the name's length
    };
    std::array<KnownType, 64> known_types{};
    // How many attributes the last element read of a type held once closed (with those its
    // synchronising on close added), by a hash of the type: a new element of the type gets room
    // for as many at once (elements of one type mostly hold about as many), and keeps no more
    // room than it took when it is read whole. Emptied at the start of every read.
    struct AttributeCount
    {
        const sTypeInfo* type = nullptr;
        int count = 0;
    };
    std::array<AttributeCount, 64> attribute_counts{};
    // The most room an element is given before its attributes come.
    static constexpr int most_attributes_reserved = 64;
    AttributeCount& attribute_count_of(const sType& type);
    // The keys an element of up to 32 attributes holds (a longer list finds its own through an
    // index), each as one bit of 64 chosen by the key: a key whose bit is not set is not held,
    // and the attribute of an attribute line read into the element needs no search of it. Made
    // again whenever the element, its count of attributes or its count of key changes differ
    // from those noted, and forgotten whenever an element opens or closes.
    struct HeldKeys
    {
        const sElement* element = nullptr;
        int count = 0;
        unsigned key_changes = 0;
        std::uint64_t bits = 0;
        // The element is of the class sElement itself, whose hooks and fallback getters are the
        // plain ones: its fallbacks are its two fields, and it allows every change unasked.
        bool plain = false;
    };
    HeldKeys held;
    // Brings held up to the element's attributes: at once when it is, by learn_held otherwise.
    inline void note_held(const sElement* e);
    void learn_held(const sElement* e);
    // Whether e, the element held notes, searches fallback sets.
    inline bool has_fallbacks(const sElement* e) const;
    std::string key_text;   // where a key's text is made before it is interned, kept for its room
    std::string translated; // an attribute line's text, entities undone; kept for its room
    // The texts of the values read, side by side in shared chunks; made for each read and let
    // go at its end (the values keep their texts).
    std::unique_ptr<sValueTexts> value_texts;
    // A value of the size bytes at text, its text among value_texts.
    inline sValue value_of(const char* text, std::size_t size);
    // The value of an attribute line's text, its entities undone.
    inline sValue line_value(std::string_view value);
    // Makes value_texts for a value made outside a read (a read makes them at its start).
    void make_value_texts();
    // The factory takes the "atr" tag for an attribute (asked at the start of a read).
    bool atr_is_attribute = false;
    // The attributes of a run of attribute lines that go to the end of the current element's
    // list unasked and unsearched, placed together when anything else comes: they then take
    // their ticks in one step, as they enter the tree together. Only a receiver of this very
    // class gathers them, as no derived one can then see the element between the lines.
    bool gathers_runs = false;
    int n_run = 0;
    // A run ends where a plain append would search the list: it is never longer than that.
    static constexpr int longest_run = 33;
    std::array<sKey, longest_run> run_keys{};
    std::array<sValue, longest_run> run_values{};
    // Whether the attribute of the key joins the run (the run then has its room and bit).
    inline bool joins_run(const sKey& key);
    // Places the run's attributes, if any, in the current element.
    inline void place_run();
    void place_run_now();
    int strictness = 0;
    int parse_stop = 0;
    // Elements whose insertion the tree vetoed, owned (deleted as they leave the array). They
    // stay open on the stack outside the tree, so that what their tags hold goes with them and
    // not into the tree, and are deleted when they close. None is told of as created.
    sPtrArray<sElement> refused{1};
    int n_rejected = 0;
    bool incomplete = false;
    const sKey name_key{"name"};
    const sKey view_key{"view"};
    const sKey alias_key{"alias"};
    const sKey type_key{"type"};
    const sKey isa_key{"isa"};
    reader_mode mode = 1;
};
