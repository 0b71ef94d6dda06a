/*
 * Handles one declaring meta member at a time: refreshes the matching child if there is one,
 * otherwise makes it, puts it first, links it and fills it.
 */
#include <model/core/sTempObjectInserter.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/CoreObjectClasses.h>
#include <model/core/RecursiveMetaLinker.h>

#include <kesto/sElementFactory.h>

sTempObjectInserter::sTempObjectInserter(CoreObject* object) : sTempObjectVisitor(object) {}

void sTempObjectInserter::process(sElement* meta_child)
{
    const sValue& link = meta_child->get_value(keys::link_name);
    if (!object || link.is_empty() || !is_set(object->get_value(sKey(link.get_pointer()))))
        return;
    // Every kind of help is one temporary child of type "help".
    const sType wanted = meta_child->is_of_type(types::help) ? types::help : meta_child->get_type();
    for (int i = 0; i < object->get_n_members(); ++i) {
        sElement* member = object->get_member(i);
        if (!member->is_of_type(wanted))
            continue;
        // A member of the wanted type that is no CoreObject is passed over and the search goes on.
        if (auto* existing = dynamic_cast<CoreObject*>(member)) {
            existing->refresh_from_parent();
            return;
        }
    }
    sElement* made = get_core_object_factory().create_element(wanted);
    auto* temporary = dynamic_cast<CoreObject*>(made);
    // Both failures leave the element outside the tree, so it is deleted here.
    if (!temporary || !insert_first(object, temporary)) {
        delete made;
        return;
    }
    // With a null meta root the linker starts from the parent's meta element, so the insertion has
    // to come before it.
    RecursiveMetaLinker linker(nullptr);
    temporary->apply(linker);
    temporary->refresh_from_parent();
}
