#pragma once

#include <model/bus/NonCopyable.h>

// The base of the framework's objects that each stand for one thing of their own (a bitmap, a
// font, a palette, an image, a document): never copied, so that two objects never hold the same
// thing, and deleted through any base pointer. A class on this base writes no special members.
class UniqueObject : public NonCopyable
{
public:
    virtual ~UniqueObject() = default;

protected:
    UniqueObject() = default;
};
