/*
 * Takes a call text apart and later puts answers back into it. Parsing keeps a copy of the text
 * and, for each argument, its value and the offsets of its content; writing outputs replaces just
 * those spans of the copy. The text and offsets must therefore stay unchanged between the two
 * steps. Finding the name needs no successful parse.
 */
#include "CallText.h"

#include <platform/AsciiText.h>

namespace {

std::size_t skip_blanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && is_ascii_blank(text[at]))
        ++at;
    return at;
}

std::string quoted_content(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out;
}

} // namespace

std::string CallText::function_name(std::string_view text)
{
    return std::string(trim_blanks(text.substr(0, text.find('('))));
}

bool CallText::parse(std::string_view text, CallText& out)
{
    // Clears what an earlier parse left in the object. On failure it keeps whatever was read up to
    // that point, so callers must go by the result.
    out = CallText();
    out.text = std::string(text);
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos)
        return false;
    out.name = function_name(text);
    if (out.name.empty())
        return false;
    // Blanks around the name are already gone, so this refuses inner ones, as in a b(1).
    for (const char c : out.name)
        if (is_ascii_blank(c) || c == '"' || c == ',' || c == ')')
            return false;

    std::size_t at = skip_blanks(text, open + 1);
    // An empty list is accepted just here; after a comma a ")" gives an empty word and fails, as
    // in f(1,).
    if (at < text.size() && text[at] == ')') {
        ++at;
    } else {
        for (;;) {
            at = skip_blanks(text, at);
            if (at >= text.size())
                return false;
            Argument argument;
            if (text[at] == '"') {
                argument.quoted = true;
                argument.begin = ++at;
                for (;;) {
                    if (at >= text.size())
                        return false;
                    if (text[at] == '"') {
                        // For "a""b" the value becomes a"b, three characters, while begin to end
                        // spans the four bytes a""b.
                        if (at + 1 < text.size() && text[at + 1] == '"') {
                            argument.value += '"';
                            at += 2;
                            continue;
                        }
                        break;
                    }
                    argument.value += text[at++];
                }
                argument.end = at++;
                at = skip_blanks(text, at);
            } else {
                const std::size_t start = at;
                while (at < text.size() && text[at] != ',' && text[at] != ')' && text[at] != '"' &&
                       text[at] != '(')
                    ++at;
                // The word is a view into the text, so the pointer difference below gives its
                // offset without the blanks.
                const std::string_view word = trim_blanks(text.substr(start, at - start));
                if (word.empty())
                    return false;
                argument.value = std::string(word);
                argument.begin = static_cast<std::size_t>(word.data() - text.data());
                argument.end = argument.begin + word.size();
            }
            out.arguments.push_back(std::move(argument));
            if (at >= text.size())
                return false;
            if (text[at] == ',') {
                ++at;
                continue;
            }
            if (text[at] != ')')
                return false;
            ++at;
            break;
        }
    }
    return skip_blanks(text, at) == text.size();
}

std::string CallText::with_outputs(const std::map<std::size_t, std::string>& outputs) const
{
    std::string reply;
    reply.reserve(text.size());
    std::size_t copied = 0;
    // The map runs in ascending index order and arguments lie in text order, so begin is never
    // below copied and the unsigned difference cannot wrap.
    for (const auto& [index, value] : outputs) {
        if (index >= arguments.size())
            continue;
        const Argument& argument = arguments[index];
        reply.append(text, copied, argument.begin - copied);
        // Quotes are doubled before measuring: a"b in a width of 5 becomes a""b and one blank.
        std::string written = argument.quoted ? quoted_content(value) : value;
        const std::size_t width = argument.end - argument.begin;
        if (written.size() < width)
            written.append(width - written.size(), ' ');
        reply += written;
        copied = argument.end;
    }
    reply.append(text, copied, std::string::npos);
    return reply;
}
