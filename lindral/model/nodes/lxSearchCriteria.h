#pragma once

#include <kesto/sType.h>

#include <string>

// What the Find dialog searches the work trees for: made empty with the document, kept between
// searches, destroyed with it.
class lxSearchCriteria
{
public:
    lxSearchCriteria() = default;

    std::string search_text;
    bool match_case = false;
    bool whole_word = false;
    bool by_description = true; // by the description, or else by the code
    sType node_type;            // only nodes of this type; the null type for every node
};
