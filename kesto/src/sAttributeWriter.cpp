#include <kesto/sAttributeWriter.h>

#include <kesto/TagLexer.h>
#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>
#include <kesto/sElement.h>
#include <kesto/sWritableContext.h>

#include <ostream>
#include <string>

namespace {

// The blanks that the reader skips where a token may begin; line ends are never written raw.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

void put_code(std::string& out, char c)
{
    out += "&#";
    out += std::to_string(static_cast<int>(static_cast<unsigned char>(c)));
    out.push_back(';');
}

} // namespace

// Besides the three entities every reader knows, a value is kept on its one line (line ends as
// character references: the reader joins lines with CR LF and drops empty ones), a leading "%" is
// not taken for a comment, and a value of blanks alone is not skipped as white space before the
// stop tag. Other values are written as they always were.
void append_value_text(std::string& out, const char* text)
{
    if (!text)
        return;
    const char* first = text;
    while (is_blank(*first))
        ++first;
    // The one byte that would otherwise stand where the reader looks for a token.
    const char* guarded = nullptr;
    if (*first == '%')
        guarded = first;
    else if (*first == '\0' && first != text)
        guarded = text;
    // The bytes written otherwise than as they stand, found by a table.
    static const struct Special
    {
        bool of[256] = {};
        Special()
        {
            for (unsigned char c : {'<', '>', '&', '\n', '\r', '\0'})
                of[c] = true;
        }
    } special;
    const char* run = text;
    const char* p = text;
    if (guarded) {
        // Only blanks stand before it.
        out.append(text, std::size_t(guarded - text));
        put_code(out, *guarded);
        run = p = guarded + 1;
    }
    for (;;) {
        while (!special.of[static_cast<unsigned char>(*p)])
            ++p;
        out.append(run, std::size_t(p - run));
        if (!*p)
            break;
        switch (*p) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            put_code(out, *p);
        }
        run = ++p;
    }
}

int sAttributeWriter::test(sAttribute* attr)
{
    return !written || !written->contains(attr->get_key());
}

void sAttributeWriter::process(sAttribute* attr)
{
    if (written)
        written->insert(attr->get_key());
    attr->write(*context);
}

int sViewAttributeWriter::test(sAttribute* attr)
{
    return sAttributeWriter::test(attr) && attr->has_view(view);
}

int sChangedAttributeWriter::test(sAttribute* attr)
{
    return sViewAttributeWriter::test(attr) && attr->has_changed(threshold);
}

void sAttribute::append_line(std::string& line, int with_view, int with_alias,
                             sAttributes* context) const
{
    line += "<atr";
    if (const char* key_text = key) {
        line += " name=";
        append_quoted(line, key_text);
    }
    const char* alias_text = alias;
    if (with_alias && alias_text) {
        line += " alias=";
        append_quoted(line, alias_text);
    }
    if (with_view) {
        // The view is written only where reading it back through the default would not give it.
        const sAttributes* defaults = group ? group->get_post_attribs() : nullptr;
        const sAttribute* inherited = defaults ? defaults->find(key, 1) : nullptr;
        if (!inherited || inherited->get_view() != view) {
            line += " view=";
            append_quoted(line, std::to_string(view).c_str());
        }
    }
    line.push_back('>');
    append_value_text(line, get_value(context).get_pointer());
    line += "</atr>";
}

void sAttribute::write(std::ostream& out, int with_view, int with_alias, sAttributes* context) const
{
    std::string line;
    append_line(line, with_view, with_alias, context);
    out.write(line.data(), std::streamsize(line.size()));
}

void sAttribute::write(sWritableContext& context) const
{
    // The whole line goes to the stream in one write: the writer spends its time on the text,
    // not on stream calls.
    std::string& line = context.take_line();
    const int indent = context.get_indent() + 2;
    if (indent > 0)
        line.append(std::size_t(indent), ' ');
    append_line(line, context.with_view, context.with_alias, context.current);
    line.push_back('\n');
    context.write_line();
}
