/*
 * Turns the marked children of a definition into members of a target: test picks a child, process
 * has the factory make a member over it. The duplicate check reads the target as it stands at that
 * moment, so what one child added can rule out the next.
 */
#include <model/process/ElementInserter.h>

#include <model/bus/Vocabulary.h>

#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

ElementInserter::ElementInserter(const sKey& key, sElementFactory* factory, sElement* target,
                                 int allow_duplicates)
    : key(key), factory(factory), target(target), allow_duplicates(allow_duplicates)
{
}

int ElementInserter::test(sElement* element)
{
    return is_marked(element) && takes(element);
}

bool ElementInserter::is_marked(const sElement* element) const
{
    return static_cast<long>(element->get_value(key)) != 0;
}

bool ElementInserter::takes(const sElement* element) const
{
    return allow_duplicates || !target->get_member(element->get_type());
}

void ElementInserter::process(sElement* element)
{
    create(element->get_type(), element);
}

void ElementInserter::create(const sType& type, sElement* definition)
{
    sElement* made = factory->create_element(type, definition, 0);
    if (!made)
        return;
    if (target->insert(made) != 0) {
        // A refused insert leaves the new element without an owner, so it is freed here.
        delete made;
        return;
    }
    made->sync_in();
}

lxElementInserter::lxElementInserter(sElementFactory* factory, sElement* target, const sKey& key)
    : ElementInserter(key, factory, target, 0)
{
}

bool lxElementInserter::takes(const sElement* element) const
{
    if (!ElementInserter::takes(element))
        return false;
    // Text kinds share one place: once an lx_text is there, a child of another text kind is
    // refused too.
    return !element->is_of_type(types::lx_text) || !target->get_member(types::lx_text);
}

void lxElementInserter::process(sElement* element)
{
    create(element->is_of_type(types::lx_text) ? types::lx_text : element->get_type(), element);
}
