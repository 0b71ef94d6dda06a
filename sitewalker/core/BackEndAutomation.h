#pragma once

#include <com/Guid.h>
#include <com/HResult.h>

#include <cstddef>

class IDispatch;

// The back end's desktop client program, reached through its automation object: the control's
// only direct contact with the back end, used by the launcher atoms.
inline constexpr CLSID BackEndAutomationClsid = make_guid("00000000-5000-11CE-AAA8-00608C50C597");
inline constexpr const char* BackEndLibrary = "oabrtlnkdsp";
// The size of the reply buffer RunBackEndCall fills, terminating zero included.
inline constexpr std::size_t BackEndReplySize = 4000;

// The process-wide holder of the back end's automation object. The object is made on the first
// call and kept; a failed creation is tried again on the next. Used on the UI thread only.
class BackEndAutomation
{
public:
    static BackEndAutomation& Instance();

    BackEndAutomation() = default;
    BackEndAutomation(const BackEndAutomation&) = delete;
    BackEndAutomation& operator=(const BackEndAutomation&) = delete;
    // Ends the COM start this holder made. The object is deliberately not released: at unload
    // its server may be gone and the runtime with it.
    ~BackEndAutomation();

    // Makes sure COM is started and the object exists. The failure of the creation (an object
    // that refuses IDispatch is no failure: the holder then stays without one).
    [[nodiscard]] HRESULT Attach();
    IDispatch* GetObject() const { return automation; }
    // Gives the object back; the next call creates it again. For a host whose runtime ends.
    void Release();

private:
    IDispatch* automation = nullptr; // one reference, see the destructor
    HRESULT ole_state = 1;
};

// Runs `call_text` in the back end's library "oabrtlnkdsp" and copies the back end's reply into
// `reply` (BackEndReplySize characters: at most 3999 and a zero). `reply` may be the buffer that
// holds `call_text`. A failure leaves `reply` as it was and only writes a debug text.
void RunBackEndCall(const char* call_text, char* reply);
