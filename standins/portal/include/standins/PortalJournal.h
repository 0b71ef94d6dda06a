#pragma once

#include <standins/JournalFile.h>

#include <map>
#include <string>
#include <vector>

// One request the portal stand-in answered, one JSON object a line (UTF-8) in its journal,
// written when the answer was written whole or the client went away during it:
//   method, target (the request target exactly as received, not decoded), path (the target's
//   path, percent-decoded, without the query), headers (name as received: value), body (the
//   request body byte for byte), body_size, status, writes (the size of each body write, in
//   order), complete (false when the client closed the connection before the body was out).
struct PortalJournalEntry
{
    std::string method;
    std::string target;
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;
    long long body_size = 0;
    int status = 0;
    std::vector<long long> writes;
    bool complete = true;

    // The value of the header `name` (without regard to case), or "" when it was not sent.
    std::string header(const std::string& name) const;
};

// The journal file, appended by the server for each request it answers.
class PortalJournal : public JournalFile
{
public:
    using JournalFile::JournalFile;

    void append(const PortalJournalEntry& entry) const;

    // Every entry of the file in order; lines that do not parse are skipped.
    static std::vector<PortalJournalEntry> read(const std::string& path);
};
