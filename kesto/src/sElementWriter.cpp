#include <kesto/sElementWriter.h>

#include <kesto/TagLexer.h>
#include <kesto/TaggedDataReader.h>
#include <kesto/sAttributeWriter.h>
#include <kesto/sChangedContext.h>
#include <kesto/sElement.h>
#include <kesto/sElementManager.h>
#include <kesto/sKey.h>
#include <kesto/sSelectedContext.h>
#include <kesto/sType.h>
#include <kesto/sValue.h>
#include <kesto/sWritableContext.h>

#include "AliasChainMemo.h"
#include "AttributeLines.h"
#include "Prefetch.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Asks the lines of an element's own block into the cache.
void prefetch_object(const sElement* e)
{
    const char* const bytes = reinterpret_cast<const char*>(e);
    prefetch_for_read(bytes);
    prefetch_for_read(bytes + sizeof(sElement) / 2);
    prefetch_for_read(bytes + sizeof(sElement) - 1);
}

// The most element levels a written tree may have: the reader takes max_depth tags open at once,
// and the deepest elements' attribute lines are a level of their own.
constexpr int max_written_levels = TaggedDataReader::max_depth - 1;

// Whether the subtree of e can be written as it is: at most `levels` levels, e's own counted,
// and every type a tag name (the empty name is written as "element"). Walks level by level and
// stops at the first fault; `bad_type` then names the type that is no tag name, if that was it.
sElementWriter::Refusal refusal_of_tree(const sElement& e, int levels, sType* bad_type)
{
    // The elements are blocks of their own, met once here before they are written, and a level
    // of a large tree is larger than the caches: while the elements of a level are looked at in
    // turn, the element elements_ahead places on is asked into the cache, and the block of the
    // children of the one children_ahead places on (whose own block is there by then), so that
    // many are on their way at once and each is there when its turn comes.
    std::vector<const sElement*> level{&e};
    std::vector<const sElement*> next;
    // Most elements share their type with the one before: each name is looked at once.
    const sTypeInfo* checked = nullptr;
    constexpr std::size_t elements_ahead = 16;
    constexpr std::size_t children_ahead = 8;
    for (int depth = 1; !level.empty(); ++depth) {
        if (depth > levels)
            return sElementWriter::too_deep;
        const std::size_t n_level = level.size();
        for (std::size_t k = 0; k < n_level; ++k) {
            if (k + elements_ahead < n_level)
                prefetch_object(level[k + elements_ahead]);
            if (k + children_ahead < n_level)
                prefetch_for_read(level[k + children_ahead]->get_members());
            const sElement* element = level[k];
            const sType& type = element->get_type();
            if (static_cast<const sTypeInfo*>(type) != checked || !checked) {
                const char* name = type;
                if (name && *name && !is_tag_name(name)) {
                    if (bad_type)
                        *bad_type = type;
                    return sElementWriter::not_a_tag_name;
                }
                checked = type;
            }
            sElement* const* children = element->get_members();
            next.insert(next.end(), children, children + element->get_n_members());
        }
        level.swap(next);
        next.clear();
    }
    return sElementWriter::writable;
}

// The tag name of an element: its type's name, "element" for an untyped one.
const char* tag_name(const sType& type)
{
    const char* name = type;
    return name && *name ? name : "element";
}

// Makes the line of a start or stop tag, the indentation, the opening ("<" or "</"), the name
// and ">", in the context's room.
template <std::size_t opening_size>
void put_tag_line(sWritableContext& context, const char (&opening)[opening_size], const char* name)
{
    const std::size_t indent = std::size_t(std::max(context.get_indent(), 0));
    const std::size_t opening_length = opening_size - 1;
    const std::size_t name_length = std::strlen(name);
    char* out = context.line_room(indent + sWritableContext::indent_room + opening_length +
                                  name_length + 2);
    out = sWritableContext::put_indent(out, indent);
    std::memcpy(out, opening, opening_length);
    out += opening_length;
    std::memcpy(out, name, name_length);
    out += name_length;
    *out++ = '>';
    *out++ = '\n';
    context.write_line(out);
}

// Makes the start tag's line of an element of the type, whose default (post-fallback) has the
// type `base` (null: no default). With empty_line_first, the empty line before it comes first.
void put_start_tag(sWritableContext& context, const sType& type, const sType* base,
                   bool empty_line_first)
{
    // A base type is written only where the default's type says more than the own type.
    if (base && *base != sType() && *base != type) {
        std::string& line = context.take_line();
        if (empty_line_first)
            line.push_back('\n');
        line.append(std::size_t(std::max(context.get_indent(), 0)), ' ');
        line.push_back('<');
        line += tag_name(type);
        line += " isa=";
        append_quoted(line, *base);
        line += ">\n";
        context.write_line();
        return;
    }
    if (empty_line_first) {
        char* line = context.line_room(1);
        *line = '\n';
        context.write_line(line + 1);
    }
    put_tag_line(context, "<", tag_name(type));
}

} // namespace

