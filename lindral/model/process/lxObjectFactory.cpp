#include <model/process/lxObjectFactory.h>

#include <model/process/lxObject.h>
#include <model/process/lxProperty.h>

#include <model/bus/Vocabulary.h>

sElement* lxObjectFactory::do_create_element(const sType& type)
{
    if (type.is_of_type(types::lx_property)) {
        if (type.is_of_type(types::lx_url))
            return new lxURL();
        if (type.is_of_type(types::lx_multimedia))
            return new lxMultimedia();
        if (type.is_of_type(types::lx_tevobool))
            return new lxTevoBool();
        if (type.is_of_type(types::lx_text))
            return new lxHelpText();
        if (type.is_of_type(types::lx_support_app))
            return new lxSupportApp();
        if (type.is_of_type(types::lx_sub_sessions))
            return new lxSub_Apps();
        return new lxProperty();
    }
    if (type.is_of_type(types::lx_symbol)) {
        if (type.is_of_type(types::activity))
            return new lxActivity();
        if (type.is_of_type(types::lx_diagram))
            return new lxDiagram();
        if (type.is_of_type(types::lx_header))
            return new lxHeader();
        return new lxSymbol();
    }
    if (type.is_of_type(types::lx_object))
        return new lxObject();
    return sElementFactory::do_create_element(type);
}
