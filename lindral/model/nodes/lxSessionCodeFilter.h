#pragma once

#include <model/nodes/lxFilterFunction.h>

// Hides repeated sessions when the flags' "rep_session_codes" is true: an application node whose
// core object is not the first object of its type with its "activity_code" below the object's
// parent is a repetition; its object is marked "filtered" and the node hidden. The first
// occurrence stays visible.
class lxSessionCodeFilter : public lxFlagsFilter
{
public:
    using lxFlagsFilter::lxFlagsFilter;

    // Nodes of the types "application_node" and "app_by_support_app_node" (and their kinds).
    int test(sElement* element) override;
    void process(sElement* element) override;
};
