#pragma once

#include <model/process/lxObject.h>

#include <kesto/sValue.h>

#include <string>

// A property of the process (help text, web address, multimedia file, support application,
// sub-sessions, a yes/no flag of the back end). Its value is not its own: it is the parent's
// attribute under the key that "link.name" names (the linked value).
class lxProperty : public lxObject
{
public:
    // The parent's value under "link.name"; empty without a parent.
    sValue get_linked_value() const;

    // Takes its "id" from the parent: "nested.proc.id" when set, else "id".
    void sync_in() override;
    // A linked value, unless "is_visible" holds the number 0.
    bool has_content() override;
    // The first child of the object type (a help type: of "help") of the parent's core object.
    bool link_core_object(sElement* context) override;
};

class lxURL : public lxProperty
{
public:
    // Takes its "id" from the parent's "id" only.
    void sync_in() override;
};

// A multimedia file or page the process refers to.
class lxMultimedia : public lxProperty
{
public:
    // Opens the linked value when it names a document: an existing file that is not a program
    // or a desktop entry, or an http or https address. A diagram file comes from the back end or
    // a drop, so nothing in it may start a program.
    void open() override;

    // Whether the text names such a document.
    static bool is_document(const std::string& text);
};

// A yes/no flag of the back end: set when the linked number is odd.
class lxTevoBool : public lxProperty
{
public:
    bool has_content() override;
};

class lxHelpText : public lxProperty
{
};

// A support application of the process: it is the second child of its type where there are two.
class lxSupportApp : public lxProperty
{
public:
    bool link_core_object(sElement* context) override;
    // Loads the parent's core object's children first when not linked yet.
    void open() override;
};

// The sub-sessions of an application: content when it holds a "sub_session".
class lxSub_Apps : public lxProperty
{
public:
    bool has_content() override;
};
