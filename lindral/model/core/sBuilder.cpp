/*
 * Places each made element under its nearest built ancestor and records the pair, so that later
 * descendants find it. This relies on parents being visited first.
 */
#include <model/core/sBuilder.h>

#include <kesto/sElement.h>

sBuilder::sBuilder(sElement* root) : root(root) {}

sBuilder::~sBuilder() = default;

void sBuilder::process(sElement* source)
{
    sElement* parent = find_built_parent(source);
    sElement* made = create(source);
    if (!made)
        return;
    sElement* target = parent ? parent : root;
    // An element that no tree takes would belong to nobody.
    if (!target || target->insert(made) != 0) {
        delete made;
        return;
    }
    // Recorded only after the insert succeeded, so no descendant is hung under a deleted element,
    // and before post_build, which can already look the pair up.
    built.emplace(source, made);
    post_build(source, made);
}

sElement* sBuilder::create(sElement*)
{
    return nullptr;
}

sElement* sBuilder::find_built_parent(sElement* source)
{
    sElement* parent = source ? source->get_parent() : nullptr;
    if (!parent)
        return nullptr;
    if (const auto made = built.find(parent); made != built.end())
        return made->second;
    // If A holds B, B holds C and nothing was made for B, C's element goes under A's.
    return find_built_parent(parent);
}

void sBuilder::post_build(sElement*, sElement*) {}

sElement* sBuilder::get_built(sElement* source) const
{
    const auto made = built.find(source);
    return made != built.end() ? made->second : nullptr;
}
