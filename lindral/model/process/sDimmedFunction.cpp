/*
 * Collects in process() and computes in stop(), since a node's arrivals can be counted only once
 * all transitions are indexed. From the first node whose begin state is "1" the walk follows
 * transitions depth first. A target is settled and entered only when its visit count reaches its
 * number of incoming transitions, so a join waits for all its branches. A missing end node sets
 * the error flag, after which every lookup fails and no further node is entered.
 */
#include <model/process/sDimmedFunction.h>

#include <model/core/Attributes.h>
#include <model/process/lxObject.h>

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>

#include <kesto/sElement.h>

namespace {

constexpr auto& source_id = interned_word<sKey, "source.id">;
constexpr auto& destination_id = interned_word<sKey, "destination.id">;

bool dimmed(const sElement* e)
{
    return long(e->get_value(keys::is_dimmed)) != 0;
}

void set_dimmed(sElement* e, long value)
{
    set_attribute(e, keys::is_dimmed, sValue(value));
}

} // namespace

int sDimmedFunction::test(sElement* element)
{
    auto* object = dynamic_cast<lxObject*>(element);
    // An element that is no diagram object passes; a diagram object passes only with content.
    return !object || object->has_content() ? 1 : 0;
}

void sDimmedFunction::process(sElement* element)
{
    // Without an id no transition can name the element, so it joins neither list.
    if (text_of(element, keys::id).empty())
        return;
    if (element->get_type() == types::transition)
        transitions.push_back(element);
    else
        nodes.push_back(element);
}

void sDimmedFunction::stop()
{
    index();
    for (sElement* node : nodes)
        if (text_of(node, keys::begin_state) == "1") {
            walk(node);
            return;
        }
    // No begin state was found: nothing is walked, and has_error() reports it.
    error = true;
}

void sDimmedFunction::index()
{
    // emplace keeps the first node of a repeated id; later ones are never found as the end of a
    // transition.
    for (sElement* node : nodes)
        first_node.emplace(text_of(node, keys::id), node);
    for (sElement* transition : transitions) {
        by_source[text_of(transition, source_id())].push_back(transition);
        by_destination[text_of(transition, destination_id())].push_back(transition);
    }
}

std::optional<sDimmedFunction::Pairs> sDimmedFunction::linked(sElement* node, bool out)
{
    const auto& index = out ? by_source : by_destination;
    const auto found = index.find(text_of(node, keys::id));
    Pairs pairs;
    if (found != index.end())
        for (sElement* transition : found->second) {
            const auto other =
                first_node.find(text_of(transition, out ? destination_id() : source_id()));
            if (other != first_node.end())
                pairs.emplace_back(other->second, transition);
            else
                error = true;
        }
    // The flag is shared by all lookups: once one has set it, this one fails too, even if its own
    // links resolved.
    if (error)
        return std::nullopt;
    return pairs;
}

std::optional<sDimmedFunction::Pairs> sDimmedFunction::outgoing(sElement* node)
{
    return linked(node, true);
}

std::optional<sDimmedFunction::Pairs> sDimmedFunction::incoming(sElement* node)
{
    return linked(node, false);
}

void sDimmedFunction::walk(sElement* begin)
{
    // Each frame is one node whose outgoing transitions are being followed, depth first in the
    // order a recursive walk would take, so the same attributes are set before an error stops it.
    struct Frame
    {
        sElement* node;
        Pairs out;
        size_t next = 0;
    };
    std::vector<Frame> pending;
    const auto enter = [&](sElement* node) {
        std::optional<Pairs> out = outgoing(node);
        if (out && !out->empty())
            pending.push_back(Frame{node, std::move(*out)});
    };
    enter(begin);
    while (!pending.empty()) {
        Frame& frame = pending.back();
        if (frame.next == frame.out.size()) {
            pending.pop_back();
            continue;
        }
        const auto [target, transition] = frame.out[frame.next++];
        if (dimmed(frame.node))
            set_dimmed(transition, 1);
        // A target with three incoming transitions is passed over at counts 1 and 2 and handled at
        // 3. The count only grows, so equality holds once and a loop cannot keep re-entering it.
        const long count = ++visit_counts[text_of(target, keys::id)];
        const std::optional<Pairs> in = incoming(target);
        if (!in || count != long(in->size()))
            continue;
        if (!dimmed(target)) {
            // Assumes dimmed and takes it back at the first undimmed arrival: with one dimmed and
            // one undimmed transition the target ends at 0.
            set_dimmed(target, 1);
            for (const auto& [source, arriving] : *in)
                if (!dimmed(arriving)) {
                    set_dimmed(target, 0);
                    break;
                }
        }
        enter(target); // `frame` may move: not used after this
    }
}
