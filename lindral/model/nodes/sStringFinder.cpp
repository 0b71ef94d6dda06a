#include <model/nodes/sStringFinder.h>

#include <model/nodes/cTreeNodeSyncer.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxSearchCriteria.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

#include <kesto/sAttribute.h>
#include <kesto/sElement.h>

#include <cstddef>

std::atomic<bool> search_stop_requested{false};

Service<SearchWorkRunner>& search_work_runner()
{
    static Service<SearchWorkRunner> service;
    return service;
}

namespace {

bool filtered(const lxNode* node)
{
    const sAttributes* object = node->get_core_object();
    return object && static_cast<long>(object->get_value(keys::filtered)) == 1;
}

bool item_to_write(const lxNode* node)
{
    if (!node->get_control())
        return false;
    auto* self = const_cast<lxNode*>(node);
    if (self->needs_update())
        return true;
    for (int i = 0; i < node->get_n_members(); ++i) {
        auto* child = dynamic_cast<cTreeNode*>(node->get_member(i));
        if (child && child->needs_update())
            return true;
    }
    return false;
}

bool needs_loading(const lxNode* node, CoreObject* object)
{
    return (object && !object->is_loaded()) || item_to_write(node);
}

// Whether the element's own attribute under the key (nothing inherited) holds a text the matcher
// takes.
bool own_text_matches(const sElement* element, const sKey& key, const TextMatcher& matcher)
{
    const sAttribute* attribute = element->find(key, 0);
    return attribute && matcher.matches(attribute->get_value().get_string());
}

} // namespace

void load_searched_node(lxNode* node)
{
    CoreObject* object = node->get_core();
    if (!needs_loading(node, object))
        return;
    auto load = [node, object] {
        if (object)
            static_cast<void>(node->expand_object(object));
        cTreeNodeSyncer syncer(0);
        node->apply(syncer);
    };
    const SearchWorkRunner& runner = search_work_runner().get();
    if (runner)
        runner(load);
    else
        load();
}

int sStringTester::test(sElement* element)
{
    return element && criteria && own_text_matches(element, key, matcher) ? 1 : 0;
}

int sStringFinder::is_done()
{
    return *result != nullptr;
}

int sStringFinder::test(sElement* element)
{
    if (!sStringTester::test(element))
        return 0;
    ++counter;
    return counter == target ? 1 : 0;
}

void sStringFinder::process(sElement* element)
{
    *result = element;
}

void sStringFinder::start()
{
    counter = 0;
    *result = nullptr;
}

int cStringFinder::is_done()
{
    if (*result)
        return 1;
    if (search_stop_requested.load()) {
        stopped = true;
        return 1;
    }
    return 0;
}

int cStringFinder::test(sElement* element)
{
    current = as_node(element);
    if (!current)
        return 0;
    if (sStringFinder::test(element)) {
        if (!filtered(current))
            return 1;
        ++target;
    }
    // Its children are walked next, so they must be there.
    load_searched_node(current);
    return 0;
}

int cStringCollector::is_done()
{
    if (search_stop_requested.load()) {
        stopped = true;
        return 1;
    }
    return 0;
}

void prefetch_node(const sElement* element)
{
    const char* bytes = reinterpret_cast<const char*>(element);
    for (std::size_t line = 0; line < sizeof(lxNode); line += 64)
        __builtin_prefetch(bytes + line);
}

namespace {

void prefetch_core_object(const lxNode* node)
{
    if (const CoreObject* object = node->get_bound_core()) {
        const char* bytes = reinterpret_cast<const char*>(object);
        for (std::size_t line = 0; line < sizeof(CoreObject); line += 64)
            __builtin_prefetch(bytes + line);
    }
}

} // namespace

void cStringCollector::look_ahead(const sElement* parent, int index)
{
    // The nodes a few places on, then the core object of one nearer, whose pointer is in by then.
    constexpr int far = 8;
    constexpr int near = 4;
    const int count = parent->get_n_members();
    for (int i = index == 0 ? 1 : index + far; i <= index + far && i < count; ++i)
        prefetch_node(parent->get_member(i));
    if (index + near < count)
        if (const lxNode* soon = as_node(parent->get_member(index + near)))
            prefetch_core_object(soon);
}

void cStringCollector::collect_below(sElement* element)
{
    start();
    walk(element);
    stop();
}

void cStringCollector::walk(sElement* parent)
{
    // The order of the element's own recursion: is_done before each member, the member tested
    // (which may load its children) before its subtree is walked. Its members' count is read
    // afresh each time, as loading may add to it. The class is final: the calls are direct.
    for (int i = 0; i < parent->get_n_members() && !is_done(); ++i) {
        sElement* member = parent->get_member(i);
        look_ahead(parent, i);
        if (test(member))
            process(member);
        walk(member);
    }
}

int cStringCollector::test(sElement* element)
{
    current = as_node(element);
    if (!current)
        return 0;
    // Whether the node is an end node is read only when there is something to load.
    if (current->is_visible() &&
        needs_loading(current, current->get_core()) &&
        !current->is_end_node())
        load_searched_node(current);
    // The finder's count, with the text compared here rather than through two more calls.
    if (!criteria || !own_text_matches(element, key, matcher) || ++counter != target)
        return 0;
    if (filtered(current)) {
        ++target;
        return 0;
    }
    return 1;
}

void cStringCollector::process(sElement*)
{
    if (found)
        found->append(current);
    ++target;
}
