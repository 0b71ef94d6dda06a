#pragma once

#include <optional>
#include <string>

// The fault switches of the back-end stand-in: an ini file with one section "Faults", which the
// stand-in reads afresh on every call, so a test may change them while it runs. Keys:
//   result             Execute answers this number without running the function
//   error_code         the error-code property after Execute (else the Execute result)
//   return_value       the return-value property after Execute, whatever the function answered
//   transport_failure  "once" or "always": Execute ends the server without an answer; "once"
//                      is spent first (written back as "none"), so the next server works
//   delay              milliseconds that Execute waits before it answers
//   answer_delay       milliseconds that a read of the error code waits before it answers
//   die_after          the server answers this many calls of its object and then ends (at the
//                      next call, or a moment after the last answer, whichever comes first)
//   refuse_creation    1: the class object refuses every creation (E_ACCESSDENIED)
struct BackendSwitches
{
    enum class Transport { None, Once, Always };

    std::optional<int> result;
    std::optional<int> error_code;
    std::optional<std::string> return_value;
    Transport transport_failure = Transport::None;
    int delay_ms = 0;
    int answer_delay_ms = 0;
    int die_after = -1; // -1: never
    bool refuse_creation = false;

    // The switches of `file`; none for an empty path or a missing file.
    static BackendSwitches read(const std::string& file);
    // Replaces `file` with these switches (atomically: the stand-in may be reading it). False when
    // it cannot be written or the return value holds a line break.
    [[nodiscard]] bool write(const std::string& file) const;
    // Turns a "once" transport failure into "none" before the server ends on it.
    [[nodiscard]] static bool spend_transport_failure(const std::string& file);
};
