#pragma once

#include <document/pxbAuthorizedObject.h>

// A process of the process model; processes nest. Opening one fetches its diagram.
class pxbProcessObject : public pxbAuthorizedObject
{
public:
    pxbProcessObject() = default;

    // As an authorised object, then its ids from its ancestors.
    void sync_in() override;
    // The base event with the diagram's "pathname".
    sAttributes* make_activation_event() override;
    // The diagram first, then the activation event.
    void activate() override;
    // Changed within gct/pmx "days" of the document's current date.
    bool is_recently_changed() override;
    // Once the back end answers: the process's nodes; every process takes "main" first.
    int expand() override;

    // True when the back end put the diagram in the cache; its path is then in "pathname" and
    // in the local file. Once fetched, nothing is asked again and the answer is false. A nested
    // process is asked for under its "nested.proc.id" and keeps its own "id".
    bool fetch_diagram();
};
