#include <kesto/sAttributeWriter.h>

#include <kesto/SgmlTag.h>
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

void put_code(std::ostream& out, char c)
{
    out << "&#" << static_cast<int>(static_cast<unsigned char>(c)) << ';';
}

// Writes the value's text so that the reader gives back exactly these bytes. Besides the three
// entities every reader knows, a value is kept on its one line (line ends as character
// references: the reader joins lines with CR LF and drops empty ones), a leading "%" is not
// taken for a comment, and a value of blanks alone is not skipped as white space before the
// stop tag. Other values are written as they always were.
void write_value_text(std::ostream& out, const char* text)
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
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '<':
            out << "&lt;";
            break;
        case '>':
            out << "&gt;";
            break;
        case '&':
            out << "&amp;";
            break;
        case '\n':
        case '\r':
            put_code(out, *p);
            break;
        default:
            if (p == guarded)
                put_code(out, *p);
            else
                out.put(*p);
        }
    }
}

} // namespace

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

void sAttribute::write(std::ostream& out, int with_view, int with_alias, sAttributes* context) const
{
    SgmlStartTag tag("atr");
    if (const char* key_text = key)
        tag << SgmlKeyValuePair("name", key_text);
    const char* alias_text = alias;
    if (with_alias && alias_text)
        tag << SgmlKeyValuePair("alias", alias_text);
    if (with_view) {
        // The view is written only where reading it back through the default would not give it.
        const sAttributes* defaults = group ? group->get_post_attribs() : nullptr;
        const sAttribute* inherited = defaults ? defaults->find(key, 1) : nullptr;
        if (!inherited || inherited->get_view() != view)
            tag << SgmlKeyValuePair("view", std::to_string(view).c_str());
    }
    out << tag;
    write_value_text(out, get_value(context).get_pointer());
    out << SgmlStopTag("atr");
}

void sAttribute::write(sWritableContext& context) const
{
    std::ostream& out = context.stream();
    out << spaces(context.get_indent() + 2);
    write(out, context.with_view, context.with_alias, context.current);
    out << '\n';
}
