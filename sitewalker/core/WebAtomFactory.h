#pragma once

#include "AtomRecord.h"

#include <cstdint>
#include <string_view>

class WebAtom;

// Turns the type word of a type path (its second segment, any case) into a type code and a code
// into an atom of the matching class.
class WebAtomFactory
{
public:
    virtual ~WebAtomFactory() = default;

    // 0 for a path without "/", -1 for a word that names no kind of atom.
    static std::int32_t TypeCodeFromPath(std::string_view type_path);
    // A new atom of the code's class (a plain atom for codes without one); the caller owns it.
    virtual WebAtom* CreateAtom(std::int32_t code);
    // A new filled atom, or none for an unknown type word; the caller owns it. In integrated
    // mode a plain action that asks for it comes as an integrate action.
    virtual WebAtom* CreateFromRecord(const AtomRecord& record);
};
