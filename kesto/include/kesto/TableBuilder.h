#pragma once

#include <kesto/TaggedDataReceiver.h>

#include <string>
#include <vector>

class TranslationTable;

// Fills a translation table from a translations file (see TranslationTable): each
// "translation" tag adds its "from" name and "to" replacement. Refers to the table; owns nothing.
class TableBuilder : public TaggedDataReceiver
{
public:
    // state
    enum : int { outside = 0, in_translations = 1, in_translation = 2, in_from = 3, in_to = 4 };

    explicit TableBuilder(TranslationTable* table) : table(table) {}

    int signal_parse_start() override;
    // read_incomplete when the text ended inside the "translations" tag.
    int signal_parse_stop() override;
    // The five tag names (ASCII case ignored) open; any other tag is not opened.
    int signal_pushing(const LifeLine<TagToken>& tag) override;
    // The end of a "translation" adds its pair.
    int signal_popping(const LifeLine<TagToken>& tag) override;
    // Text inside "from" or "to", entities undone; lines are joined without a separator.
    int signal_data(const LifeLine<DataToken>& text) override;
    int expects_text() override { return state == in_from || state == in_to; }

private:
    TranslationTable* table; // not owned
    std::string from;        // the entity name read so far
    std::string to;          // the replacement read so far
    int state = outside;
    std::vector<int> outer; // the states of the enclosing open tags, the innermost last
};
