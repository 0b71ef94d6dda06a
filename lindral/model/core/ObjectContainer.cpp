#include <model/core/ObjectContainer.h>

#include <model/bus/Vocabulary.h>

ObjectContainer::ObjectContainer(OC_Document* document)
{
    set_type(types::object_container);
    static_cast<void>(set_value(keys::server_object, sValue(1L)));
    this->document = document;
}

ObjectContainer::~ObjectContainer() = default;
