#pragma once

#include <kesto/sKey.h>
#include <kesto/sType.h>

class sAttribute;
class sElement;

// A visitor over elements. A traversal of sElement calls start() once, then for each element it
// reaches asks is_done() (non-zero ends the walk), test() and, when that passes, process(); and
// stop() once at the end. Holds no state of its own.
class sElementFunction
{
public:
    sElementFunction() = default;
    sElementFunction(const sElementFunction&) = default;
    sElementFunction& operator=(const sElementFunction&) = default;
    virtual ~sElementFunction() = default;

    // Non-zero ends the traversal before the next element.
    virtual int is_done() { return 0; }
    // Non-zero lets process() run on the element.
    virtual int test(sElement* element) { return 1; }
    // The work done on each element that passed test().
    virtual void process(sElement* element) {}
    // Called once before the first element.
    virtual void start() {}
    // Called once after the last element (also when is_done ended the walk).
    virtual void stop() {}
};

// The same visitor contract over the attributes of the elements a traversal reaches.
class sAttributeFunction
{
public:
    sAttributeFunction() = default;
    sAttributeFunction(const sAttributeFunction&) = default;
    sAttributeFunction& operator=(const sAttributeFunction&) = default;
    virtual ~sAttributeFunction() = default;

    virtual int is_done() { return 0; }
    virtual int test(sAttribute* attribute) { return 1; }
    virtual void process(sAttribute* attribute) {}
    virtual void start() {}
    virtual void stop() {}
};

// Applies two visitors to each element, the first then the second (each with its own start and
// stop). Refers to the visitors; the caller keeps them alive.
class sElementDoubleFunction : public sElementFunction
{
public:
    sElementDoubleFunction(sElementFunction& first, sElementFunction& second)
        : first(first), second(second)
    {
    }
    sElementDoubleFunction(const sElementDoubleFunction&) = default;

    void process(sElement* element) override;

private:
    sElementFunction& first;
    sElementFunction& second;
};

// Applies three visitors to each element, in order. Refers to the visitors.
class sElementTripleFunction : public sElementFunction
{
public:
    sElementTripleFunction(sElementFunction& first, sElementFunction& second,
                           sElementFunction& third)
        : first(first), second(second), third(third)
    {
    }
    sElementTripleFunction(const sElementTripleFunction&) = default;

    void process(sElement* element) override;

private:
    sElementFunction& first;
    sElementFunction& second;
    sElementFunction& third;
};

// Lets through only the elements of a type (or of a type derived from it; the null type lets
// every element through).
class sTypedElementFunction : public sElementFunction
{
public:
    explicit sTypedElementFunction(const sType& type) : type(type) {}
    sTypedElementFunction(const sTypedElementFunction&) = default;

    int test(sElement* element) override;

protected:
    sType type;
};

// Lets through only the attributes of a key.
class sNamedAttributeFunction : public sAttributeFunction
{
public:
    explicit sNamedAttributeFunction(const sKey& key) : key(key) {}
    sNamedAttributeFunction(const sNamedAttributeFunction&) = default;

    int test(sAttribute* attribute) override;

protected:
    sKey key;
};
