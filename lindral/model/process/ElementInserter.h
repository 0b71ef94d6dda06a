#pragma once

#include <kesto/sElementFunction.h>
#include <kesto/sKey.h>

class sElementFactory;

// Over the children of a definition: creates in the target one member of each child's type that
// the flag key marks, made by the factory over that child, inserted last and synchronised.
class ElementInserter : public sElementFunction
{
public:
    // The factory and the target are not owned. Without duplicates, a type the target already
    // has a child of is not created again.
    ElementInserter(const sKey& key, sElementFactory* factory, sElement* target,
                    int allow_duplicates);

    // Whether the flag marks the child, and the target takes a member of its type.
    int test(sElement* element) override;
    void process(sElement* element) override;

    // Whether the flag key reads as a non-zero number in the definition child.
    bool is_marked(const sElement* element) const;
    // Whether the target takes a member of the child's type, the flag aside.
    virtual bool takes(const sElement* element) const;

protected:
    // Makes, inserts and synchronises one member of the type over the definition child.
    void create(const sType& type, sElement* definition);

    sKey key;
    sElementFactory* factory; // not owned
    sElement* target;         // not owned
    int allow_duplicates;
};

// The inserter of diagram objects: every kind of text is made as a plain "lx_text", and only
// when the target has no text yet.
class lxElementInserter : public ElementInserter
{
public:
    lxElementInserter(sElementFactory* factory, sElement* target, const sKey& key);

    bool takes(const sElement* element) const override;
    void process(sElement* element) override;
};
