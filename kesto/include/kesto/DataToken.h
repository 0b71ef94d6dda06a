#pragma once

#include <kesto/Token.h>

#include <string>

// The text between two tags, as it stands on its line.
class DataToken : public Token
{
public:
    // Takes the text up to the next "<" (left for the tag) or to the end, and returns there.
    const char* parse(const char* text) override;
    // Writes the text unchanged.
    void write(std::ostream& out) override;

    // The text; the empty text when none was set.
    const char* get_data() const { return text.c_str(); }
    // Copies the text; a null text gives the empty text.
    void set_data(const char* data) { text.assign(data ? data : ""); }
    int get_size() const { return static_cast<int>(text.size()); }

private:
    std::string text; // a std::string, so that a token used again keeps its room
};
