#pragma once

#include <com/ComPtr.h>
#include <com/ControlHosting.h>
#include <com/IDispatch.h>

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <string>

// The window through which the program drives the navigator control in the portal tab. Every
// call asks the control now in the window for the member's dispatch id by name, then gets, sets
// or invokes it, so a control replaced in the window is served as the first was. A name the
// control does not know is logged (error 27) on each call and the call is skipped: a getter
// answers empty (0), a method with a result answers -1.
class CSitewalker : public QWidget
{
public:
    // The navigator control's class.
    static constexpr CLSID control_class = make_guid("8E64C025-80C6-11D0-9263-00C0D15700EA");

    explicit CSitewalker(QWidget* parent = nullptr);
    // Ends the control's window with this one.
    ~CSitewalker() override;

    // Makes the control by its class, without stored state or licence, and puts its window in
    // this one at the rectangle given (in `parent`'s coordinates); `parent` and `id` place and
    // name this window. False when the class is not registered or the control has no window.
    bool Create(const QRect& area, QWidget* parent, int id);

    // The control hosted in this window; null for none.
    void set_control(IDispatch* control);
    IDispatch* control() const { return hosted.get(); }

    // The member's id, or DISPID_UNKNOWN (logged) when the control has no such member.
    DISPID GetDispatchId(const char* name);

    void SetSrc(const std::string& value);
    std::string GetTarget();
    void SetTarget(const std::string& value);
    std::string GetUsername();
    void SetUsername(const std::string& value);
    std::string GetProtocolName();
    void SetAutoSize(std::int32_t value);
    void SetLookType(std::int16_t value);
    void SetRequestSenderCLSID(const std::string& value);

    void GoToUrl(const VARIANT& url);
    void GetNextDataAsync(const VARIANT& data, std::int32_t number);
    std::int32_t RedirectURL(const std::string& url, std::int16_t mode);
    void Connect();
    // The control's six arguments: source, target, user name, protocol, ISAPI path and version.
    std::int32_t AddToolbar(const std::string& src, const std::string& target,
                            const std::string& username, const std::string& protocol_name,
                            const std::string& isapi_dll_path, std::int32_t version);
    void ActivateToolbar(std::int32_t toolbar);
    void SetExternalMgr(IDispatch* manager);
    void RefreshToolbar(const std::string& toolbar);
    std::int32_t CallComponent(const std::string& a, const std::string& b, const std::string& c,
                               const std::string& d, IDispatch* caller);
    void SetActiveMode(std::int16_t mode);
    std::int32_t AddToolbarSpecial(const std::string& a, const std::string& b);

protected:
    // The control's window fills this one.
    void resizeEvent(QResizeEvent* event) override;

private:
    // The property's value; empty when the name is unknown.
    VARIANT get(const char* name);
    void put(const char* name, VARIANT value);
    // Invokes the method with the arguments in call order; `answered` false when the name is
    // unknown.
    VARIANT call(const char* name, std::initializer_list<VARIANT> args, bool* answered = nullptr);
    std::int32_t call_for_number(const char* name, std::initializer_list<VARIANT> args);

    ComPtr<IDispatch> hosted;
    ComPtr<IHostedControl> windowed; // the hosting side of a control made by Create
};
