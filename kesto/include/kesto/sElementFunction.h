#pragma once

#include <kesto/sKey.h>
#include <kesto/sType.h>

#include <array>
#include <cstddef>

class sAttribute;
class sElement;

// A visitor over the items (elements, or the attributes of elements) a traversal reaches. A
// traversal calls start() once, then for each item it reaches asks is_done() (non-zero ends the
// walk), test() and, when that passes, process(); and stop() once at the end. Holds no state of
// its own.
template <class Item> class sItemFunction
{
public:
    virtual ~sItemFunction() = default;

    // Non-zero ends the traversal before the next item.
    virtual int is_done() { return 0; }
    // Non-zero lets process() run on the item.
    virtual int test(Item* item) { return 1; }
    // The work done on each item that passed test().
    virtual void process(Item* item) {}
    // Called once before the first item.
    virtual void start() {}
    // Called once after the last item (also when is_done ended the walk).
    virtual void stop() {}
};

// A visitor over elements.
class sElementFunction : public sItemFunction<sElement>
{
};

// A visitor over the attributes of the elements a traversal reaches.
class sAttributeFunction : public sItemFunction<sAttribute>
{
};

// Applies N visitors to each element, in order (each with its own start and stop). Refers to the
// visitors; the caller keeps them alive. Copies refer to the same visitors.
template <std::size_t N> class sElementSeriesFunction : public sElementFunction
{
public:
    void process(sElement* element) override;

protected:
    explicit sElementSeriesFunction(const std::array<sElementFunction*, N>& visitors)
        : visitors(visitors)
    {
    }

private:
    std::array<sElementFunction*, N> visitors; // not owned
};

extern template class sElementSeriesFunction<2>;
extern template class sElementSeriesFunction<3>;

// Applies two visitors to each element, the first then the second.
class sElementDoubleFunction : public sElementSeriesFunction<2>
{
public:
    sElementDoubleFunction(sElementFunction& first, sElementFunction& second)
        : sElementSeriesFunction({&first, &second})
    {
    }
};

// Applies three visitors to each element, in order.
class sElementTripleFunction : public sElementSeriesFunction<3>
{
public:
    sElementTripleFunction(sElementFunction& first, sElementFunction& second,
                           sElementFunction& third)
        : sElementSeriesFunction({&first, &second, &third})
    {
    }
};

// Lets through only the elements of a type (or of a type derived from it; the null type lets
// every element through).
class sTypedElementFunction : public sElementFunction
{
public:
    explicit sTypedElementFunction(const sType& type) : type(type) {}

    int test(sElement* element) override;

protected:
    sType type;
};

// Lets through only the attributes of a key.
class sNamedAttributeFunction : public sAttributeFunction
{
public:
    explicit sNamedAttributeFunction(const sKey& key) : key(key) {}

    int test(sAttribute* attribute) override;

protected:
    sKey key;
};
