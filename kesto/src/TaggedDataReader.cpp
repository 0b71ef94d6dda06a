#include <kesto/TaggedDataReader.h>

#include <kesto/DataToken.h>
#include <kesto/TagLexer.h>
#include <kesto/TaggedDataReceiver.h>

#include <utility>

TaggedDataReader::~TaggedDataReader()
{
    clear();
}

void TaggedDataReader::clear()
{
    tags.clear();
    pending.set_object(nullptr);
    too_deep = false;
}

TagToken* TaggedDataReader::get_token(int i) const
{
    return i >= 0 && i < get_n_tokens() ? tags[i].get_object() : nullptr;
}

int TaggedDataReader::feed(const char* line)
{
    if (!receiver || !line || too_deep)
        return 1;
    if (receiver->signal_incoming(line))
        return 1;
    // Handles are moved, not copied, from place to place: a copy registers with the token.
    LifeLine<TagToken> tag;
    if (pending.get_object())
        tag = std::move(pending);
    const char* p = line;
    for (;;) {
        if (tag.get_object()) {
            p = tag.get_object()->parse(p);
            if (!tag.get_object()->is_complete()) {
                pending = std::move(tag);
                return 0;
            }
            int result = handle_tag(tag);
            recycle(tag);
            if (result)
                return result;
        }
        const char* start = skip_ws(p);
        if (*start == '\0')
            return 0;
        if (*start == '<') {
            fresh_tag(tag);
            p = start;
            continue;
        }
        // Inside a value a "%" is the value's own text; elsewhere it starts a comment.
        if (*start == '%' && !receiver->expects_text())
            return 0;
        // The text keeps its leading blanks. The spare token is used in place; one the receiver
        // kept a handle on stays with the receiver as it was.
        if (!spare_text.get_object())
            spare_text.set_object(new DataToken());
        p = spare_text.get_object()->parse(p);
        (void)receiver->signal_data(spare_text);
        if (spare_text.get_object() && spare_text.get_object()->get_refcount() != 1)
            spare_text.set_object(nullptr);
    }
}

void TaggedDataReader::fresh_tag(LifeLine<TagToken>& tag)
{
    if (spare_tags.empty()) {
        tag.set_object(new TagToken());
        return;
    }
    tag = std::move(spare_tags.back());
    spare_tags.pop_back();
}

void TaggedDataReader::recycle(LifeLine<TagToken>& tag)
{
    TagToken* t = tag.get_object();
    // Only a token nobody else holds: a receiver that kept a handle keeps its tag as it was.
    if (t && t->get_refcount() == 1 && spare_tags.size() < max_spare_tags) {
        t->reset();
        spare_tags.push_back(std::move(tag));
    }
    tag.set_object(nullptr);
}

int TaggedDataReader::handle_tag(LifeLine<TagToken>& tag)
{
    TagToken* t = tag.get_object();
    if (t->is_meta_tag())
        return 0;
    // Checked before the receiver hears of the tag: nothing is opened beyond the limit, and what
    // was read stays with the receiver.
    if ((t->is_start_tag() || t->is_start_and_stop_tag()) && get_n_tokens() >= max_depth) {
        too_deep = true;
        return 1;
    }
    if (t->is_start_and_stop_tag()) {
        if (receiver->signal_pushing(tag) == 0)
            (void)receiver->signal_popping(tag);
        return 0;
    }
    if (t->is_start_tag()) {
        t->set_code(receiver->signal_pushing(tag));
        tags.push_back(std::move(tag));
        return 0;
    }
    if (t->is_stop_tag())
        return handle_stop_tag(tag);
    // "<>" has neither name nor kind: it opens and closes nothing.
    return 0;
}

int TaggedDataReader::handle_stop_tag(const LifeLine<TagToken>& stop)
{
    int match = -1;
    if (strictness <= 0) {
        if (!tags.empty() && tags.back().get_object()->is_opposite(stop.get_object()))
            match = get_n_tokens() - 1;
    } else {
        for (int i = get_n_tokens() - 1; i >= 0 && match < 0; --i)
            if (tags[i].get_object()->is_opposite(stop.get_object()))
                match = i;
    }
    if (match < 0)
        return receiver->signal_ignoring(stop);
    while (get_n_tokens() > match + 1) {
        LifeLine<TagToken> open = std::move(tags.back());
        tags.pop_back();
        if (open.get_object()->get_code() == 0)
            (void)receiver->signal_dropping(open, stop);
        recycle(open);
    }
    LifeLine<TagToken> closed = std::move(tags.back());
    tags.pop_back();
    if (closed.get_object()->get_code() == 0)
        (void)receiver->signal_popping(closed);
    recycle(closed);
    return 0;
}
