#include "BackendObject.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <utility>

namespace {

// Filled by position, so the numbers must stay in the order of the fields of ReleaseIds.
constexpr BackendObject::ReleaseIds release4{0, 3, 4, 2, 5, 6};
constexpr BackendObject::ReleaseIds release5{1, 2, 3, 4, 8, 7};

// How long a dying server lets its last answer travel before it ends.
constexpr int last_answer_ms = 200;

const char* name_of(int member)
{
    // Indexed by the numeric value of Member, so the names must keep the order of its enumerators.
    static const char* const names[] = {"",      "Timeout", "ErrorCode", "ReturnValue",
                                        "Reply", "Execute", "Quit"};
    return names[member];
}

std::vector<DispatchMember> members_of(const BackendObject::ReleaseIds& ids)
{
    return {{"Timeout", ids.timeout},          {"ErrorCode", ids.error_code},
            {"ReturnValue", ids.return_value}, {"Reply", ids.reply},
            {"Execute", ids.execute},          {"Quit", ids.quit}};
}

} // namespace

// Every release other than 4 gets the ids of release 5; main admits only 4 and 5.
const BackendObject::ReleaseIds& BackendObject::ids_of_release(int release)
{
    return release == 4 ? release4 : release5;
}

// The ids are looked up twice because the base class is constructed before the member ids is set.
BackendObject::BackendObject(const BackendStandinSettings& settings, const FunctionTable& table)
    : DispatchObject(members_of(ids_of_release(settings.release))), settings(settings),
      journal(settings.journal), table(table), ids(ids_of_release(settings.release))
{
}

BackendObject::Member BackendObject::member_of(DISPID id) const
{
    // Built from the ids of the served release, so an id that only the other release knows ends as
    // None.
    const std::pair<DISPID, Member> members[] = {
        {ids.timeout, Member::Timeout},          {ids.error_code, Member::ErrorCode},
        {ids.return_value, Member::ReturnValue}, {ids.reply, Member::Reply},
        {ids.execute, Member::Execute},          {ids.quit, Member::Quit}};
    for (const auto& [dispid, member] : members)
        if (dispid == id)
            return member;
    return Member::None;
}

void BackendObject::end_now(const char* reason) const
{
    // Journalled first, since _exit ends the process at once, without destructors or a return to
    // the caller.
    journal.append_end(reason);
    ::_exit(3);
}

void BackendObject::die_soon()
{
    // Set at once, so that a call arriving before the timer fires ends the process instead of
    // being answered.
    dying = true;
    QTimer::singleShot(last_answer_ms, qApp, [this] { end_now("died"); });
}

