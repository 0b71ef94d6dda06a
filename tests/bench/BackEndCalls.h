#pragma once
// The 37 calls that the program's start-up makes of the back end, made of a dispatch object of the
// release-5 server of the demo: the connection's liveness read and time-out set, and for each of
// its seven queries the liveness read, the call and its three answers read together, as that many
// reads of the time-out property made the same way. False when one failed.
#include <com/ComApi.h>
#include <com/DispCall.h>

#include <vector>

inline bool make_start_up_calls(IDispatch* dispatch)
{
    constexpr int connection_calls = 2;
    constexpr int queries = 7;
    constexpr DISPID timeout_property = 1;
    bool failed = false;
    const auto read_one = [&] {
        VARIANT value;
        failed = failed || FAILED(DispGetProperty(dispatch, timeout_property, value));
    };
    for (int i = 0; i < connection_calls; ++i)
        read_one();
    for (int i = 0; i < queries; ++i) {
        read_one(); // the liveness read
        read_one(); // the call
        std::vector<VARIANT> answers;
        std::vector<HRESULT> results;
        DispGetProperties(dispatch, {timeout_property, timeout_property, timeout_property},
                          answers, results);
        for (const HRESULT hr : results)
            failed = failed || FAILED(hr);
    }
    return !failed;
}
