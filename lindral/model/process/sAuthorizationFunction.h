#pragma once

#include <kesto/sElementFunction.h>

// Marks every element "is_authorized" 1, then 0 each activity the user may not run (one with no
// core object of the document's own tree), and gives each of those a "notauthorized" mark
// element as its last child. Triggers and dimmed activities stay authorised.
class sAuthorizationFunction : public sElementFunction
{
public:
    int test(sElement* element) override;
    void process(sElement* element) override;
};
