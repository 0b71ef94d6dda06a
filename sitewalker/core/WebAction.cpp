/*
 * Turns a server reply that opens with a notify or redirect marker into an action object and
 * carries it out. WebActionFactory looks at the marker alone and returns an empty action; Parse
 * must then fill its data before Execute has anything to work with. A notify action passes its
 * data to the WebNotifyMethod that its linking kind selects, while a redirect calls the control
 * through IDispatch. Write emits the counted items in the order in which Parse reads them, so the
 * two have to be changed together.
 */
#include "WebAction.h"

#include "DataSet.h"
#include "WebNotifyMethod.h"

#include <com/DispCall.h>
#include <com/Variant.h>

namespace {

// The items of a block in turn; an item that does not fit the text breaks the block.
struct BlockReader : CountedStringReader
{
    // The first character of the next item, or `absent`.
    unsigned char character(unsigned char absent)
    {
        const std::optional<std::string> item = next();
        return item ? static_cast<unsigned char>((*item)[0]) : absent;
    }
};

void put(std::string& items, const std::optional<std::string>& text)
{
    // An absent text is still written, as an empty item: items are told apart by position alone,
    // and leaving one out would shift those behind it.
    AppendCountedString(items, text ? std::string_view(*text) : std::string_view());
}

void put(std::string& items, unsigned char character)
{
    const char one = static_cast<char>(character);
    AppendCountedString(items, std::string_view(&one, 1));
}

// The linking server is handed both texts whole; a record it could not be given is no record.
bool data_set_fits(const NotifyData& data)
{
    // Both texts are parsed into throwaway objects merely to see whether that works; `data` keeps
    // the original text. An absent text passes.
    if (data.table_record) {
        TableRecord record;
        if (record.ReadFrom(*data.table_record) < 0)
            return false;
    }
    if (data.value_list) {
        ValueList values;
        if (values.ReadFrom(*data.value_list) < 0 || !values.ToHeadedText())
            return false;
    }
    return true;
}

} // namespace

bool WebActionNotify::Parse(std::string_view reply)
{
    // Drops what an earlier Parse left, so that items this block does not carry stay null.
    Clear();
    // Only the length is checked here, so that substr cannot throw. That the reply opens with the
    // marker is established by CreateFromReply.
    if (reply.size() < notify_block_start.size())
        return false;
    BlockReader reader{{reply.substr(notify_block_start.size())}};
    bool result = true;
    data.application = reader.next();
    data.mode = reader.next();
    data.method = reader.character(NotifyData::unset);
    switch (data.method) {
    case '1':
        data.arguments = reader.next();
        break;
    case '2':
        data.table_record = reader.next();
        data.value_list = reader.next();
        break;
    case '3':
        data.callback = reader.character('N') == 'Y';
        data.cursor_descriptor = reader.next();
        data.table_record = reader.next();
        data.value_list = reader.next();
        data.component_id = reader.next();
        break;
    case 'Z':
        data.message = reader.next();
        break;
    default:
        // Reading goes on after an unknown method, so the linking kind is taken from the very next
        // item, but the result stays false. `data` then holds whatever was read, and a caller
        // should use it only after true.
        result = false;
    }
    data.linking_kind = reader.character(NotifyData::unset);
    switch (data.linking_kind) {
    case '1':
        data.application_class_id = reader.next();
        data.login_name = reader.next();
        data.login_password = reader.next();
        data.data_class_id = reader.next();
        break;
    case '2':
    case '3':
        break;
    default:
        result = false;
    }
    // A broken block is noticed here, once for all items, rather than after each read. The
    // costlier trial parse of the data set runs only when everything before it succeeded.
    return result && !reader.broken && data_set_fits(data);
}

bool WebActionNotify::Write(CBuffer& out) const
{
    out.AppendText(std::string(notify_block_start).c_str());
    // The items are gathered in one string and appended with an explicit length, so a zero byte
    // inside a text does not end the block early.
    std::string items;
    put(items, data.application);
    put(items, data.mode);
    put(items, data.method);
    switch (data.method) {
    case '1':
        put(items, data.arguments);
        break;
    case '2':
        put(items, data.table_record);
        put(items, data.value_list);
        break;
    case '3':
        put(items, static_cast<unsigned char>(data.callback ? 'Y' : 'N'));
        put(items, data.cursor_descriptor);
        put(items, data.table_record);
        put(items, data.value_list);
        put(items, data.component_id);
        break;
    case 'Z':
        put(items, data.message);
        break;
    default:
        break;
    }
    put(items, data.linking_kind);
    if (data.linking_kind == '1') {
        put(items, data.application_class_id);
        put(items, data.login_name);
        put(items, data.login_password);
        put(items, data.data_class_id);
    }
    out.Append(items.data(), static_cast<std::int32_t>(items.size()));
    out.AppendText(std::string(notify_block_end).c_str());
    return false;
}