HRESULT BackendObject::Call(DISPID id, WORD flags, std::vector<VARIANT>& args, VARIANT& result)
{
    ++calls;
    const BackendSwitches switches = BackendSwitches::read(settings.switches);
    // With die_after 2, calls 1 and 2 are answered and the second starts die_soon; a third call
    // ends the process here, before it gets a "call" entry. With 0 the very first call ends it.
    if (dying || (switches.die_after >= 0 && calls > switches.die_after))
        end_now("died");

    const Member member = member_of(id);
    const bool method = member == Member::Execute || member == Member::Quit;
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    BackendJournalEntry entry;
    entry.event = "call";
    entry.pid = ::getpid();
    entry.call = calls;
    entry.dispid = id;
    entry.member = name_of(static_cast<int>(member));
    if (put)
        entry.kind = "put";
    else if (method || (member == Member::None && (flags & DISPATCH_METHOD)))
        entry.kind = "method";
    else
        entry.kind = "get";

    // Stays the answer for whatever no case below handles, such as an unknown id, a put to
    // ErrorCode or a plain property get of Execute.
    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    // A property may also be read with the method flag, but a put flag rules out both reading and
    // calling.
    const bool get = !put && (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
    const bool call = !put && (flags & DISPATCH_METHOD) != 0;
    // A property's value, as the caller gets it and as the journal writes it.
    const auto answer = [&](VARIANT value, std::string text) {
        result = std::move(value);
        entry.value = std::move(text);
        hr = S_OK;
    };
    switch (member) {
    case Member::Timeout:
        if (put) {
            VARIANT value;
            hr = argument(args, 0, VT_I4, value);
            if (SUCCEEDED(hr))
                timeout = value.lVal();
            // Writes the timeout now held: after a refused argument that is the old value, next to
            // the failing hr.
            entry.value = std::to_string(timeout);
        } else if (get) {
            answer(VARIANT::I4(timeout), std::to_string(timeout));
        }
        break;
    case Member::ErrorCode:
        if (get) {
            if (switches.answer_delay_ms > 0)
                QThread::msleep(static_cast<unsigned long>(switches.answer_delay_ms));
            answer(VARIANT::I4(error_code), std::to_string(error_code));
        }
        break;
    case Member::ReturnValue:
        if (get) {
            answer(VARIANT::Bstr(return_value), return_value);
        }
        break;
    case Member::Reply:
        if (get) {
            answer(VARIANT::Bstr(reply), reply);
        }
        break;
    case Member::Execute:
        if (call)
            hr = execute(args, switches, entry, result);
        break;
    case Member::Quit:
        if (call) {
            hr = S_OK;
            // After the answer: the caller waits for it.
            QTimer::singleShot(0, qApp, [this] {
                // Runs from the event loop once Call has returned, so "end" follows the journal
                // entry of the Quit call.
                journal.append_end("quit");
                QCoreApplication::quit();
            });
        }
        break;
    case Member::None:
        break;
    }
    entry.hr = hr;
    journal.append(entry);
    // Checked after journalling, so the last answered call is on record before the countdown
    // starts.
    if (switches.die_after >= 0 && calls >= switches.die_after && !dying)
        die_soon();
    return hr;
}

HRESULT BackendObject::execute(const std::vector<VARIANT>& args, const BackendSwitches& switches,
                               BackendJournalEntry& entry, VARIANT& result)
{
    if (args.size() != 2)
        return DISP_E_BADPARAMCOUNT;
    VARIANT library;
    VARIANT text;
    HRESULT hr = argument(args, 0, VT_BSTR, library);
    if (SUCCEEDED(hr))
        hr = argument(args, 1, VT_BSTR, text);
    if (FAILED(hr))
        return hr;
    // Recorded before any fault is played, so the journal shows the request even when no answer
    // follows.
    entry.library = library.bstrVal();
    entry.function = text.bstrVal();

    if (switches.transport_failure != BackendSwitches::Transport::None) {
        entry.fault = "transport";
        entry.hr = RPC_E_DISCONNECTED;
        // Appended here because end_now does not return, so Call never reaches its own append.
        journal.append(entry);
        // Spent before the end, so that the server started in its place works.
        if (switches.transport_failure == BackendSwitches::Transport::Once)
            (void)BackendSwitches::spend_transport_failure(settings.switches);
        end_now("transport");
    }
    if (switches.delay_ms > 0)
        QThread::msleep(static_cast<unsigned long>(switches.delay_ms));

    ExecuteOutcome outcome;
    if (switches.result) {
        outcome.result = *switches.result;
        // The function is not run; its call text is echoed as the reply.
        outcome.reply = entry.function;
        entry.fault = "result";
    } else {
        outcome = table.execute(entry.library, entry.function, settings.fixtures);
    }
    if (switches.return_value)
        outcome.return_value = *switches.return_value;
    // Without an error_code switch this equals the result. With result 7 and error_code 3, Execute
    // answers 7 and a later read of ErrorCode gives 3.
    error_code = switches.error_code.value_or(outcome.result);
    reply = std::move(outcome.reply);
    return_value = std::move(outcome.return_value);

    entry.result = outcome.result;
    entry.error_code = error_code;
    entry.return_value = return_value;
    entry.files = std::move(outcome.files);
    result = VARIANT::I4(outcome.result);
    return S_OK;
}
