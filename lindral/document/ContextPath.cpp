/*
 * Looks up one step of a context path by a linear search over the parent's members; if several
 * match, the first wins.
 */
#include <document/ContextPath.h>

#include <model/bus/Vocabulary.h>

#include <string>

sElement* find_path_step(sElement* parent, const sType& type, sElement* level)
{
    const std::string id = level->get_value(keys::id).get_string();
    for (int i = 0; i < parent->get_n_members(); ++i) {
        sElement* child = parent->get_member(i);
        if (child->is_of_type(type) && id == child->get_value(keys::id).get_string())
            return child;
    }
    return nullptr;
}
