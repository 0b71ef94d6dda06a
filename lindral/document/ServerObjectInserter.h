#pragma once

#include <document/lxCoreObjectFactory.h>
#include <document/userObject.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/FactoryMade.h>

#include <kesto/sValue.h>

// Makes an object of the type as one of the server's own ("server_object" 1), lets `fill` give it
// its other attributes and inserts it below the user in order. Returns the object, or null when
// the type makes no `Object` or the user refuses it; nothing made stays behind then.
template <class Object, class Fill>
Object* insert_server_object(userObject& user, const sType& type, Fill fill)
{
    lxCoreObjectFactory factory;
    auto* object = make_as<Object>(factory, type);
    if (!object)
        return nullptr;
    set_attribute(object, keys::server_object, sValue(1L));
    fill(*object);
    if (user.insert_ordered(object) != 0) {
        delete object;
        return nullptr;
    }
    return object;
}
