#pragma once

class sAttributes;

// What a view filter needs of the document record that owns it: the record's filter flags, the
// settings element gct/pmx/filter (created when missing; null when the record has no settings).
// The document record implements it, so a filter always reads the flags of its own document,
// whichever document is active when it is first used.
class FilterOwner
{
public:
    virtual sAttributes* get_filter_settings() = 0;

protected:
    ~FilterOwner() = default;
};
