#pragma once

#include <document/ExpatFileReader.h>

#include <kesto/TaggedDataReceiver.h>
#include <kesto/sKey.h>
#include <kesto/sValueTexts.h>

#include <string>
#include <utility>
#include <vector>

class erpObject;
class sElement;

// Turns the tokens of an ERP menu file into the children of the ERP object being expanded: each
// "MENU" element below the file's root becomes an erpFolderObject, each "SESSION" an
// erpSessionObject, their attributes the objects' attributes ("CODE" as "id", "DESCRIPTION" as
// "description"). The file's first "MENU" or "SESSION" stands for the expanded object itself and
// is skipped with its attributes. The objects belong to the tree they are inserted into. From
// ExpatFileReader it takes whole elements and builds the same objects as from the tokens.
class TaggedERPReceiver : public TaggedDataReceiver, public ExpatElementReceiver
{
public:
    // Joins a parent's id and the number of a "ghost" value into the code of the ghost folder.
    // The separator keeps "M1" + 2 and "M" + 12 apart.
    static constexpr char ghost_separator = '~';

    TaggedERPReceiver() = default;
    TaggedERPReceiver(const TaggedERPReceiver&) = delete;
    TaggedERPReceiver& operator=(const TaggedERPReceiver&) = delete;
    ~TaggedERPReceiver() override = default;

    // The object (not owned) whose children the file describes.
    void set_root(erpObject* object);

    int signal_parse_start() override;
    // Links the objects still open to the metamodel (after a parse error, say): the others
    // were linked as each ended, once it held its attributes and before its parent.
    int signal_parse_stop() override;
    int signal_incoming(const char*) override { return 1; }
    int signal_pushing(const LifeLine<TagToken>& tag) override;
    int signal_popping(const LifeLine<TagToken>& tag) override;
    int signal_dropping(const LifeLine<TagToken>&, const LifeLine<TagToken>&) override { return 1; }
    int signal_ignoring(const LifeLine<TagToken>&) override { return 1; }
    int signal_data(const LifeLine<DataToken>& data) override;

    void element_started(const char* name, const char* const* attributes) override;
    void element_ended(const char* name) override;

private:
    enum class Tag { menu, session, atr, other };

    static Tag kind_of(const char* name);
    // Counts a "MENU" or "SESSION" tag. True when the tag goes no further, `answer` then being
    // 0 outside the expanded object (or with nothing current) and 1 for another tag.
    bool counted_only(Tag kind, int& answer);
    // The start and the end of a "MENU", "SESSION" or other tag; 1 for a tag it does not know.
    // A new object makes room for `n_attributes` attributes at once when that is above 0, and
    // is given "server_object" unless `bare` (the caller then gives it).
    int start(Tag kind, int n_attributes, bool bare = false);
    int stop(Tag kind);
    // The key the objects give the file's attribute name. `repeatable` is set when another
    // attribute of the same element may come to the same key: a name that an attribute of the
    // file is renamed to ("id", "description") or that this reader sets itself
    // ("server_object", "is_ghost_menu").
    sKey key_of(const char* name, bool& repeatable);
    // Gives the current object the value of the attribute of the key.
    void store(const sKey& key, const char* value);
    // Gives the object just made, which holds nothing yet, "server_object" and the element's
    // n attributes, none of them "ghost", in one append, when that is what storing them one by
    // one would come to: none of a repeatable name, a few. False, and nothing stored, when
    // they are not such.
    bool append_all(const char* const* attributes, int n);

    sElement* current = nullptr; // not owned; where new objects go
    std::string attribute;       // the attribute whose value comes next; empty when none
    sKey attribute_key;          // its key, as the objects name it ("CODE" is "id")
    int ghost_counter = 0;       // "ghost" values met in this file
    int tag_counter = -1;        // "MENU" and "SESSION" tags met, starts and ends
    erpObject* root = nullptr;   // not owned
    // The texts of the values this read makes, cut one after another from chunks they share:
    // the objects of a large menu then hold their texts side by side with no room between
    // them, and free them together when they go.
    sValueTexts texts;
    // The definitions in the metamodel that the open objects made by this read will fall back
    // on, the innermost last: one for each object from the root's child down to current. A
    // menu is a few levels deep: those levels are held in place, so that a usual read takes
    // nothing from the heap for them; only deeper ones are held on the heap.
    class OpenDefinitions
    {
    public:
        bool empty() const { return count == 0; }
        sElement* back() const { return count <= in_place ? shallow[count - 1] : deeper.back(); }
        void push(sElement* definition)
        {
            if (count < in_place)
                shallow[count] = definition;
            else
                deeper.push_back(definition);
            ++count;
        }
        sElement* pop()
        {
            sElement* definition = back();
            if (count > in_place)
                deeper.pop_back();
            --count;
            return definition;
        }
        void clear()
        {
            deeper.clear();
            count = 0;
        }

    private:
        static constexpr int in_place = 16;
        sElement* shallow[in_place] = {};
        std::vector<sElement*> deeper;
        int count = 0;
    };
    OpenDefinitions definitions;
    // The attribute names met other than "CODE" and "DESCRIPTION", with their keys: a file has
    // few, and interning one costs more than finding it here.
    struct OtherKey
    {
        std::string name;
        sKey key;
        bool repeatable;
    };
    std::vector<OtherKey> other_keys;
};
