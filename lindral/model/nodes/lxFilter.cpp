/*
 * Holds the flags of one view and applies them to a tree or a subtree in two passes. The flags are
 * looked up on first use, and each public query or change goes through that lookup.
 */
#include <model/nodes/lxFilter.h>

#include <model/core/Attributes.h>
#include <model/nodes/FilterOwner.h>
#include <model/nodes/lxFilterFunction.h>
#include <model/nodes/lxSessionCodeFilter.h>

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>

lxFilter::lxFilter(FilterOwner* owner) : owner(owner) {}

lxFilter::~lxFilter() = default;

void lxFilter::ensure_loaded()
{
    if (loaded)
        return;
    flags = owner ? owner->get_filter_settings() : nullptr;
    // Set even when no flags were found, so a missing element is not looked up again.
    loaded = true;
}

bool lxFilter::is_enabled()
{
    ensure_loaded();
    return flags && flags->get_n_attrs() > 0;
}

sAttributes* lxFilter::get_flags()
{
    ensure_loaded();
    return flags;
}

bool lxFilter::is_type_on(const sKey& key)
{
    ensure_loaded();
    return flags && static_cast<bool>(flags->get_value(key));
}

void lxFilter::set_flag(cTree* tree, const sKey& key, bool on)
{
    ensure_loaded();
    if (!flags)
        return;
    set_attribute(flags, key, sValue(on));
    apply(tree);
}

bool lxFilter::toggle(cTree* tree, const sKey& key)
{
    // A flag that reads false, or missing flags, gives true here; without flags nothing is stored
    // although true is returned.
    const bool on = !is_type_on(key);
    set_flag(tree, key, on);
    return on;
}

void lxFilter::apply(cTree* tree)
{
    if (!tree || !is_enabled())
        return;
    sElement* root = tree->get_root();
    lxFilterFunction by_type(flags);
    root->recurse(by_type);
    // Must run after the type pass, which sets visibility afresh and would show the repeats again.
    lxSessionCodeFilter repeated(flags);
    root->recurse(repeated);
}

void lxFilter::apply(cTreeNode* node)
{
    if (!node || !is_enabled())
        return;
    lxFilterFunction by_type(flags);
    node->apply_and_recurse(by_type);
    lxSessionCodeFilter repeated(flags);
    node->apply_and_recurse(repeated);
}
