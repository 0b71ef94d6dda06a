#include <model/nodes/lxSearchCriteria.h>

#include <cstring>

namespace {

// ASCII upper case; every other byte as it is.
constexpr unsigned char ascii_upper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace

TextMatcher::TextMatcher(const SearchCriteria& criteria)
    : pattern(criteria.text.get() ? criteria.text.get() : ""), match_case(criteria.match_case),
      whole_word(criteria.whole_word)
{
    if (!match_case) {
        for (char& c : pattern)
            c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    }
}

bool TextMatcher::matches(const char* candidate) const
{
    const auto* value = reinterpret_cast<const unsigned char*>(candidate ? candidate : "");
    const auto* folded = reinterpret_cast<const unsigned char*>(pattern.data());
    const std::size_t length = pattern.size();
    if (length == 0) {
        // The empty text occurs everywhere; with whole word, between two word ends.
        if (!whole_word)
            return true;
        for (const unsigned char* at = value;; ++at) {
            if ((at == value || at[-1] == ' ') && (*at == 0 || *at == ' '))
                return true;
            if (*at == 0)
                return false;
        }
    }
    const unsigned char first = folded[0];
    // Without case a letter comes in two forms, which differ only in bit 5: one compare of the
    // byte with that bit set finds either. Other bytes compare as they are.
    const bool either_case = !match_case && first >= 'A' && first <= 'Z';
    const char both[] = {static_cast<char>(first), static_cast<char>(first | 0x20), 0};
    // Every occurrence counts with whole word, not only the first: "AB" stands alone in "ABX AB".
    for (const unsigned char* at = value;; ++at) {
        if (either_case) {
            at = reinterpret_cast<const unsigned char*>(
                std::strpbrk(reinterpret_cast<const char*>(at), both));
            if (!at)
                return false;
        } else {
            at = reinterpret_cast<const unsigned char*>(
                std::strchr(reinterpret_cast<const char*>(at), first));
            if (!at)
                return false;
        }
        std::size_t i = 1;
        if (match_case) {
            while (i < length && at[i] == folded[i])
                ++i;
        } else {
            while (i < length && ascii_upper(at[i]) == folded[i])
                ++i;
        }
        if (i < length) {
            // The text ended (its NUL differs from every byte of the pattern): no later start
            // has room.
            if (at[i] == 0)
                return false;
            continue;
        }
        const bool alone =
            (at == value || at[-1] == ' ') && (at[length] == 0 || at[length] == ' ');
        if (!whole_word || alone)
            return true;
    }
}

bool SearchCriteria::matches(const char* candidate) const
{
    return TextMatcher(*this).matches(candidate);
}
