#pragma once

#include <standins/JournalFile.h>

#include <string>
#include <vector>

// One line of the back-end stand-in's journal. Only the fields of its event are written:
//   "start"   pid, release, prog_id, clsid, configuration, embedding (started by activation)
//   "create"  pid, hr: the class object's answer to one creation (0, or the refusal)
//   "call"    pid, call (its number in this process, from 1), dispid, member ("Timeout",
//             "ErrorCode", "ReturnValue", "Reply", "Execute", "Quit"; empty for an id that the
//             release does not have), kind ("get", "put" or "method"), hr, value (the property
//             value read or written, as text); an Execute adds library, function (the call text
//             exactly as received), result, error_code, return_value, files (written by the
//             call, in order) and fault ("result" when the result switch answered, "transport"
//             when the server ended without an answer)
//   "end"     pid, reason ("quit", "bus" when its bus connection went, "died" after die_after
//             calls, "transport" for a transport failure)
struct BackendJournalEntry
{
    std::string event;
    long long pid = 0;

    int release = 0;
    std::string prog_id;
    std::string clsid;
    std::string configuration;
    bool embedding = false;

    int call = 0;
    int dispid = 0;
    std::string member;
    std::string kind;
    long long hr = 0;
    std::string value;
    std::string library;
    std::string function;
    int result = 0;
    int error_code = 0;
    std::string return_value;
    std::vector<std::string> files;
    std::string fault;

    std::string reason;
};

// The journal file, appended by every server process that its configuration points here.
class BackendJournal : public JournalFile
{
public:
    using JournalFile::JournalFile;

    void append(const BackendJournalEntry& entry) const;
    // Appends the "end" entry of this process, ending for `reason`.
    void append_end(const std::string& reason) const;

    // Every entry of the file in order; lines that do not parse are skipped.
    static std::vector<BackendJournalEntry> read(const std::string& path);
    // Only the "call" entries, optionally of one member.
    static std::vector<BackendJournalEntry> calls(const std::string& path,
                                                  const std::string& member = {});
};
