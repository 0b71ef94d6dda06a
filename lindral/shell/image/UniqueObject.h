#pragma once

// The base of the framework's objects that each stand for one thing of their own (a bitmap, a
// font, a palette, an image, a document): never copied, so that two objects never hold the same
// thing, and deleted through any base pointer. A class on this base writes no special members.
class UniqueObject
{
public:
    virtual ~UniqueObject() = default;
    UniqueObject(const UniqueObject&) = delete;
    UniqueObject& operator=(const UniqueObject&) = delete;

protected:
    UniqueObject() = default;
};
