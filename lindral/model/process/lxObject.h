#pragma once

#include <model/bus/NonCopyable.h>
#include <model/bus/sPublisher.h>

#include <kesto/sElement.h>

#include <string>
#include <vector>

class CoreObject;
class sElementFactory;

// A diagram object that stands for one core object of the document's object tree. Once linked,
// the view's actions on the diagram (select, open, properties, roles, help text, shortcut) reach
// that core object through it; unlinked, they do nothing. Its subclasses derive display
// attributes from the diagram's coded fields in sync_in, so that painters only read attributes.
//
// The core object is not owned: the document's object tree outlives every diagram of that
// document. Events are made by the process-wide event factory over the metamodel's definition of
// their type (see create_event).
class lxObject : public sElement, public sPublisher, NonCopyable
{
public:
    lxObject();
    ~lxObject() override;

    // The name of the type of the core object this element stands for ("object_type").
    virtual std::string get_object_type();
    // Whether there is anything to show or open; true but for properties.
    virtual bool has_content();
    virtual void set_core_object(CoreObject* object);
    virtual CoreObject* get_core_object();
    // Finds this element's core object among the children of its parent's core object (the last
    // one of the object type with this element's "id"); whether one was found. The context chain
    // is used only by diagrams.
    virtual bool link_core_object(sElement* context);
    // Told that the view selected or deselected the element; the base does nothing.
    virtual void select(bool selected);
    // Opens the core object: a real one publishes its activation event; an expired support
    // application says so.
    virtual void open();
    virtual void click();
    virtual void double_click();
    virtual void show_properties();
    virtual void show_roles();
    // Fetches the core object's help text and publishes "print_helptext_event" with its
    // "pathname" and "description".
    virtual void print_help_text();
    virtual void open_from_command();
    // Publishes "create_shortcut_event" holding the core object's activation event.
    virtual void create_shortcut();

    // Creates, once each, the members that the definition marks "is_autocreate".
    void sync_in() override;
    // Synchronises as the base does, but not while a SyncAfterReading lives on the thread.
    void signal_post_read() override;

    // While one lives, diagram objects that the reader closes on this thread are not
    // synchronised: whoever made it synchronises what was read in one pass afterwards, in the
    // order the reader would have. Reading then keeps to the reader's code, and the pass to its
    // own, rather than going back and forth between them for every element.
    //
    // Given a list, a symbol that the reader closes linked to its definition and holding no
    // element of its own synchronises at once, while what it was read with is still at hand: it
    // reads only itself, its definition and the host's component icons, and has nothing below
    // it to wait for; the members it makes read only it. It is listed
    // there in the order closed, for the pass afterwards to pass over.
    class SyncAfterReading
    {
    public:
        explicit SyncAfterReading(std::vector<lxObject*>* synced_on_close = nullptr);
        ~SyncAfterReading();
        SyncAfterReading(const SyncAfterReading&) = delete;
        SyncAfterReading& operator=(const SyncAfterReading&) = delete;

    private:
        std::vector<lxObject*>* outer_list; // the enclosing scope's list, restored at the end
    };

    // While one lives on the thread, no definition changes (a load synchronising the diagram it
    // has read): what synchronising adds to an element takes the view and type of its
    // definitions' attribute of the key as ever, looked up once for each definition and key
    // rather than for each of the thousands of symbols of a kind; so are the children of each
    // definition that mark members to be made. An inner scope shares the outer one's findings.
    class DefinitionsSettled
    {
    public:
        DefinitionsSettled();
        ~DefinitionsSettled();
        DefinitionsSettled(const DefinitionsSettled&) = delete;
        DefinitionsSettled& operator=(const DefinitionsSettled&) = delete;

    private:
        bool outermost;
    };

    // The factory of every diagram object's events (not owned; null: plain events).
    static void set_event_factory(sElementFactory* factory);
    static sElementFactory* get_event_factory();

protected:
    // Sets the attribute as synchronising does, as set_attribute would (see DefinitionsSettled).
    static void set_synced(sElement* element, const sKey& key, sValue value);
    // An event of the type made by the event factory over the first definition of the type in
    // the metamodel; a plain event without a factory. The caller deletes it.
    sEvent* create_event(const sType& type) override;
    // Shows an information box with the string's text.
    static void inform(int string_id, bool information_icon);

    CoreObject* core_object = nullptr; // not owned
};

// The type of the name, as sType(name) gives it. Linking a diagram asks for the same few object
// types for each of its symbols: the last name asked on the thread is answered without the type
// registry's search (types live as long as the process).
sType object_type_named(const std::string& name);

// The object type that the last link_core_object on the thread worked out for `object`, taken
// (forgotten) by this call; otherwise the type its get_object_type names. The linker asks right
// after linking, for the element's temporary core object.
sType take_linked_object_type(lxObject* object);

// A drawn symbol. Activities take their kind word and image from "activity.type" (an application
// also its component's icon), controls their kind word from "control.type".
class lxSymbol : public lxObject
{
public:
    void sync_in() override;
};

// An activity: its object type follows its kind code, selecting it is announced, and opening it
// respects the dimming and authorisation marks.
class lxActivity : public lxSymbol
{
public:
    std::string get_object_type() override;
    void select(bool selected) override;
    void open() override;
};

// The diagram itself: linked through the context chain of the process it shows, and holding the
// process's properties.
class lxDiagram : public lxSymbol
{
public:
    // Resolves the context from the active document's object tree; a sub-process then copies the
    // values of its temporary children and synchronises again.
    bool link_core_object(sElement* context) override;

    // The first child of the type, when it is a property: whether it has content; false else.
    bool has_property(const sType& type);
    // Opens that property.
    void open_property(const sType& type);
};

// The process header: its items fill columns of four rows with the values they find above them,
// and it can be hidden and shown again with everything in it.
class lxHeader : public lxObject
{
public:
    void sync_in() override;
    // Switches "is_visible" of the header and every diagram object in it, when it may be hidden,
    // and announces it.
    void toggle_visibility();
};
