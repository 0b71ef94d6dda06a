// lindral-portal-host: the navigator control against the portal at $LINDRAL_PORTAL_ADDRESS
// (host:port), connected as the user "demo" in mode 0, its window in a plain widget. Each URL the
// control asks the program to open is printed as "navigate <url> <target>" on standard output.
// With $LINDRAL_PORTAL_LOGIN (name:password) it adds the portal's second toolbar, which the
// portal gives only to that login.
#include <sitewalker/core/SitewalkerIds.h>

#include <com/ClassFactory.h>
#include <com/Com.h>
#include <com/ControlHosting.h>
#include <com/NavigatorInterfaces.h>

#include <QApplication>
#include <QByteArray>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The program's side of the control's navigation requests. It has an empty member list and refuses
// every dispatch call, so it is reached only through Navigate itself.
class PrintingNavigate final : public DispatchObject<ISiteWalkNavigate>
{
public:
    PrintingNavigate() : DispatchObject({}) {}
    HRESULT Navigate(const char* url, VARIANT*, VARIANT* target, VARIANT*, VARIANT*) override
    {
        // Only a VT_BSTR counts as a target; without one, or with another type, the frame is
        // printed as an empty text.
        const std::string frame = target && target->vt() == VT_BSTR ? target->bstrVal() : "";
        std::printf("navigate %s %s\n", url ? url : "", frame.c_str());
        // Standard output is usually buffered when it goes to a pipe, so each line is flushed for
        // a reading program to see it at once.
        std::fflush(stdout);
        return S_OK;
    }

protected:
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// Looks the id up by name on each use, so the host needs no ids of its own. False means that
// either the lookup or the put failed; main goes on regardless.
bool put(IDispatch* control, const char* name, const VARIANT& value)
{
    DISPID id = DISPID_UNKNOWN;
    return SUCCEEDED(DispGetIDOfName(control, name, id)) &&
           SUCCEEDED(DispPutProperty(control, id, value));
}

bool call(IDispatch* control, const char* name, std::vector<VARIANT> args = {})
{
    DISPID id = DISPID_UNKNOWN;
    VARIANT result;
    return SUCCEEDED(DispGetIDOfName(control, name, id)) &&
           SUCCEEDED(DispCallMethod(control, id, std::move(args), &result));
}

} // namespace

// Returns 2 without an address, 1 when the runtime or the control cannot be started, and otherwise
// the event loop's code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* address = std::getenv("LINDRAL_PORTAL_ADDRESS");
    if (!address || !*address) {
        std::fprintf(stderr,
                     "lindral-portal-host: LINDRAL_PORTAL_ADDRESS (host:port) is not set\n");
        return 2;
    }
    if (FAILED(CoInitialize())) {
        std::fprintf(stderr, "lindral-portal-host: the object runtime did not start\n");
        return 1;
    }
    int code = 0;
    {
        // This inner block makes the window and the interface pointers go away before
        // CoUninitialize runs; released after it, they would outlive the runtime they came from.
        DWORD cookie = 0;
        // Registered ahead of the control's creation, so the callback class is already available
        // when the control first needs it.
        ComPtr<IClassFactory> callbacks(ClassFactory::of<PrintingNavigate>());
        (void)CoRegisterClassObject(CLSID_SiteWalkNavigate, callbacks.get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie);
        QWidget window;
        window.setWindowTitle("Portal toolbars");
        window.resize(260, 420);
        ComPtr<IHostedControl> control;
        HRESULT hr = CoCreateInstance(CLSID_Sitewalker, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IHostedControl, control.put_void());
        ComPtr<IDispatch> dispatch;
        if (SUCCEEDED(hr))
            hr = control.as(dispatch);
        // Covers both a failed creation and a control without IDispatch, as `hr` holds the result
        // of whichever step failed.
        if (FAILED(hr)) {
            std::fprintf(stderr,
                         "lindral-portal-host: the navigator control is not registered "
                         "(0x%08X)\n",
                         static_cast<unsigned>(hr));
            code = 1;
        } else {
            (void)control->SetClientSite(ComPtr<IControlSite>(new ParentWidgetSite(&window)).get());
            (void)control->InitNew();
            (void)control->CreateControlWindow(&window, 0, 0, window.width(), window.height());
            // The properties follow InitNew, which would otherwise reset them to their defaults,
            // and come before Connect, so that the connection is made with them.
            const std::string src = std::string("http://") + address + "/kvnp$30000/toolbar.kvdc";
            put(dispatch.get(), "src", VARIANT::Bstr(src));
            put(dispatch.get(), "target", VARIANT::Bstr("Desktop"));
            put(dispatch.get(), "username", VARIANT::Bstr("demo"));
            put(dispatch.get(), "requestSenderCLSID",
                VARIANT::Bstr("A85CAE89-910D-11d3-9930-00805FC1C6BC"));
            call(dispatch.get(), "SetActiveMode", {VARIANT::I2(0)});
            call(dispatch.get(), "Connect");
            // The portal's second toolbar wants a login: given as name:password in
            // $LINDRAL_PORTAL_LOGIN, it goes into that toolbar's definition URL, which the
            // control turns into the toolbar's login and never requests.
            const char* login = std::getenv("LINDRAL_PORTAL_LOGIN");
            // A login without a colon is ignored, and the host runs with the first toolbar alone.
            if (login && std::strchr(login, ':')) {
                const std::string login_text(login);
                // The first colon separates the two, so a password may contain more: "demo:a:b"
                // gives the name "demo" and the password "a:b".
                const std::size_t colon = login_text.find(':');
                const QByteArray name =
                    QUrl::toPercentEncoding(QString::fromStdString(login_text.substr(0, colon)));
                const QByteArray password =
                    QUrl::toPercentEncoding(QString::fromStdString(login_text.substr(colon + 1)));
                // Encoding the parts first keeps a ":", "@" or "/" in them from being taken for a
                // delimiter of the URL; "a@b" goes in as "a%40b".
                const std::string secured = "http://" + name.toStdString() + ":" +
                                            password.toStdString() + "@" + address +
                                            "/kvnp$30000/accounts.kvdc";
                call(dispatch.get(), "AddToolbar",
                     {VARIANT::Bstr(secured), VARIANT::Bstr("Desktop"), VARIANT::Bstr("demo"),
                      VARIANT::Bstr("http"), VARIANT::Bstr(""), VARIANT::I4(0)});
            }
            window.show();
            // Blocks until the application quits. The control's window is then destroyed and its
            // site taken away while the parent widget still exists.
            code = app.exec();
            (void)control->DestroyControlWindow();
            (void)control->SetClientSite(nullptr);
        }
        // Has to happen while the runtime is still up, hence inside the block.
        CoRevokeClassObject(cookie);
    }
    CoUninitialize();
    return code;
}
