/*
 * Writes tags out as text: the stream operators hand over to write, which puts the name, if there
 * is one, between the brackets and, for a start tag, adds its pairs in list order.
 */
#include <kesto/SgmlTag.h>
#include <kesto/TagLexer.h>

#include <algorithm>
#include <ostream>
#include <string>

std::ostream& operator<<(std::ostream& out, const SgmlTag& tag)
{
    tag.write(out);
    return out;
}

SgmlStartTag& SgmlStartTag::operator<<(const SgmlKeyValuePair& pair)
{
    pairs.append(pair);
    return *this;
}

void SgmlStartTag::write(std::ostream& out) const
{
    out << '<';
    if (name)
        out << name;
    for (int i = 0; i < pairs.get_count(); ++i) {
        const SgmlKeyValuePair& pair = *pairs.get_at(i);
        // A pair with an empty key is left out, value included; an empty value leaves the bare key
        // without '='.
        if (pair.get_key().is_empty())
            continue;
        out << ' ' << pair.get_key().get();
        if (!pair.get_value().is_empty()) {
            out << '=';
            print_quoted(out, pair.get_value());
        }
    }
    out << '>';
}

void SgmlStopTag::write(std::ostream& out) const
{
    out << "</";
    if (name)
        out << name;
    out << '>';
}

void spaces::write(std::ostream& out) const
{
    static const std::string blanks(64, ' ');
    // Goes out in pieces of at most 64: n = 150 gives 64, 64 and 22.
    for (int left = n; left > 0; left -= int(blanks.size()))
        out.write(blanks.data(), std::min<std::streamsize>(left, std::streamsize(blanks.size())));
}

std::ostream& operator<<(std::ostream& out, const spaces& blanks)
{
    blanks.write(out);
    return out;
}
