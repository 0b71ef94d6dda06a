#pragma once

#include <com/IDispatch.h>

// Opening a URL in a named frame: what a web browser offers and what the program offers the
// navigator control. `flags` and `headers` are empty, `target_frame` a text, `post_data` empty or
// a byte array (the query of a URL too long to be sent whole, to be posted to the URL before its
// "?").
class INavigate : public IDispatch
{
public:
    virtual HRESULT Navigate(const char* url, VARIANT* flags, VARIANT* target_frame,
                             VARIANT* post_data, VARIANT* headers) = 0;

protected:
    ~INavigate() = default;
};

// A web browser as a container or a browser application offers it: found through a service
// provider under SID_SWebBrowserApp, asked to open a URL in a named frame.
class IWebBrowserApp : public INavigate
{
public:
    static constexpr IID iid() { return make_guid("C88017FF-BB9B-45C9-887C-82815EA4860D"); }

protected:
    ~IWebBrowserApp() = default;
};

constexpr IID IID_IWebBrowserApp = IWebBrowserApp::iid();
constexpr GUID SID_SWebBrowserApp = IWebBrowserApp::iid();
