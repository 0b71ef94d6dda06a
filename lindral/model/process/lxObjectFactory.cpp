/*
 * Turns a type into a new diagram object by trying small tables of types and makers. The outer
 * table picks the family; for properties and symbols its maker tries a second table for the exact
 * class. A maker whose table yields nothing falls back to its family's general class, so these two
 * makers never return null.
 */
#include <model/process/lxObjectFactory.h>

#include <model/process/lxObject.h>
#include <model/process/lxProperty.h>

#include <model/bus/Vocabulary.h>
#include <model/core/FactoryMade.h>

namespace {

sElement* make_property(const sType& type)
{
    static const ClassRow table[] = {
        {types::lx_url, make_new<lxURL>},
        {types::lx_multimedia, make_new<lxMultimedia>},
        {types::lx_tevobool, make_new<lxTevoBool>},
        {types::lx_text, make_new<lxHelpText>},
        {types::lx_support_app, make_new<lxSupportApp>},
        {types::lx_sub_sessions, make_new<lxSub_Apps>},
    };
    if (sElement* made = make_by_table(type, table))
        return made;
    return new lxProperty();
}

sElement* make_symbol(const sType& type)
{
    static const ClassRow table[] = {
        {types::activity, make_new<lxActivity>},
        {types::lx_diagram, make_new<lxDiagram>},
        {types::lx_header, make_new<lxHeader>},
    };
    if (sElement* made = make_by_table(type, table))
        return made;
    return new lxSymbol();
}

} // namespace

sElement* lxObjectFactory::do_create_element(const sType& type)
{
    static const ClassRow table[] = {
        {types::lx_property, make_property},
        {types::lx_symbol, make_symbol},
        {types::lx_object, make_new<lxObject>},
    };
    if (sElement* made = make_by_table(type, table))
        return made;
    // Reached when no family took the type: the base factory then decides what to make.
    return sElementFactory::do_create_element(type);
}
