#pragma once

#include <model/core/CoreObject.h>

// The root core object of one workplace document, of type "object_container" and marked
// "server_object" 1. It is never a level of a context chain. The document record creates and
// deletes it.
class ObjectContainer : public CoreObject
{
public:
    // `document` is not owned.
    explicit ObjectContainer(OC_Document* document);
    ~ObjectContainer() override;
};
