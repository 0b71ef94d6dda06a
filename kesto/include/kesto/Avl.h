#pragma once

#include <functional>
#include <memory>
#include <utility>

// AVL trees of caller-allocated nodes. A node begins with the AvlNode header and carries its data
// behind it, so one allocation serves one entry. The untyped AvlBase does the balancing; the
// templates below give typed sets and maps over it.

// The header every tree node begins with.
struct AvlNode
{
    signed char balance = 0;  // height of the right subtree minus that of the left
    signed char last_cmp = 0; // scratch: the side taken on the last walk down (-1 left, 1 right)
    AvlNode* left = nullptr;  // owned by the tree
    AvlNode* right = nullptr; // owned by the tree
};

// An AVL tree over nodes that the caller allocates and the tree frees through deleteNode.
// Not copyable here: only a typed tree knows how to duplicate its nodes (AvlTemplate does).
class AvlBase
{
public:
    // Negative when the key sorts before the node's data, 0 when equal, positive after.
    using Compare = int (*)(const void* key, const AvlNode* node);

    explicit AvlBase(Compare compare) : compare(compare) {}
    AvlBase(const AvlBase&) = delete;
    AvlBase& operator=(const AvlBase&) = delete;
    // Derived trees empty themselves: the node deleter is theirs and is gone by now.
    virtual ~AvlBase() = default;

    // The node whose data compares equal to the key, or null.
    AvlNode* getNode(const void* key) const { return getNode(key, compare); }
    // The same with another comparison, for a key of another kind than the data (a text for a
    // set of strings); it must order the nodes as the tree's own comparison does.
    AvlNode* getNode(const void* key, Compare by) const;
    bool contains(const void* key) const { return getNode(key) != nullptr; }
    // Links the node under the key. False when the key is present: the tree is left as it was
    // and the node stays the caller's to free.
    bool insert(const void* key, AvlNode* node);
    // Unlinks the node of the key and deletes it through deleteNode; false when absent.
    bool remove(const void* key);
    // Deletes every node through deleteNode, without recursion.
    void removeAll();
    int getSize() const { return size; }

protected:
    // Destroys the node's data and frees the node.
    virtual void deleteNode(AvlNode* node) = 0;

    AvlNode* root = nullptr; // owns all nodes
    Compare compare;
    int size = 0;

    friend class AvlIterBase;
};

// In-order walk over the nodes with low <= key <= high (each bound only when given). The bound
// keys are the caller's and must outlive the iterator; the tree must not change meanwhile.
class AvlIterBase
{
public:
    explicit AvlIterBase(const AvlBase& tree, const void* low = nullptr, const void* high = nullptr)
        : tree(&tree), low(low), high(high)
    {
    }
    AvlIterBase(const AvlIterBase&) = delete;
    AvlIterBase& operator=(const AvlIterBase&) = delete;
    ~AvlIterBase() = default;

    // The tree's height: the number of nodes from the root down the taller side.
    int getHeight() const;
    // The next node in key order within the bounds; null at the end and ever after.
    AvlNode* getNext();

private:
    const AvlBase* tree;               // not owned
    std::unique_ptr<AvlNode*[]> stack; // sized to the tree's height on the first call
    int depth = 0;
    const void* low;  // not owned; null for no bound
    const void* high; // not owned; null for no bound
    int state = 0;    // 0 not started, 1 running, 2 finished
};

// A tree whose nodes hold a T behind the header; it owns and deletes them. Copies are deep.
template <class T> class AvlTemplate : public AvlBase
{
public:
    struct Node : AvlNode
    {
        template <class... A> explicit Node(A&&... args) : data(std::forward<A>(args)...) {}
        T data;
    };

    explicit AvlTemplate(Compare compare) : AvlBase(compare) {}
    AvlTemplate(const AvlTemplate& other) : AvlBase(other.compare)
    {
        root = copyNodes(other.root);
        size = other.size;
    }
    AvlTemplate& operator=(const AvlTemplate& other)
    {
        if (this != &other) {
            removeAll();
            compare = other.compare;
            root = copyNodes(other.root);
            size = other.size;
        }
        return *this;
    }
    ~AvlTemplate() override { removeAll(); }

    // The data of a node of such a tree (as an iterator returns them).
    static T& item(AvlNode* node) { return static_cast<Node*>(node)->data; }
    static const T& item(const AvlNode* node) { return static_cast<const Node*>(node)->data; }

protected:
    void deleteNode(AvlNode* node) override { delete static_cast<Node*>(node); }

private:
    // Same shape and balances; the depth of the recursion is the tree's height.
    static AvlNode* copyNodes(const AvlNode* from)
    {
        if (!from)
            return nullptr;
        Node* node = new Node(item(from));
        node->balance = from->balance;
        node->left = copyNodes(from->left);
        node->right = copyNodes(from->right);
        return node;
    }
};

