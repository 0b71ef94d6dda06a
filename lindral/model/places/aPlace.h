#pragma once

#include <string>

// A file or folder the program keeps in a known place: built on the stack from a file name and a
// place kind, asked for its path and thrown away. This base ignores both and answers the program
// folder; lxPlace gives the kinds their folders.
class aPlace
{
public:
    // A null kind leaves the kind empty.
    aPlace(const char* file_name, const char* kind = nullptr);
    virtual ~aPlace() = default;

    // Resolves the place anew on every call. The text stays valid until the next get_path on
    // this place or its destruction; callers copy it at once.
    const char* get_path();

    // The folder of the running program file with a trailing slash ("" when it cannot be had).
    // Found on first use and kept for the process.
    static const std::string& find_program_folder();

protected:
    // The place's path as a new text.
    virtual std::string resolve();

    std::string file_name;
    std::string kind; // empty when none was given

private:
    std::string last_path; // the result of the latest get_path
};
