// Another program on the same session bus: it reaches the program's callback object as the
// navigator control of a foreign process does, through IDispatch by name, and prints what the
// call answered as eight hexadecimal digits. Started with "-Embedding" it is a server of the Weft
// class instead, as the program is when a client starts it, and ends when its last object goes.
#include <shell/servers/ComServers.h>

#include <com/Com.h>
#include <com/ComPtr.h>
#include <com/NavigatorInterfaces.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (FAILED(CoInitialize()))
        return 3;
    if (std::string(argv[argc - 1]) == "-Embedding") {
        long locks = 0;
        application_lock().install([&locks](bool lock) {
            locks += lock ? 1 : -1;
            if (locks == 0)
                QCoreApplication::quit();
        });
        application_lock_count().install([&locks] { return locks; });
        register_object_map();
        QTimer::singleShot(20000, &app, &QCoreApplication::quit);
        const int code = app.exec();
        revoke_object_map();
        CoUninitialize();
        return code;
    }
    HRESULT hr = S_OK;
    {
        ComPtr<IDispatch> object;
        hr = CoCreateInstance(CLSID_SiteWalkNavigate, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              object.put_void());
        DISPID id = DISPID_UNKNOWN;
        const char* name = "Navigate";
        if (SUCCEEDED(hr))
            hr = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
        if (SUCCEEDED(hr)) {
            // The control's five arguments, last first.
            VARIANT args[5] = {VARIANT(), VARIANT(), VARIANT::Bstr("_top"), VARIANT(),
                               VARIANT::Bstr(argv[1])};
            DISPPARAMS params;
            params.rgvarg = args;
            params.cArgs = 5;
            hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                nullptr);
        }
    }
    std::printf("%08lx\n", static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
    CoUninitialize();
    return 0;
}
