/*
 * Sets up the root object of a document's tree.
 */
#include <model/core/ObjectContainer.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

ObjectContainer::ObjectContainer(OC_Document* document)
{
    set_type(types::object_container);
    set_attribute(this, keys::server_object, sValue(1L));
    // CoreObject's insert copies this pointer to core-object children, so it is set before any are
    // added.
    this->document = document;
}

ObjectContainer::~ObjectContainer() = default;
