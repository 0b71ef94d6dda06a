#pragma once

#include "MemBuffer.h"
#include "WebNotifyMethod.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class IDispatch;
class WebMultiToolbar;

inline constexpr std::string_view notify_block_start = "<START_NSNOTIFY>";
inline constexpr std::string_view notify_block_end = "<END_NSNOTIFY>";
inline constexpr std::string_view redirect_block_start = "<START_NSREDIRECT>";
inline constexpr std::string_view redirect_block_end = "<END_NSREDIRECT>";

// What a notify block tells the control to hand on. Texts are null where the block left the
// item out (or sent it empty); method and linking kind are 255 while unset.
struct NotifyData
{
    static constexpr unsigned char unset = 255;

    std::optional<std::string> application;
    std::optional<std::string> mode;
    unsigned char method = unset; // '1' query, '2' data, '3' cursor data, 'Z' message
    std::optional<std::string> arguments;
    std::optional<std::string> message;
    std::optional<std::string> cursor_descriptor;
    std::optional<std::string> table_record;
    std::optional<std::string> value_list;
    bool callback = false;
    std::optional<std::string> component_id;
    unsigned char linking_kind = unset; // '1' linking server, '2' none, '3' the control itself
    std::optional<std::string> application_class_id;
    std::optional<std::string> login_name;
    std::optional<std::string> login_password;
    std::optional<std::string> data_class_id;
    // Only the component call of component atoms fills these.
    std::optional<std::string> component_class_id;
    std::optional<std::string> method_name;
    std::optional<std::string> argument;

    friend bool operator==(const NotifyData&, const NotifyData&) = default;
};

// The target of a redirect block.
class RedirectURLData
{
public:
    RedirectURLData() = default;
    RedirectURLData(const RedirectURLData&) = delete;
    RedirectURLData& operator=(const RedirectURLData&) = delete;
    virtual ~RedirectURLData() = default;

    // Reads the URL and the type behind the start marker; false when an item does not fit the
    // text. An absent URL leaves the URL empty, an absent type leaves the type as it was.
    virtual bool Parse(std::string_view reply);
    // Appends the block; false, as the block's writers always answered.
    virtual bool Write(CBuffer& out) const;

    std::string GetUrl() const;
    void SetUrl(std::string_view url);

    CMemBuffer url;
    signed char notify_type = -1;
};

// One server reply that tells the control what to do: made by WebActionFactory, read by Parse,
// carried out by Execute.
class WebAction
{
public:
    virtual ~WebAction() = default;
    // Carries the action out for the toolbar list, with the control's own automation object
    // (null when the list runs it itself); the action's result.
    virtual std::int32_t Execute(WebMultiToolbar* list, IDispatch* control) = 0;
    // Reads the block at the start of the reply; false when it is not one this control can run.
    virtual bool Parse(std::string_view) { return false; }
    virtual bool Write(CBuffer&) const { return false; }
};

// A block that hands data to a linking server, or a message to the control.
class WebActionNotify : public WebAction
{
public:
    std::int32_t Execute(WebMultiToolbar* list, IDispatch* control) override;
    // False for a method or linking kind not listed, an item that runs past the text, or a
    // table record or value list that is broken or that the linking server could not be given.
    bool Parse(std::string_view reply) override;
    // Appends the block as Parse reads it; false, as the block's writers always answered.
    bool Write(CBuffer& out) const override;
    virtual void Clear() { data = NotifyData(); }
    virtual void Reset() { Clear(); }
    // The method of the linking kind, or none.
    virtual std::unique_ptr<WebNotifyMethod> CreateNotifyMethod(WebMultiToolbar* list);

    NotifyData data;
};

// A block that sends the control to another URL.
class WebActionRedirect : public WebAction
{
public:
    // Calls the control's RedirectURL with the URL and the type; without a control nothing is
    // called and the result is 1.
    std::int32_t Execute(WebMultiToolbar* list, IDispatch* control) override;
    bool Parse(std::string_view reply) override { return data.Parse(reply); }
    bool Write(CBuffer& out) const override { return data.Write(out); }

    RedirectURLData data;
};

class WebActionFactory
{
public:
    virtual ~WebActionFactory() = default;
    // The action whose start marker opens the reply (nothing may stand before it); none for any
    // other reply.
    virtual std::unique_ptr<WebAction> CreateFromReply(const char* reply) const;
    std::unique_ptr<WebAction> CreateFromReply(std::string_view reply) const;
};
