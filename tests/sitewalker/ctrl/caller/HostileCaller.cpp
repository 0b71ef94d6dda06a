// A program on the same session bus that holds the navigator control up: it takes the running
// control, hands it an object of its own as the external manager, says "ready" on its output,
// and then lets every call on that object wait unanswered for <hold ms> before it answers (as a
// program that hangs, or means harm, would). Given a toolbar's definition URL and a user, it then
// has the control add that toolbar (<count> times, default once, each with a query of its own),
// whose announcement is such a call. It says "announced" as
// the first call on its object comes in, before it holds that call. It ends <hold ms> and two
// seconds after it began.
//   sitewalker_hostile_caller <hold ms> [<definition URL> <user> [<count>]]
#include <sitewalker/core/SitewalkerIds.h>

#include <com/Com.h>
#include <com/ComPtr.h>
#include <com/DispCall.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class SilentManager final : public IDispatch
{
public:
    explicit SilentManager(int hold_ms) : hold_ms(hold_ms) {}

    // Told once, as the first call comes in: the caller then knows that the control waits.
    void say_announced()
    {
        if (!announced.exchange(true)) {
            std::printf("announced\n");
            std::fflush(stdout);
        }
    }

    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        return answer_query(
            out, riid == IID_IUnknown || riid == IID_IDispatch ? static_cast<IDispatch*>(this)
                                                               : nullptr);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        const ULONG left = --refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(unsigned* count) override { return no_type_info_count(count); }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo** info) override { return no_type_info(info); }
    HRESULT GetIDsOfNames(const IID&, const char* const*, unsigned count, LCID,
                          DISPID* ids) override
    {
        say_announced();
        // The whole process stands still: nothing of the bus is read meanwhile.
        QThread::msleep(static_cast<unsigned long>(hold_ms));
        for (unsigned i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*) override
    {
        say_announced();
        QThread::msleep(static_cast<unsigned long>(hold_ms));
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~SilentManager() = default;
    const int hold_ms;
    std::atomic<ULONG> refs{0};
    std::atomic<bool> announced{false};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int hold_ms = std::atoi(argv[1]);
    if (FAILED(CoInitialize()))
        return 3;
    int code = 0;
    {
        ComPtr<IUnknown> found;
        ComPtr<IDispatch> control;
        HRESULT hr = GetActiveObject(CLSID_Sitewalker, nullptr, found.put());
        if (SUCCEEDED(hr))
            hr = found->QueryInterface(IID_IDispatch, control.put_void());
        DISPID id = DISPID_UNKNOWN;
        const char* name = "SetExternalMgr";
        if (SUCCEEDED(hr))
            hr = control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
        ComPtr<IDispatch> manager(new SilentManager(hold_ms));
        if (SUCCEEDED(hr)) {
            VARIANT args[1] = {VARIANT::Dispatch(manager.get())};
            DISPPARAMS params;
            params.rgvarg = args;
            params.cArgs = 1;
            hr = control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                 nullptr);
        }
        if (SUCCEEDED(hr) && argc >= 4) {
            // source, frame, user, protocol, server library path, version
            DISPID add = DISPID_UNKNOWN;
            hr = DispGetIDOfName(control.get(), "AddToolbar", add);
            const int count = argc >= 5 ? std::atoi(argv[4]) : 1;
            for (int i = 0; SUCCEEDED(hr) && i < count; ++i) {
                const std::string url =
                    count == 1 ? argv[2] : argv[2] + std::string("?copy=") + std::to_string(i);
                VARIANT handle;
                hr = DispCallMethod(control.get(), add,
                                    {VARIANT::Bstr(url), VARIANT::Bstr(""),
                                     VARIANT::Bstr(argv[3]), VARIANT::Bstr(""), VARIANT::Bstr(""),
                                     VARIANT::I4(0)},
                                    &handle);
                if (SUCCEEDED(hr) && (handle.vt() != VT_I4 || handle.lVal() == -1))
                    hr = E_FAIL;
            }
        }
        std::printf("%s\n", SUCCEEDED(hr) ? "ready" : "failed");
        std::fflush(stdout);
        if (FAILED(hr)) {
            code = 4;
        } else {
            QTimer::singleShot(hold_ms + 2000, &app, &QCoreApplication::quit);
            code = app.exec();
        }
    }
    CoUninitialize();
    return code;
}
