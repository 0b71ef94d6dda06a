#include <kesto/Avl.h>

#include <cassert>

namespace {

// Longer than any path a tree can have: an AVL tree taller than 64 needs more than 10^13 nodes.
constexpr int max_path = 64;

// The child of the node on a side (-1 left, 1 right).
AvlNode*& child(AvlNode* node, int side)
{
    return side < 0 ? node->left : node->right;
}

// Rotates the subtree at x, whose balance is -2 or 2, and returns its new root. `shrunk` tells
// whether the subtree is now one lower than before the rotation (only a single rotation over a
// balanced child keeps the height, which happens only after a removal). The two sides mirror each
// other: `tall` is the side x leans to, and a child leaning the other way needs a double rotation.
AvlNode* rotate(AvlNode* x, bool& shrunk)
{
    const int tall = x->balance < 0 ? -1 : 1;
    AvlNode* c = child(x, tall);
    if (c->balance != -tall) {
        child(x, tall) = child(c, -tall);
        child(c, -tall) = x;
        shrunk = c->balance != 0;
        x->balance = static_cast<signed char>(shrunk ? 0 : tall);
        c->balance = static_cast<signed char>(shrunk ? 0 : -tall);
        return c;
    }
    AvlNode* g = child(c, -tall);
    child(c, -tall) = child(g, tall);
    child(g, tall) = c;
    child(x, tall) = child(g, -tall);
    child(g, -tall) = x;
    x->balance = static_cast<signed char>(g->balance == tall ? -tall : 0);
    c->balance = static_cast<signed char>(g->balance == -tall ? tall : 0);
    g->balance = 0;
    shrunk = true;
    return g;
}

} // namespace

AvlNode* AvlBase::getNode(const void* key, Compare by) const
{
    AvlNode* node = root;
    while (node) {
        int c = by(key, node);
        if (c == 0)
            return node;
        node = c < 0 ? node->left : node->right;
    }
    return nullptr;
}

bool AvlBase::insert(const void* key, AvlNode* node)
{
    // Only the subtree below the deepest unbalanced node on the path can need a rotation; the
    // balances above it do not change.
    AvlNode** link = &root;
    AvlNode** top_link = &root;
    for (AvlNode* p = root; p; p = *link) {
        int c = compare(key, p);
        if (c == 0)
            return false;
        if (p->balance != 0)
            top_link = link;
        p->last_cmp = c < 0 ? -1 : 1;
        link = c < 0 ? &p->left : &p->right;
    }
    node->balance = 0;
    node->last_cmp = 0;
    node->left = nullptr;
    node->right = nullptr;
    *link = node;
    ++size;

    AvlNode* top = *top_link;
    for (AvlNode* p = top; p != node; p = p->last_cmp < 0 ? p->left : p->right)
        p->balance += p->last_cmp;
    if (top->balance == 2 || top->balance == -2) {
        bool shrunk;
        *top_link = rotate(top, shrunk);
    }
    return true;
}

bool AvlBase::remove(const void* key)
{
    // The path is this call's own: removals in different trees never share it.
    AvlNode** path[max_path]; // the links to the nodes walked, root first
    int depth = 0;
    AvlNode** link = &root;
    AvlNode* victim = root;
    while (victim) {
        int c = compare(key, victim);
        if (c == 0)
            break;
        assert(depth < max_path && "tree deeper than any AVL tree can be");
        victim->last_cmp = c < 0 ? -1 : 1;
        path[depth++] = link;
        link = c < 0 ? &victim->left : &victim->right;
        victim = *link;
    }
    if (!victim)
        return false;

    if (!victim->left) {
        *link = victim->right;
    } else {
        // The in-order predecessor takes the victim's place, with its links and balance.
        int victim_depth = depth;
        victim->last_cmp = -1;
        path[depth++] = link;
        AvlNode** pred_link = &victim->left;
        AvlNode* pred = victim->left;
        while (pred->right) {
            assert(depth < max_path && "tree deeper than any AVL tree can be");
            pred->last_cmp = 1;
            path[depth++] = pred_link;
            pred_link = &pred->right;
            pred = pred->right;
        }
        *pred_link = pred->left;
        pred->left = victim->left;
        pred->right = victim->right;
        pred->balance = victim->balance;
        pred->last_cmp = -1;
        *link = pred;
        // The next link on the path lay inside the victim; it is the predecessor's now.
        if (victim_depth + 1 < depth)
            path[victim_depth + 1] = &pred->left;
    }
    --size;

    // Walk up while the subtree on the path got lower.
    for (int i = depth - 1; i >= 0; --i) {
        AvlNode* x = *path[i];
        x->balance -= x->last_cmp;
        if (x->balance == 1 || x->balance == -1)
            break;
        if (x->balance == 2 || x->balance == -2) {
            bool shrunk;
            *path[i] = rotate(x, shrunk);
            if (!shrunk)
                break;
        }
    }
    // Deleted last, so that the deleter sees a consistent tree.
    deleteNode(victim);
    return true;
}

void AvlBase::removeAll()
{
    AvlNode* node = root;
    root = nullptr;
    size = 0;
    // Rotating every left child up turns the tree into a list along the right links.
    while (node) {
        if (AvlNode* l = node->left) {
            node->left = l->right;
            l->right = node;
            node = l;
        } else {
            AvlNode* next = node->right;
            deleteNode(node);
            node = next;
        }
    }
}

int AvlIterBase::getHeight() const
{
    int height = 0;
    for (const AvlNode* node = tree->root; node;
         node = node->balance > 0 ? node->right : node->left)
        ++height;
    return height;
}

AvlNode* AvlIterBase::getNext()
{
    if (state == 2)
        return nullptr;
    AvlBase::Compare compare = tree->compare;
    if (state == 0) {
        state = 1;
        // The stack only ever holds nodes of one path from the root.
        int height = getHeight();
        stack = std::make_unique<AvlNode*[]>(height > 0 ? height : 1);
        depth = 0;
        AvlNode* node = tree->root;
        while (node) {
            if (low && compare(low, node) > 0) {
                node = node->right;
            } else {
                if (!high || compare(high, node) >= 0)
                    stack[depth++] = node;
                node = node->left;
            }
        }
    }
    if (depth == 0) {
        stack.reset();
        state = 2;
        return nullptr;
    }
    AvlNode* next = stack[--depth];
    for (AvlNode* node = next->right; node; node = node->left)
        if (!high || compare(high, node) >= 0)
            stack[depth++] = node;
    return next;
}
