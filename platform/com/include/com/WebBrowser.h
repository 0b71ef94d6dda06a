#pragma once

#include <com/IDispatch.h>

// A web browser as a container or a browser application offers it: found through a service
// provider under SID_SWebBrowserApp, asked to open a URL in a named frame.
class IWebBrowserApp : public IDispatch
{
public:
    static constexpr IID iid() { return make_guid("C88017FF-BB9B-45C9-887C-82815EA4860D"); }

    // `flags` and `headers` are empty, `target_frame` a text, `post_data` empty or a byte array
    // (the query of a URL too long to be sent whole, to be posted to the URL before its "?").
    virtual HRESULT Navigate(const char* url, VARIANT* flags, VARIANT* target_frame,
                             VARIANT* post_data, VARIANT* headers) = 0;

protected:
    ~IWebBrowserApp() = default;
};

constexpr IID IID_IWebBrowserApp = IWebBrowserApp::iid();
constexpr GUID SID_SWebBrowserApp = IWebBrowserApp::iid();
