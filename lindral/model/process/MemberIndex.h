#pragma once

#include <model/bus/NonCopyable.h>

#include <platform/Service.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
class MemberIndex : NonCopyable
{
public:
    // The last child of `parent` of the type (or a type derived from it) whose "id" equals `id`;
    // null when none.
    sElement* find(sElement* parent, const sValue& id, const sType& type);

private:
    // Texts are looked up by their bytes, without a copy.
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>()(text);
        }
    };
    // Positions by whole number, in one block rather than a node for each: the ids of a
    // diagram's symbols are mostly numbers. Open addressing, at most three quarters full: a
    // diagram's index of thousands grows through fewer and smaller blocks.
    class NumberSlots
    {
    public:
        int* find(long number);
        // The number's position, -1 when it is new.
        int* add(long number);

    private:
        struct Cell
        {
            long number = 0;
            int position = 0;
            bool used = false;
        };
        std::size_t home(long number) const;
        void grow();

        std::vector<Cell> cells; // a power of two of them, or none
        std::size_t used = 0;
    };
    // Position of the last child with each id: whole numbers (also those held as doubles) by
    // value, other doubles by their bits, texts by their bytes; nil ids in `nil` (-1: none).
    struct Entry
    {
        int indexed = 0; // children indexed so far, from the first
        NumberSlots numbers;
        std::unordered_map<std::uint64_t, int> doubles;
        std::unordered_map<std::string, int, TextHash, std::equal_to<>> texts;
        int nil = -1;
    };
    static int* slot(Entry& entry, const sValue& id, bool add);
    void take_in(const sElement& parent, Entry& entry);
    sElement* search(sElement* parent, Entry& entry, const sValue& id, const sType& type);

    std::unordered_map<const sElement*, Entry> parents;
};

// The index in use while a linking pass runs (not owned); null: lookups search the children.
Service<MemberIndex*>& member_index();
