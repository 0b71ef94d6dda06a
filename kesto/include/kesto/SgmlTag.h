#pragma once

#include <kesto/sString.h>
#include <kesto/sValueArray.h>

#include <iosfwd>

// The small tag objects with which the writers emit tagged text:
//   out << spaces(indent) << (SgmlStartTag("atr") << SgmlKeyValuePair("name", "k")) << ...;

// A tag of a borrowed name: the caller keeps the name's text alive while the tag lives.
class SgmlTag
{
public:
    explicit SgmlTag(const char* name) : name(name) {}
    SgmlTag(const SgmlTag&) = default;
    SgmlTag& operator=(const SgmlTag&) = default;
    virtual ~SgmlTag() = default;

    virtual void write(std::ostream& out) const = 0;

protected:
    const char* name; // borrowed; null writes no name
};

std::ostream& operator<<(std::ostream& out, const SgmlTag& tag);

// One pair of a start tag; owns copies of both texts. A null key leaves the pair out, a null
// value writes the key alone.
class SgmlKeyValuePair
{
public:
    SgmlKeyValuePair() = default;
    SgmlKeyValuePair(const char* key, const char* value) : key(key), value(value) {}
    SgmlKeyValuePair(const SgmlKeyValuePair&) = default;
    SgmlKeyValuePair& operator=(const SgmlKeyValuePair&) = default;
    ~SgmlKeyValuePair() = default;

    // Identity, not equal texts.
    bool operator==(const SgmlKeyValuePair& other) const { return this == &other; }

    const sString& get_key() const { return key; }
    const sString& get_value() const { return value; }

private:
    sString key;
    sString value;
};

// "<name key="value" ...>", the values quoted with their escapes.
class SgmlStartTag : public SgmlTag
{
public:
    explicit SgmlStartTag(const char* name) : SgmlTag(name) {}

    // Appends a copy of the pair.
    SgmlStartTag& operator<<(const SgmlKeyValuePair& pair);
    void write(std::ostream& out) const override;

private:
    sValueArray<SgmlKeyValuePair> pairs;
};

// "</name>".
class SgmlStopTag : public SgmlTag
{
public:
    explicit SgmlStopTag(const char* name) : SgmlTag(name) {}

    void write(std::ostream& out) const override;
};

// A run of blanks, for indentation; none for a count of 0 or less.
class spaces
{
public:
    explicit spaces(int n) : n(n) {}

    void write(std::ostream& out) const;

private:
    int n;
};

std::ostream& operator<<(std::ostream& out, const spaces& blanks);
