/*
 * Runs a command in the back end through its automation object and brings the reply back as text.
 * RunBackEndCall asks the one holder to start COM and create the object, invokes it, reads its
 * result properties and copies the last into the caller's buffer. One HRESULT runs through all
 * steps: each step needs the success of those before it, and a failure ends in one debug report.
 */
#include "BackEndAutomation.h"

#include <com/Com.h>
#include <com/DispCall.h>
#include <com/Registration.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The back end's dispatch ids.
constexpr DISPID execute_id = 8;
constexpr DISPID error_code_id = 2;
constexpr DISPID status_text_id = 3;
constexpr DISPID reply_id = 4;

// A code outside the table is shown as a number: 0x80070005 gives "Unknown error 0x80070005". The
// cast through 32 bits keeps a negative code from being widened to sixteen digits where long has
// 64 bits.
std::string meaning_of(HRESULT hr)
{
    struct Meaning
    {
        HRESULT code;
        const char* text;
    };
    static constexpr Meaning meanings[] = {
        {REGDB_E_CLASSNOTREG, "Class not registered"},
        {E_NOINTERFACE, "No such interface supported"},
        {E_POINTER, "Invalid pointer"},
        {DISP_E_MEMBERNOTFOUND, "Member not found."},
        {RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients."},
        {CO_E_SERVER_EXEC_FAILURE, "Server execution failed"},
    };
    for (const Meaning& meaning : meanings)
        if (meaning.code == hr)
            return meaning.text;
    char text[48];
    std::snprintf(text, sizeof text, "Unknown error 0x%08lX",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
    return text;
}

void report_failure(HRESULT hr)
{
    // The runtime carries no error source or description with a failure.
    char code[64];
    std::snprintf(code, sizeof code, " Code =         %08lx \n",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
    std::string text = "Oops - hit an error (TevoDispach) !\n";
    text += code;
    text += " Code meaning = " + meaning_of(hr) + " ";
    text += " Source =       null \n ";
    text += " Description =  null \n";
    OutputDebugString(text);
}

} // namespace

BackEndAutomation& BackEndAutomation::Instance()
{
    static BackEndAutomation holder;
    return holder;
}

BackEndAutomation::~BackEndAutomation()
{
    // Only S_OK stands for a start still held; after S_FALSE, Attach has already given its start
    // back.
    if (ole_state == S_OK)
        CoUninitialize();
    ole_state = 1;
}

HRESULT BackEndAutomation::Attach()
{
    if (ole_state != S_OK) {
        ole_state = CoInitialize();
        // Started already by the host: this runtime counts every start, so the extra one is
        // given back at once instead of piling up one per call.
        if (ole_state == S_FALSE)
            CoUninitialize();
    }
    if (automation)
        return S_OK;
    ComPtr<IUnknown> made;
    HRESULT hr = CoCreateInstance(BackEndAutomationClsid, nullptr, CLSCTX_SERVER, IID_IUnknown,
                                  made.put_void());
    // An object without the interface asked for counts as success with no object, which
    // RunBackEndCall then turns into E_POINTER.
    if (FAILED(hr))
        return hr == E_NOINTERFACE ? S_OK : hr;
    hr = OleRun(made.get());
    if (FAILED(hr))
        return hr;
    // The reference gained here passes to `automation` and outlives `made`, so the object stays
    // for later calls.
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        automation = dispatch;
    return S_OK;
}

void BackEndAutomation::Release()
{
    if (automation)
        automation->Release();
    // Null makes the next Attach create the object again.
    automation = nullptr;
}

void RunBackEndCall(const char* call_text, char* reply)
{
    BackEndAutomation& holder = BackEndAutomation::Instance();
    HRESULT hr = holder.Attach();
    IDispatch* object = holder.GetObject();
    // Attach may succeed without an object, so this check must come before the call.
    if (SUCCEEDED(hr) && !object)
        hr = E_POINTER;
    VARIANT value;
    if (SUCCEEDED(hr))
        hr = DispCallMethod(
            object, execute_id,
            {VARIANT::Bstr(BackEndLibrary), VARIANT::Bstr(call_text ? call_text : "")}, &value);
    // The three reads share `value`, each replacing the one before. The error code and status text
    // only have to be readable; the reply comes last because it is what gets converted.
    if (SUCCEEDED(hr))
        hr = DispGetProperty(object, error_code_id, value);
    if (SUCCEEDED(hr))
        hr = DispGetProperty(object, status_text_id, value);
    if (SUCCEEDED(hr))
        hr = DispGetProperty(object, reply_id, value);
    VARIANT text;
    if (SUCCEEDED(hr))
        hr = VariantChangeType(text, value, VT_BSTR);
    if (FAILED(hr)) {
        report_failure(hr);
        return;
    }
    const std::string& answer = text.bstrVal();
    // An answer of 5000 characters is cut to 3999, with the zero at index 3999. The buffer is
    // written only here, after all steps have succeeded.
    const std::size_t length = std::min(answer.size(), BackEndReplySize - 1);
    std::memcpy(reply, answer.data(), length);
    reply[length] = '\0';
}
