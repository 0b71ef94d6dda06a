#pragma once

#include <com/IDispatch.h>
#include <com/WebBrowser.h>

// The interfaces the program serves to the navigator control: the navigation callback and the
// Weft linking server. They are dual: each own method follows those of IDispatch in the order
// declared, and the control calls them through these slots, in the caller's process. Texts are
// UTF-8; a null text stands for a null string, which some callers pass on purpose.

// The program's navigation callback class and its linking server.
constexpr CLSID CLSID_SiteWalkNavigate = make_guid("A85CAE89-910D-11D3-9930-00805FC1C6BC");
constexpr CLSID CLSID_Weft = make_guid("94A37A53-B527-11D2-B913-00105AAFE402");

// Opens a URL of the portal where the program shows pages.
class ISiteWalkNavigate : public INavigate
{
public:
    static constexpr IID iid() { return make_guid("AB6427E0-3D06-11D3-8F8B-00105AA0F9FA"); }

protected:
    ~ISiteWalkNavigate() = default;
};

class IWeftApp : public IDispatch
{
public:
    static constexpr IID iid() { return make_guid("C53D5954-9E3D-11D2-B908-00105AAFE402"); }

    virtual HRESULT Login(const char* login_name, const char* login_password) = 0;
    virtual HRESULT ShowMessage(const char* text) = 0;

protected:
    ~IWeftApp() = default;
};

class IWeftQuery : public IDispatch
{
public:
    static constexpr IID iid() { return make_guid("C53D5955-9E3D-11D2-B908-00105AAFE402"); }

    // Starts the back-end session `session` with its arguments; `mode` is read as a number.
    virtual HRESULT StartApplication(const char* session, const char* arguments,
                                     const char* mode) = 0;

protected:
    ~IWeftQuery() = default;
};

class IWeftData : public IDispatch
{
public:
    static constexpr IID iid() { return make_guid("C53D5956-9E3D-11D2-B908-00105AAFE402"); }

    virtual HRESULT SetData(const char* application, const char* table_text, const char* value_text,
                            const char* mode) = 0;

protected:
    ~IWeftData() = default;
};

// A linking server may offer cursors too; the program's does not.
class WeftCursorData : public IDispatch
{
public:
    static constexpr IID iid() { return make_guid("C53D5957-9E3D-11D2-B908-00105AAFE402"); }

    virtual HRESULT OpenCursorWithCallback(IDispatch* caller, std::int32_t number, VARIANT cursor,
                                           const char* application, const char* table_text,
                                           const char* value_text, const char* mode) = 0;
    virtual HRESULT OpenCursor(VARIANT cursor, const char* application, const char* table_text,
                               const char* value_text, const char* mode) = 0;

protected:
    ~WeftCursorData() = default;
};

// The drag formats of the workplace, as MIME types: a tagged text ended by one NUL, and the
// back end's own clipboard text.
inline constexpr const char* lindral_xml_mime = "application/x-lindral-xmlformat";
inline constexpr const char* weftline_mime = "application/x-weftline-customclipboardformat";

constexpr IID IID_ISiteWalkNavigate = ISiteWalkNavigate::iid();
constexpr IID IID_IWeftApp = IWeftApp::iid();
constexpr IID IID_IWeftQuery = IWeftQuery::iid();
constexpr IID IID_IWeftData = IWeftData::iid();
constexpr IID IID_WeftCursorData = WeftCursorData::iid();
