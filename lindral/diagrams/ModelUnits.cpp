#include "ModelUnits.h"

#include <model/places/LogError.h>

#include <kesto/sElement.h>

#include <algorithm>
#include <string>

namespace model_units {

namespace {

bool logged = false; // UI thread only, like all painting

// A whole decimal number, with its sign.
bool is_whole_number(const char* text)
{
    if (*text == '+' || *text == '-')
        ++text;
    if (!*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// The number the value stands for. A whole number beyond the range of a long reads 0 as a value;
// here it stands beyond the bound on its side.
long long wide_number(const sValue& value, int bound)
{
    const long read = long(value);
    if (read != 0)
        return read;
    const char* text = value;
    if (!text || !is_whole_number(text))
        return 0;
    const bool negative = *text == '-';
    const char* digits = text + (*text == '+' || negative ? 1 : 0);
    while (*digits == '0')
        ++digits;
    if (!*digits)
        return 0;
    return negative ? -bound - 1LL : bound + 1LL;
}

} // namespace

int hold(long long value)
{
    return int(std::clamp<long long>(value, -limit, limit));
}

int read(const sElement& model, const sKey& key, int bound)
{
    const sValue& value = model.get_value(key);
    const long long number = wide_number(value, bound);
    if (number >= -bound && number <= bound)
        return int(number);
    if (!logged) {
        logged = true;
        const char* text = value;
        const char* name = key;
        LogError(0, 2, std::string(name ? name : ""),
                 std::string("a diagram value beyond the drawable range is drawn at its edge: ") +
                     (text ? text : ""));
    }
    return int(std::clamp<long long>(number, -bound, bound));
}

void start_diagram()
{
    logged = false;
}

} // namespace model_units
