// Another program on the same session bus: it reaches the program's callback object as the
// navigator control of a foreign process does, through IDispatch by name, and prints what the
// call answered as eight hexadecimal digits.
#include <com/Com.h>
#include <com/ComPtr.h>
#include <com/NavigatorInterfaces.h>

#include <QCoreApplication>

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
