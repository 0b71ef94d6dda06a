#pragma once

#include <kesto/Avl.h>
#include <kesto/sElementFunction.h>
#include <kesto/sKey.h>
#include <kesto/sTick.h>

#include <string>

class sWritableContext;

// Appends the value's text as an attribute line carries it, so that the reader gives back exactly
// these bytes (for texts that go into tagged text by other ways than the writer).
void append_value_text(std::string& out, const char* text);

// Writes each attribute it is applied to as one attribute line of the context. With a set of
// written keys it writes each key once (the first attribute of a key wins) and records the keys
// it wrote. Refers to the context and the set; owns neither.
class sAttributeWriter : public sAttributeFunction
{
public:
    explicit sAttributeWriter(sWritableContext* context, AvlSet<sKey>* written = nullptr)
        : context(context), written(written)
    {
    }
    sAttributeWriter(const sAttributeWriter&) = default;

    // False when the key was written already.
    int test(sAttribute* attr) override;
    void process(sAttribute* attr) override;

protected:
    sWritableContext* context; // not owned
    AvlSet<sKey>* written;     // not owned; null: keys are not tracked
};

// Writes only the attributes that carry every bit of a view (view 0 lets every attribute through).
class sViewAttributeWriter : public sAttributeWriter
{
public:
    sViewAttributeWriter(sWritableContext* context, long view, AvlSet<sKey>* written = nullptr)
        : sAttributeWriter(context, written), view(view)
    {
    }
    sViewAttributeWriter(const sViewAttributeWriter&) = default;

    int test(sAttribute* attr) override;

protected:
    long view;
};

// Writes only the attributes of the view that changed after the threshold.
class sChangedAttributeWriter : public sViewAttributeWriter
{
public:
    sChangedAttributeWriter(sWritableContext* context, long view, sTick threshold,
                            AvlSet<sKey>* written = nullptr)
        : sViewAttributeWriter(context, view, written), threshold(threshold)
    {
    }
    sChangedAttributeWriter(const sChangedAttributeWriter&) = default;

    int test(sAttribute* attr) override;

protected:
    sTick threshold;
};
