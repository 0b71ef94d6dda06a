#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Reads the parameter items a component toolbar's definition carries, written like the parameter
// tags of an HTML object: <param name='N' value='V'> one after the other, separators (control
// characters and blanks) before an item and between its name and value. The tags are matched
// exactly (lower case, no blanks around "="); names and values run to the next "'".
class XParamParser
{
public:
    XParamParser() = delete;

    // One pair from the front of `text` (zero-terminated). Returns the characters consumed, the
    // character behind the value's closing "'" included when the text has one, never more than
    // the text holds; callers move on by it. -1 when the front holds no pair: then name and value
    // are reset. No text (null): -1, and name and value are left alone.
    static std::int32_t Parse(const char* text, std::optional<std::string>& name,
                              std::optional<std::string>& value);
};
