#pragma once

#include <kesto/sElementFunction.h>

// Finds the description of one field of a list: the child named by the field among the "fields"
// of the first visited element that has one.
class FieldFinder : public sElementFunction
{
public:
    // The name is not copied: it must outlive the finder.
    explicit FieldFinder(const char* field_name);

    int is_done() override;
    void process(sElement* element) override;
    // The field's element (not owned); null until found.
    sElement* get_result() const { return result; }

private:
    const char* field_name;     // not owned
    sElement* result = nullptr; // not owned
};
