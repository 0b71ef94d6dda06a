#pragma once

// What a container of the navigator control gives it, for the tests that embed one: a site with
// a parent widget, a property store, a recording navigation callback class, and calls by name.
#include <com/Com.h>
#include <com/ControlHosting.h>

#include <platform/AsciiText.h>
#include <platform/Prompt.h>

#include <support/PromptRecorder.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace control_host {

using Site = ParentWidgetSite;

// Keys compared without regard to case, as a container's store does.
class Bag final : public IPropertyBag
{
public:
    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == IID_IPropertyBag) {
            *out = static_cast<IPropertyBag*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; } // lives on the test's stack
    HRESULT Read(const char* key, VARIANT* value) override
    {
        value->Clear();
        const auto found = values.find(ascii_lowered(key));
        if (found == values.end())
            return E_INVALIDARG;
        *value = found->second;
        return S_OK;
    }
    HRESULT Write(const char* key, const VARIANT& value) override
    {
        values[ascii_lowered(key)] = value;
        return S_OK;
    }
    std::map<std::string, VARIANT> values;

private:
    ULONG refs = 1;
};

// The program's navigation callback as the control meets it: counts the objects made and
// records what they are asked to open.
struct NavigateLog
{
    int objects = 0;
    std::vector<std::string> urls;
    std::vector<std::string> targets; // the target frame of each URL, "" when none was named
};

class RecordingNavigate final : public DispatchObject<ISiteWalkNavigate>
{
public:
    explicit RecordingNavigate(NavigateLog& log) : DispatchObject({}), log(log) { ++log.objects; }
    HRESULT Navigate(const char* url, VARIANT*, VARIANT* target, VARIANT*, VARIANT*) override
    {
        log.urls.emplace_back(url ? url : "");
        log.targets.push_back(target && target->vt() == VT_BSTR ? target->bstrVal() : "");
        return S_OK;
    }

protected:
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    NavigateLog& log;
};

// Registers the recording class in-process for as long as it lives.
class CallbackClass
{
public:
    CallbackClass(const CLSID& clsid, NavigateLog& log)
    {
        ComPtr<IClassFactory> factory(new ClassFactory([&log](const IID& riid, void** out) {
            auto* object = new RecordingNavigate(log);
            object->AddRef();
            const HRESULT hr = object->QueryInterface(riid, out);
            object->Release();
            return hr;
        }));
        EXPECT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
    }
    ~CallbackClass() { CoRevokeClassObject(cookie); }
    CallbackClass(const CallbackClass&) = delete;
    CallbackClass& operator=(const CallbackClass&) = delete;

private:
    DWORD cookie = 0;
};

inline DISPID id_of(IDispatch* object, const char* name)
{
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(DispGetIDOfName(object, name, id), S_OK) << name;
    return id;
}

inline void put(IDispatch* object, const char* name, const VARIANT& value)
{
    EXPECT_EQ(DispPutProperty(object, id_of(object, name), value), S_OK) << name;
}

inline VARIANT get(IDispatch* object, const char* name)
{
    VARIANT value;
    EXPECT_EQ(DispGetProperty(object, id_of(object, name), value), S_OK) << name;
    return value;
}

inline VARIANT call(IDispatch* object, const char* name, std::vector<VARIANT> args = {})
{
    VARIANT result;
    EXPECT_EQ(DispCallMethod(object, id_of(object, name), std::move(args), &result), S_OK) << name;
    return result;
}

} // namespace control_host
