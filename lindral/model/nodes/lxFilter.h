#pragma once

#include <model/bus/NonCopyable.h>

#include <kesto/sElement.h>
#include <kesto/sKey.h>

class FilterOwner;
class cTree;
class cTreeNode;

// The view filter of one document: per-type flags in the document's settings (gct/pmx/filter),
// each attribute named by a tree-node object type ("help" for every kind of help) and true when
// nodes of that type are filtered out, plus "rep_session_codes", which hides repeated sessions.
// Filtering is on while the flags element has at least one attribute. The document record owns
// the filter; the flags belong to the record's settings.
class lxFilter : public sElement, NonCopyable
{
public:
    // `owner` (not owned) is the document record whose flags the filter uses.
    explicit lxFilter(FilterOwner* owner);
    ~lxFilter() override;

    // Looks the flags up in the owner's settings, once.
    void ensure_loaded();
    // Whether the flags element exists and has at least one attribute.
    bool is_enabled();
    // The flags element (not owned); null when the owner has none.
    sAttributes* get_flags();
    // The flag of one key as a boolean; false without a flags element.
    bool is_type_on(const sKey& key);
    // Stores the flag, when there is a flags element, and applies the filter to the tree again.
    void set_flag(cTree* tree, const sKey& key, bool on);
    // Inverts the flag of the key, applies the filter again and returns the new value.
    bool toggle(cTree* tree, const sKey& key);
    // When filtering is on, shows or hides every node below the tree's root by its type's flag,
    // then hides repeated sessions.
    void apply(cTree* tree);
    // The same over one node and its subtree.
    void apply(cTreeNode* node);

protected:
    FilterOwner* owner;           // not owned; owns this filter
    sAttributes* flags = nullptr; // not owned; belongs to the owner's settings
    bool loaded = false;          // set once flags has been looked up
};
