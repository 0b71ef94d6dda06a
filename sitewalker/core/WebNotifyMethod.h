#pragma once

#include <cstdint>
#include <string>

class IDispatch;
class WebMultiToolbar;
struct NotifyData;

// Delivers the data of a notify block. The toolbar list it runs for (not owned) is where its
// error boxes go, over the control's window.
class WebNotifyMethod
{
public:
    explicit WebNotifyMethod(WebMultiToolbar* list) : toolbars(list) {}
    virtual ~WebNotifyMethod() = default;
    WebNotifyMethod(const WebNotifyMethod&) = delete;
    WebNotifyMethod& operator=(const WebNotifyMethod&) = delete;

    // Hands the data on, with the control's automation object (may be null); 1 here.
    virtual std::int32_t Notify(NotifyData& data, IDispatch* control);

protected:
    void ShowError(std::int16_t code, unsigned style, const std::string& text = {},
                   long number = 0) const;

    WebMultiToolbar* toolbars = nullptr;
};

// Links through a Weft linking server: logs in to the application's class once per process
// (after a login that succeeded), then queries, sets data or opens a cursor on the data class,
// through the linking interfaces' slots. Both classes must be allowed (AllowedClasses); another
// is never created and gets -1010 with E_ACCESSDENIED.
class WebNotifyMethodCOM : public WebNotifyMethod
{
public:
    using WebNotifyMethod::WebNotifyMethod;
    std::int32_t Notify(NotifyData& data, IDispatch* control) override;
};

// The control's own handler: method "Z" shows the block's message in an information box (0);
// anything else is E_FAIL.
class WebNotifyMethodInternal : public WebNotifyMethod
{
public:
    using WebNotifyMethod::WebNotifyMethod;
    std::int32_t Notify(NotifyData& data, IDispatch* control) override;
};

// Calls the method the data name, with the argument as one text, on the running object of the
// component class; the class must be allowed. The result of the last step that ran: a class id
// that reads as none, a class not allowed (E_ACCESSDENIED), no running object, no IDispatch,
// or the call's name lookup.
class WebNotifyMethodX : public WebNotifyMethod
{
public:
    using WebNotifyMethod::WebNotifyMethod;
    std::int32_t Notify(NotifyData& data, IDispatch* control) override;
};
