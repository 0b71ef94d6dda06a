/*
 * Asks the back end once for the sub-applications of the parent and keeps them in an element apart
 * from its children.
 */
#include <document/pxbSubApplications.h>

#include <backend/lxLink_PMX.h>
#include <model/bus/Vocabulary.h>

pxbSubApplications::pxbSubApplications()
{
    // It has no children of its own to load.
    loaded = true;
}

pxbSubApplications::~pxbSubApplications()
{
    delete subapplications;
}

sElement* pxbSubApplications::get_subapplications()
{
    if (subapplications)
        return subapplications;
    auto* parent = dynamic_cast<CoreObject*>(get_parent());
    if (!parent)
        return nullptr;
    // Kept even without a link or after a failed query, so the list then stays empty.
    subapplications = new sElement(types::subapplications);
    if (lxLink_PMX* pmx = link())
        static_cast<void>(pmx->get_subapplications(parent, subapplications));
    return subapplications;
}
