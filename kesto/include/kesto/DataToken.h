#pragma once

#include <kesto/Token.h>
#include <kesto/sString.h>

// The text between two tags, as it stands on its line.
class DataToken : public Token
{
public:
    DataToken() = default;
    DataToken(const DataToken&) = default;
    DataToken& operator=(const DataToken&) = default;
    ~DataToken() override = default;

    // Takes the text up to the next "<" (left for the tag) or to the end, and returns there.
    const char* parse(const char* text) override;
    // Writes the text unchanged.
    void write(std::ostream& out) override;

    // The text; the empty text when none was set.
    const char* get_data() const { return text.get(); }
    // Copies the text.
    void set_data(const char* data) { text = data; }
    int get_size() const { return text.size(); }

private:
    sString text;
};
