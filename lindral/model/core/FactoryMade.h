#pragma once

#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <cstddef>
#include <memory>

// Makes an element of the type with the factory, owned by the caller; null, and nothing left
// made, when the factory makes no `Made` for the type.
template <class Made> Made* make_as(sElementFactory& factory, const sType& type)
{
    std::unique_ptr<sElement> made(factory.create_element(type));
    auto* wanted = dynamic_cast<Made*>(made.get());
    if (wanted)
        static_cast<void>(made.release());
    return wanted;
}

// One row of a factory's class table: an element of the type, or of a type derived from it, is
// made by `make`, which is told the type requested.
struct ClassRow
{
    const sType& type;
    sElement* (*make)(const sType& requested);
};

// The usual `make` of a class row: a new `Made`, whatever the type requested.
template <class Made> sElement* make_new(const sType&)
{
    return new Made();
}

// What the first row whose type `type` is of makes, owned by the caller; null when none matches.
template <std::size_t rows> sElement* make_by_table(const sType& type, const ClassRow (&table)[rows])
{
    for (const ClassRow& row : table)
        if (type.is_of_type(row.type))
            return row.make(type);
    return nullptr;
}