// A tree of Data ordered by a key that each holds, as `key_of` gives it, by Key's operator< and
// operator==. The set and the map below are such trees.
template <class Key, class Data, const Key& (*key_of)(const Data&)>
class AvlKeyed : public AvlTemplate<Data>
{
    using Base = AvlTemplate<Data>;
    using Node = typename Base::Node;

public:
    AvlKeyed() : Base(&compareKey) {}

    bool contains(const Key& key) const { return this->getNode(&key) != nullptr; }
    bool remove(const Key& key) { return AvlBase::remove(&key); }
    void empty() { this->removeAll(); }
    int size() const { return this->getSize(); }

    // The key is a const Key*.
    static int compareKey(const void* key, const AvlNode* node)
    {
        const Key& k = *static_cast<const Key*>(key);
        const Key& v = key_of(Base::item(node));
        if (std::less<Key>()(k, v))
            return -1;
        return k == v ? 0 : 1;
    }

protected:
    // Adds the data; false, and the tree unchanged, when its key is present.
    bool insertData(Data data)
    {
        Node* node = new Node(std::move(data));
        if (AvlBase::insert(&key_of(node->data), node))
            return true;
        delete node;
        return false;
    }
    // The stored data of the key, or null.
    Data* findData(const Key& key)
    {
        AvlNode* node = this->getNode(&key);
        return node ? &Base::item(node) : nullptr;
    }
    const Data* findData(const Key& key) const
    {
        const AvlNode* node = this->getNode(&key);
        return node ? &Base::item(node) : nullptr;
    }
};

template <class T> const T& avl_itself(const T& value)
{
    return value;
}

// A set of T ordered by T's operator< and operator==.
template <class T> class AvlSet : public AvlKeyed<T, T, &avl_itself<T>>
{
public:
    // Adds a copy of the value; false, and the set unchanged, when an equal value is present.
    bool insert(const T& value) { return this->insertData(value); }
    // The stored element equal to the value, or null.
    T* find(const T& value) { return this->findData(value); }
    const T* find(const T& value) const { return this->findData(value); }
};

template <class K, class V> struct Assoc
{
    K key;
    V value;
};

template <class K, class V> const K& avl_key_of(const Assoc<K, V>& pair)
{
    return pair.key;
}

// A map from K to V ordered by K's operator< and operator==.
template <class K, class V>
class Avl : public AvlKeyed<K, Assoc<K, V>, &avl_key_of<K, V>>
{
public:
    // Adds the pair; false, and the map unchanged, when the key is present.
    bool insert(const K& key, const V& value) { return this->insertData(Assoc<K, V>{key, value}); }
    // The value stored under the key, or null.
    V* find(const K& key)
    {
        Assoc<K, V>* pair = this->findData(key);
        return pair ? &pair->value : nullptr;
    }
    const V* find(const K& key) const
    {
        const Assoc<K, V>* pair = this->findData(key);
        return pair ? &pair->value : nullptr;
    }
};

// A polymorphic base that can be deleted through its pointer.
class Interface
{
public:
    virtual ~Interface() = default;
};

// An enumeration: each getNext() gives the next item, null at the end.
template <class T> class EnumIfc : public Interface
{
public:
    virtual T* getNext() = 0;
};

// In-order enumeration of a map, optionally between the keys *low and *high (both included).
// The pairs are the tree's own: their keys must not be changed. The bounds must outlive it.
template <class K, class V> class AvlIter : public EnumIfc<Assoc<K, V>>
{
public:
    explicit AvlIter(const Avl<K, V>& tree, const K* low = nullptr, const K* high = nullptr)
        : iter(tree, low, high)
    {
    }

    Assoc<K, V>* getNext() override
    {
        AvlNode* node = iter.getNext();
        return node ? &Avl<K, V>::item(node) : nullptr;
    }

private:
    AvlIterBase iter;
};
