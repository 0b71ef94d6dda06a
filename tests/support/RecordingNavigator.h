// A navigator control standing in for the registered one in the program's tests: it answers the
// members the portal tab calls, hands each call to `record` and puts a plain widget in the window
// it is given. Tests register its class under the navigator's class id.
#pragma once

#include <support/ComObjectKit.h>

#include <com/ComPtr.h>
#include <com/ControlHosting.h>
#include <com/IDispatch.h>
#include <com/Variant.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class RecordingNavigator final
    : public TestComObject<RecordingNavigator, IDispatch, IHostedControl>
{
    friend TestComObject;

public:
    // Each call: the member's name and its arguments in call order. Empty: calls go unrecorded.
    static inline std::function<void(const std::string& member,
                                     const std::vector<const VARIANT*>& args)>
        record;
    static inline int windows_made = 0;
    // While set, the controls refuse to make their windows.
    static inline bool refuse_window = false;

    HRESULT GetTypeInfoCount(unsigned* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo** info) override
    {
        *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(const IID&, const char* const* names, unsigned count, LCID,
                          DISPID* ids) override
    {
        for (unsigned i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (std::size_t m = 0; m < members.size(); ++m)
                if (members[m] == names[i])
                    ids[i] = DISPID(m + 1);
            if (ids[i] == DISPID_UNKNOWN)
                return DISP_E_UNKNOWNNAME;
        }
        return S_OK;
    }
    HRESULT Invoke(DISPID member, const IID&, LCID, WORD, DISPPARAMS* params, VARIANT*) override
    {
        std::vector<const VARIANT*> args;
        for (unsigned i = params ? params->cArgs : 0; i > 0; --i)
            args.push_back(&params->rgvarg[i - 1]);
        if (record)
            record(members.at(std::size_t(member - 1)), args);
        return S_OK;
    }

    HRESULT SetClientSite(IControlSite* value) override
    {
        site = ComPtr<IControlSite>(value);
        return S_OK;
    }
    HRESULT CreateControlWindow(QWidget* parent, int x, int y, int width, int height) override
    {
        if (refuse_window)
            return E_FAIL;
        window = new QWidget(parent);
        window->setGeometry(x, y, width, height);
        ++windows_made;
        return S_OK;
    }
    HRESULT SetWindowRect(int x, int y, int width, int height) override
    {
        if (!window)
            return E_UNEXPECTED;
        window->setGeometry(x, y, width, height);
        return S_OK;
    }
    HRESULT DestroyControlWindow() override
    {
        delete window.data();
        return S_OK;
    }
    QWidget* GetControlWindow() override { return window; }
    HRESULT InitNew() override { return S_OK; }
    HRESULT Load(IPropertyBag*) override { return S_OK; }
    HRESULT Save(IPropertyBag*, bool) override { return S_OK; }
    HRESULT IsDirty() override { return S_FALSE; }

private:
    ~RecordingNavigator() = default;
    const std::vector<std::string> members{
        "src", "target", "username", "SetActiveMode", "requestSenderCLSID", "Connect"};
    ComPtr<IControlSite> site;
    QPointer<QWidget> window;
};
