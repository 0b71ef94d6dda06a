#pragma once

#include <kesto/Avl.h>
#include <kesto/sString.h>

#include <mutex>

// A type record: its name and, once set, its base. Records live in a registry (sTypeTable).
class sTypeInfo
{
public:
    sTypeInfo() = default;
    explicit sTypeInfo(const sString& name) : name(name) {}
    sTypeInfo(const sTypeInfo& other) = default;
    sTypeInfo& operator=(const sTypeInfo& other) = default;
    ~sTypeInfo() = default;

    void set_name(const sString& text) { name = text; }
    // The name's raw text.
    operator const char*() const { return name; }

    // 0 when stored (or the same base again); 1, changing nothing, when another base is already
    // set or when the base is this type or derives from it (a chain of bases never loops).
    int set_base(sTypeInfo* type_base);
    sTypeInfo* get_base() const { return base; }
    // True when other is null, this record, or anywhere in its chain of bases.
    bool is_of_type(const sTypeInfo* other) const;

private:
    sString name;
    sTypeInfo* base = nullptr; // not owned; a record of the same registry
};

// A type registry: name to record. A record's address is stable for its node's life.
class sTypeTable : public Avl<sString, sTypeInfo>
{
public:
    // The record of the name; when absent, a record of that name without base is stored and
    // returned if create is non-zero, else null.
    sTypeInfo* xlate(const sString& type_name, int create);
    // The same for a C text, found without building an sString (not null).
    sTypeInfo* xlate(const char* type_name, int create);

private:
    sTypeInfo* find_or_add(const sString& type_name, int create);

    std::mutex lock; // types may be named on several threads at once
};

// An element type: one pointer to a record of the registry sType::types(), compared by identity.
// Null is the null type. Copies share the record, which the registry owns.
class sType
{
public:
    sType() = default;
    sType(sTypeInfo* record) : info(record) {}
    // The registered type of that name, registered now when new; a null name gives the null type.
    sType(const char* type_name);

    // The name; the empty text for the null type.
    operator const char*() const;
    operator const sTypeInfo*() const { return info; }

    // The base type; the null type when there is none (or for the null type).
    sType get_base() const;
    // As sTypeInfo::set_base: 0 done, 1 refused (also for the null type).
    int set_base(const sType& type_base);
    // True when other is the null type, this type, or one of its bases.
    bool is_of_type(const sType& other) const;

    bool operator==(const sType& other) const { return info == other.info; }
    bool operator!=(const sType& other) const { return info != other.info; }
    bool operator!() const { return info == nullptr; }

    // The process-wide type registry. Made on first use and never destroyed, so types built by
    // other libraries' globals work in any order of initialisation and stay valid during their
    // destructors.
    static sTypeTable& types();

private:
    sTypeInfo* info = nullptr; // not owned; lives in the registry
};
