#pragma once

#include "FunctionTable.h"

#include <standins/BackendJournal.h>
#include <standins/BackendStandin.h>
#include <standins/BackendSwitches.h>

#include <com/DispatchObject.h>

#include <string>
#include <vector>

// The automation object of the back end's client program as the stand-in serves it: the
// time-out, error-code, return-value and reply properties and the execute and quit methods,
// under the dispatch ids of release 4 or 5. One object per server, shared by every client and
// kept until Quit; it keeps the error code, reply and return value of the last Execute. Every
// call goes to the journal; the fault switches are read afresh on every call.
class BackendObject final : public DispatchObject<>
{
public:
    // The dispatch ids of one release.
    struct ReleaseIds
    {
        DISPID timeout;
        DISPID error_code;
        DISPID return_value;
        DISPID reply;
        DISPID execute;
        DISPID quit;
    };
    static const ReleaseIds& ids_of_release(int release);

    // `table` must outlive the object.
    BackendObject(const BackendStandinSettings& settings, const FunctionTable& table);

    // Writes the journal's "end" line and ends the process at once, without answering.
    [[noreturn]] void end_now(const char* reason) const;

protected:
    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override;

private:
    enum class Member { None, Timeout, ErrorCode, ReturnValue, Reply, Execute, Quit };

    Member member_of(DISPID id) const;
    HRESULT execute(const std::vector<VARIANT>& args, const BackendSwitches& switches,
                    BackendJournalEntry& entry, VARIANT& result);
    void die_soon();

    const BackendStandinSettings settings;
    const BackendJournal journal;
    const FunctionTable& table;
    const ReleaseIds& ids;

    int calls = 0;
    bool dying = false; // the last call that die_after allows has been answered
    std::int32_t timeout = 0;
    std::int32_t error_code = 0;
    std::string reply;
    std::string return_value;
};
