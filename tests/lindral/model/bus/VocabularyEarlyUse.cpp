// Globals of a file of their own that read vocabulary constants while the test program's globals
// are being initialised. Priority 101, the earliest open to programs, puts them before every other
// global of the program: the constants must be ready even then.

#include <model/bus/Vocabulary.h>

#include <string>

namespace {

std::string text_of(const char* text)
{
    return text ? text : "(null)";
}

} // namespace

extern const sType early_dropped_type __attribute__((init_priority(101))) = types::dropped;
extern const std::string early_dropped_text __attribute__((init_priority(101))) =
    text_of(types::dropped);
extern const sKey early_label_key __attribute__((init_priority(101))) = keys::label;
extern const std::string early_label_text __attribute__((init_priority(101))) =
    text_of(keys::label);