std::unique_ptr<WebNotifyMethod> WebActionNotify::CreateNotifyMethod(WebMultiToolbar* list)
{
    switch (data.linking_kind) {
    case '1':
        return std::make_unique<WebNotifyMethodCOM>(list);
    case '3':
        return std::make_unique<WebNotifyMethodInternal>(list);
    // Kind '2' ends here as well as an unset one; Execute answers both with 1 and notifies nobody.
    default:
        return nullptr;
    }
}

std::int32_t WebActionNotify::Execute(WebMultiToolbar* list, IDispatch* control)
{
    std::unique_ptr<WebNotifyMethod> method = CreateNotifyMethod(list);
    if (!method)
        return 1;
    return method->Notify(data, control);
}

std::string RedirectURLData::GetUrl() const
{
    // The buffer may hold no data at all, and building a string from a null pointer is undefined.
    return url.GetData() ? std::string(url.GetData(), std::size_t(url.GetLength())) : std::string();
}

void RedirectURLData::SetUrl(std::string_view text)
{
    url.Assign(text.data(), static_cast<std::int32_t>(text.size()));
}

bool RedirectURLData::Parse(std::string_view reply)
{
    if (reply.size() < redirect_block_start.size())
        return false;
    BlockReader reader{{reply.substr(redirect_block_start.size())}};
    const std::optional<std::string> target = reader.next();
    // An absent URL overwrites the old one with an empty text, whereas an absent type further down
    // keeps the value of notify_type, which starts as -1.
    SetUrl(target ? std::string_view(*target) : std::string_view());
    const std::optional<std::string> type = reader.next();
    if (type)
        notify_type = static_cast<signed char>((*type)[0]);
    return !reader.broken;
}

bool RedirectURLData::Write(CBuffer& out) const
{
    out.AppendText(std::string(redirect_block_start).c_str());
    std::string items;
    const std::string target = GetUrl();
    AppendCountedString(items, target);
    // The type travels as one raw byte, not as decimal text: -1 is written as byte 255 and Parse's
    // cast to signed char makes it -1 again.
    const char type = static_cast<char>(notify_type);
    AppendCountedString(items, std::string_view(&type, 1));
    out.Append(items.data(), static_cast<std::int32_t>(items.size()));
    out.AppendText(std::string(redirect_block_end).c_str());
    return false;
}

std::int32_t WebActionRedirect::Execute(WebMultiToolbar*, IDispatch* control)
{
    if (!control)
        return 1;
    DISPID member = DISPID_UNKNOWN;
    // The method is looked up by name on each call. A failure here or in the call below is
    // returned as its HRESULT, through the same value that otherwise carries the control's own
    // answer.
    HRESULT hr = DispGetIDOfName(control, "RedirectURL", member);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    hr = DispCallMethod(control, member,
                        {VARIANT::Bstr(data.GetUrl()), VARIANT::I2(data.notify_type)}, &result);
    if (FAILED(hr))
        return hr;
    // An answer of type VT_I4 is read as 32 bits, otherwise the 16-bit field is taken.
    return result.vt() == VT_I4 ? result.lVal() : result.iVal();
}

std::unique_ptr<WebAction> WebActionFactory::CreateFromReply(const char* reply) const
{
    // A string_view must not be built from a null pointer, so null is answered before the other
    // overload is called.
    if (!reply)
        return nullptr;
    return CreateFromReply(std::string_view(reply));
}

std::unique_ptr<WebAction> WebActionFactory::CreateFromReply(std::string_view reply) const
{
    // substr shortens itself to the reply's length, so a reply shorter than the marker simply
    // compares unequal.
    if (reply.substr(0, notify_block_start.size()) == notify_block_start)
        return std::make_unique<WebActionNotify>();
    if (reply.substr(0, redirect_block_start.size()) == redirect_block_start)
        return std::make_unique<WebActionRedirect>();
    return nullptr;
}
