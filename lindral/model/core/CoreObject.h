#pragma once

#include <model/bus/NonCopyable.h>
#include <model/bus/sPublisher.h>

#include <kesto/sElement.h>

#include <string>

class OC_Document;
class sEvent;

// An application object of one workplace document: an element of the object store (its type says
// what it is, its attributes hold its data, its children are its sub-objects) and a publisher on
// the event bus. The core objects of a document form one tree under the document's
// ObjectContainer; tree nodes and diagram symbols refer to them but never own them.
//
// Every event a core object makes for publish_event is an lxEvent: stamped with the object's own
// document (the active one while it has none) and carrying the object's context chain, so that
// receivers know which document and which object it came from without holding a pointer.
class CoreObject : public sElement, public sPublisher, NonCopyable
{
public:
    CoreObject();
    // Deletes the cached properties; the publisher part ends the subscriptions made here.
    ~CoreObject() override;

    // Give a core-object child this object's document, then insert as sElement does.
    [[nodiscard]] int insert(sElement* child) override;
    [[nodiscard]] int insert_at(sElement* child, int index) override;

    // Writes the object's texts into the status panes; the base writes nothing.
    virtual void show_status();
    // Answers true; kept for the slot order of the subclasses.
    virtual bool reserved_check();
    // Copies identifying attributes from the parent after insertion; the base copies none.
    virtual void inherit_ids();
    // Re-reads the values a temporary object takes from its parent; the base does nothing.
    virtual void refresh_from_parent();
    // The event that opens the object, typed by its "activation_event_type", with its
    // "description", "bitmap" and context chain; an lxEvent the caller owns.
    virtual sAttributes* make_activation_event();
    // Opens the object: publish_activation_event().
    virtual void activate();
    // The object's context chain (see ContextCreator); the caller owns it.
    virtual sElement* make_context();
    // Whether the object changed lately; the base answers false.
    virtual bool is_recently_changed();
    // Loads the children; the base only marks the object loaded and answers 0.
    virtual int expand();
    // expand(), answering whether it gave a non-zero result.
    virtual bool try_expand();
    // Answers true; kept for the slot order of the subclasses.
    virtual bool reserved_check_with(void* data);
    // The cached properties element, built on demand by subclasses; the base has none (null).
    virtual sElement* get_properties();
    // Deletes the cached properties.
    virtual void drop_properties();
    // Publishes a plain, unstamped "view_properties" event holding a copy of the properties and
    // the help id of the properties dialog; nothing when the object has no properties.
    virtual void show_properties();
    // Shows the object's roles; the base does nothing.
    virtual void show_roles();
    // The sort key among siblings.
    virtual int get_order();
    // Makes the activation event, publishes it from this object and deletes it.
    virtual void publish_activation_event();
    // Creates or refreshes the temporary children that the object's meta element declares.
    virtual void insert_temporary_objects();

    // Adds the object's context chain to the event as a child element.
    void add_context(sElement* event);
    // True when the nearest ancestor of type "process" is a core object.
    bool has_parent_process() const;
    // Activates that ancestor when there is one.
    void show_parent_process();
    // The attribute "filterable" read as a boolean.
    bool is_filterable() const;
    // True when the view filters marked the object: "filtered" equals 1.
    bool is_filtered() const;

    // The document the object belongs to (not owned); null until it is inserted under an object
    // that has one.
    OC_Document* get_document() const { return document; }
    bool is_loaded() const { return loaded; }
    // False makes the next expand load the children again (the refresher's reload).
    void set_loaded(bool flag) { loaded = flag; }
    bool is_fetched() const { return fetched; }
    // The fetched file's path; empty until one was fetched.
    std::string get_local_file() const;

protected:
    // An lxEvent of the type with the object's context chain.
    sEvent* create_event(const sType& type) override;
    // Stamps the event with the object's own document; one without a document leaves the stamp
    // of the active document that the lxEvent took.
    void stamp_with_own_document(sElement* event) const;

    // The cached properties (owned), null while there are none.
    sElement* cached_properties() const;
    // Keeps `made` (now owned) as the cached properties, deleting the ones before; answers it.
    sElement* keep_properties(sElement* made);
    // Records the path of the file fetched for the object.
    void set_local_file(const std::string& path);

    OC_Document* document = nullptr; // not owned; the container gets it at construction
    bool loaded = false;             // set by expand once the children are loaded
    bool fetched = false;            // set by subclasses once the back-end file is in the cache

private:
    // The cached properties and the fetched file's path, which few objects ever have, are held
    // beside the objects (see CoreObject.cpp): a menu read makes core objects by the hundred
    // thousand, and each then carries no room for them.
    bool has_extras = false; // the object has an entry there

protected:
    // Beside the flags, in the word they leave: each object is then a multiple of 16 bytes, the
    // step the elements' blocks come in, with nothing left over.
    int order = -1; // sort key among siblings
};

// The object or node that a context chain names below root: each level's "id" and "type" are
// matched among the direct children of the element found for the level above (the last match
// wins). Nothing is loaded on the way, so children not loaded yet are not found. Null when a level
// is not found, or when root or chain is null.
sElement* resolve_context(sElement* root, sElement* chain);
// The same walk, loading on the way: a core object whose children are not loaded yet is
// expanded before its level is looked for.
sElement* load_context(sElement* root, sElement* chain);
