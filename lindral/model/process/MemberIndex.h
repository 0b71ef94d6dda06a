#pragma once

#include <platform/Service.h>

#include <string>
#include <unordered_map>

class sElement;
class sType;
class sValue;

// Finds the child of a core object by its "id" and type as sElement::find_member does (the last
// such child; ids compare as values do), through an index of each parent's children by id.
// Linking a diagram looks up every symbol among its parent's children, and makes a temporary
// child for each symbol it does not find: without the index the pass grows with the square of
// the symbols.
//
// The index holds the position of the last child with each id, never a pointer, and checks each
// hit, so a parent whose children changed behind it is indexed again rather than answered
// wrongly; when that child is of another type, the children are searched. Children added at the
// end, as the linker adds its temporary objects, are taken in as they come. UI thread only.
class MemberIndex
{
public:
    MemberIndex() = default;
    MemberIndex(const MemberIndex&) = delete;
    MemberIndex& operator=(const MemberIndex&) = delete;

    // The last child of `parent` of the type (or a type derived from it) whose "id" equals `id`;
    // null when none.
    sElement* find(sElement* parent, const sValue& id, const sType& type);

private:
    struct Entry
    {
        int indexed = 0; // children indexed so far, from the first
        std::unordered_map<std::string, int> last; // id key -> position of its last child
    };
    void take_in(const sElement& parent, Entry& entry);
    sElement* search(sElement* parent, Entry& entry, const sValue& id, const sType& type);

    std::unordered_map<const sElement*, Entry> parents;
};

// The index in use while a linking pass runs (not owned); null: lookups search the children.
Service<MemberIndex*>& member_index();
