/*
 * Selects the meta members that declare temporary objects and gives derived visitors shared
 * helpers for judging values and placing a child.
 */
#include <model/core/sTempObjectVisitor.h>

#include <model/bus/Vocabulary.h>

#include <kesto/sElement.h>

#include <cstring>
#include <vector>

sTempObjectVisitor::sTempObjectVisitor(CoreObject* object) : object(object) {}

int sTempObjectVisitor::test(sElement* meta_child)
{
    return static_cast<long>(meta_child->get_value(keys::temporary_object)) == 1;
}

bool sTempObjectVisitor::is_set(const sValue& value)
{
    return !value.is_empty() && std::strcmp(value.get_string(), "0") != 0;
}

bool sTempObjectVisitor::insert_first(sElement* parent, sElement* child)
{
    // Through remove and insert, so that the parent's hooks see every move.
    std::vector<sElement*> removed;
    // Counting down keeps the remaining indexes valid while members leave.
    for (int i = parent->get_n_members() - 1; i >= 0; --i) {
        sElement* member = parent->get_member(i);
        if (parent->remove(member) == 0)
            removed.push_back(member);
    }
    const bool inserted = parent->insert(child) == 0;
    // The list holds the last member first, so it is walked backwards: A, B, C are stored as C, B,
    // A and return as A, B, C behind the new child.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        if (parent->insert(*it) != 0)
            delete *it;
    return inserted;
}
