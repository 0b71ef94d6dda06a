#pragma once

#include <kesto/sElementFunction.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Spreads "is_dimmed" from the begin state along the transitions: a transition is dimmed when it
// leaves a dimmed node, and a node the file left undimmed becomes dimmed once every transition
// coming into it is. Collects nodes and transitions during the traversal and walks in stop().
// The walk keeps its own list of pending nodes, so a long chain in a file cannot exhaust the
// stack. Refers to the model's elements; owns none.
class sDimmedFunction : public sElementFunction
{
public:
    int test(sElement* element) override;
    void process(sElement* element) override;
    void stop() override;

    // A transition to or from a node no "id" names was met; the walk ended there.
    bool has_error() const { return error; }

private:
    // (node at the other end, transition)
    using Pairs = std::vector<std::pair<sElement*, sElement*>>;

    std::optional<Pairs> outgoing(sElement* node);
    std::optional<Pairs> incoming(sElement* node);
    std::optional<Pairs> linked(sElement* node, bool out);
    void index();
    void walk(sElement* begin);

    std::vector<sElement*> nodes; // not owned, in traversal order
    std::unordered_map<std::string, long> visit_counts;
    std::vector<sElement*> transitions; // not owned, in traversal order
    bool error = false;
    // Built for the walk, so each lookup costs what it finds, not the whole diagram.
    std::unordered_map<std::string, sElement*> first_node;
    std::unordered_map<std::string, std::vector<sElement*>> by_source;
    std::unordered_map<std::string, std::vector<sElement*>> by_destination;
};
