/*
 * Fills a translation table from parse signals: a start tag sets which string takes the data, and
 * the end of a "translation" tag adds the finished pair. The states of the enclosing tags wait in
 * outer, so one left there when parsing stops means an unclosed tag and an incomplete read.
 */
#include <kesto/TableBuilder.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TranslationTable.h>

#include "AsciiCase.h"

#include <cstring>

namespace {

bool name_is(const char* name, const char* word)
{
    return kesto_ascii::equal_ignoring_case(name, word);
}

} // namespace

int TableBuilder::signal_parse_start()
{
    state = outside;
    outer.clear();
    return 0;
}

int TableBuilder::signal_parse_stop()
{
    return outer.empty() ? read_done : read_incomplete;
}

int TableBuilder::signal_pushing(const LifeLine<TagToken>& tag)
{
    const char* name = tag.get_object()->get_name();
    const int before = state;
    if (name_is(name, "translation")) {
        state = in_translation;
        // Emptied for each pair, so a missing name does not carry over from the pair before.
        from.clear();
        to.clear();
    } else if (name_is(name, "to")) {
        state = in_to;
    } else if (name_is(name, "from")) {
        state = in_from;
    } else if (name_is(name, "translations")) {
        state = in_translations;
    } else {
        return 1;
    }
    outer.push_back(before);
    return 0;
}

int TableBuilder::signal_popping(const LifeLine<TagToken>& tag)
{
    // Without a table, the pair is read and dropped.
    if (name_is(tag.get_object()->get_name(), "translation") && table)
        (void)table->add(from.c_str(), to.c_str());
    // Each end leads back to the enclosing tag's state, so that nothing after "</from>" counts
    // as part of the name.
    if (!outer.empty()) {
        state = outer.back();
        outer.pop_back();
    }
    return 0;
}

int TableBuilder::signal_data(const LifeLine<DataToken>& text)
{
    // Text may come in several pieces, so it is appended; outside "from" and "to" it is ignored.
    std::string* into = state == in_from ? &from : state == in_to ? &to : nullptr;
    if (!into)
        return 0;
    const char* data = text.get_object()->get_data();
    if (std::strchr(data, '&'))
        *into += translate(data, TaggedElementReceiver::default_translations);
    else
        *into += data;
    return 0;
}