sElementWriter::Refusal sElementWriter::refusal_of(const sElement& element, sType* bad_type)
{
    return refusal_of_tree(element, max_written_levels, bad_type);
}

void sElementWriter::process(sElement* child)
{
    child->write(*context);
}

std::ostream& operator<<(std::ostream& out, sElement& element)
{
    sWritableContext context(out);
    element.write(context);
    return out;
}

void sElement::write(sWritableContext& context)
{
    static const sKey children_key("should_children_be_written");
    static const sValue zero(0L);

    sElement* outer = context.current;
    // Text the reader would cut short, or whose tags a type's name would break, loses data when
    // it is read back: such a tree is refused whole, before anything is written. Checked once,
    // where the write begins.
    if (!outer && refusal_of_tree(*this, max_written_levels, nullptr) != sElementWriter::writable) {
        context.stream().setstate(std::ios::failbit);
        return;
    }
    // The lines of the tree go to the stream many at once.
    if (!outer)
        context.hold_lines();
    context.current = this;
    void* cookie = signal_pre_write(&context);
    // A plain element written through a plain context writes its stages itself: the dispatch
    // would come back to the same code, and the stages that write nothing are left out.
    const bool plain =
        typeid(*this) == typeid(sElement) && typeid(context) == typeid(sWritableContext);
    auto write_stages = [&](iostage first, iostage last) {
        for (int stage = first; stage <= last; ++stage)
            context.dispatch_write(this, iostage(stage), cookie);
    };
    if (plain)
        put_start_tag(context, type, post_fallback ? &post_fallback->get_type() : nullptr, true);
    else
        write_stages(io_empty_line, io_before_attributes);
    // Whether an own attribute may keep the children back.
    bool children_key_held = false;
    {
        // Each attribute with an alias may head or continue a chain of aliases: each chain is
        // followed once. Each value's text is a block of its own: while the attributes are
        // looked at here, their texts are asked into the cache at once, before their lines are
        // made.
        std::optional<AliasChainMemo> chains;
        for (int i = 0; i < get_n_attrs(); ++i) {
            const sAttribute* attr = get_attr(i);
            prefetch_for_read(attr->get_value().get_held_text());
            children_key_held |= attr->get_key() == children_key;
            if (!chains && static_cast<const char*>(attr->get_alias()))
                chains.emplace(this);
        }
        if (plain && !context.with_view && !context.with_alias)
            write_attribute_lines(context, *this);
        else if (plain)
            sElement::do_write(&context, io_attributes, cookie);
        else
            write_stages(io_attributes, io_attributes);
    }
    // Only a value that reads as the number 0 keeps the children back: "no" or "" does not. A
    // plain element without defaults has that value only among its own attributes.
    bool children_written = true;
    if (!plain || children_key_held || pre_fallback || post_fallback) {
        const sValue& children = get_value(children_key);
        children_written = children.is_nill() || children != zero;
    }
    if (plain) {
        if (children_written)
            sElement::do_write(&context, io_children, cookie);
        put_tag_line(context, "</", tag_name(type));
    } else {
        if (children_written)
            write_stages(io_children, io_children);
        write_stages(io_stop_tag, io_after_stop_tag);
    }
    signal_post_write(cookie);
    context.current = outer;
    if (!outer)
        context.release_lines();
}

void sElement::do_write(sWritableContext* context, iostage stage, void* cookie)
{
    switch (stage) {
    case io_empty_line: {
        char* line = context->line_room(1);
        *line = '\n';
        context->write_line(line + 1);
        break;
    }
    case io_start_tag:
        put_start_tag(*context, type, post_fallback ? &post_fallback->get_type() : nullptr, false);
        break;
    case io_attributes: {
        // The attributes in their order, each writing its own line.
        for (int i = 0; i < get_n_attrs(); ++i)
            get_attr(i)->write(*context);
        break;
    }
    case io_children: {
        // The children in their order, each writing its own subtree.
        context->indent();
        for (int i = 0; i < get_n_members(); ++i)
            get_member(i)->write(*context);
        context->unindent();
        break;
    }
    case io_stop_tag:
        put_tag_line(*context, "</", tag_name(type));
        break;
    default:
        break;
    }
}

void sElement::do_write(sSelectedContext* context, iostage stage, void* cookie)
{
    if (context->is_selected(this))
        do_write(static_cast<sWritableContext*>(context), stage, cookie);
}

void sElement::do_write(sChangedContext* context, iostage stage, void* cookie)
{
    if (!context->is_selected(this))
        return;
    if (stage == io_attributes) {
        // View 0 accepts every view.
        sChangedAttributeWriter writer(context, 0, context->get_threshold());
        loop(writer);
        return;
    }
    do_write(static_cast<sWritableContext*>(context), stage, cookie);
}

void sElementManager::write(std::ostream& out) const
{
    for (int i = 0; i < elements.get_count(); ++i)
        out << *elements.get_at(i) << '\n';
}
