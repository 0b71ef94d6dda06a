/*
 * Routes downloads and URLs to the toolbar lists of the plug-in instances, whose records hang in
 * one linked list. A record joins that list when PluginSetWindow first gives it a window and
 * leaves it in PluginDestroyInstance. PluginNewStream, PluginWrite, PluginStreamAsFile and
 * PluginDestroyStream each judge a stream afresh by its URL's path, so the URL must stay the same
 * for the stream's life. PluginOpenUrl instead picks instances by top-level window, then by
 * thread, and at last takes the first.
 */
#include "PluginCore.h"

#include "UrlHelpers.h"
#include "WebAtom.h"
#include "WebMultiToolbar.h"
#include "WebToolBar.h"


#include <platform/AsciiText.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

PluginHost* host = nullptr;
PluginInstance* first_instance = nullptr;

// With no host set, the base class answers: no parent, no active window, thread 0. Callers
// therefore need no null test.
PluginHost& the_host()
{
    static PluginHost none;
    return host ? *host : none;
}

// The URL's path: behind the host, before the query and the fragment. Downloads are routed by
// what the path names, never by a host, query or fragment that happens to hold the same letters.
std::string_view url_path(std::string_view url)
{
    // npos is the largest value, so the minimum is the first mark present, or the whole text when
    // there is neither: h/a/b.kvd?x#y is cut to h/a/b.kvd.
    url = url.substr(0, std::min(url.find('?'), url.find('#')));
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return url;
    const std::size_t path = url.find('/', scheme + 3);
    return path == std::string_view::npos ? std::string_view{} : url.substr(path);
}

// The extension of the path's last segment, with its dot; empty when it has none.
std::string_view extension(std::string_view url)
{
    const std::string_view path = url_path(url);
    const std::size_t segment = path.rfind('/');
    // Searching only the last segment keeps a dot in a folder name out: /v1.2/list has no
    // extension.
    const std::string_view last = segment == std::string_view::npos ? path : path.substr(segment);
    const std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : last.substr(dot);
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words)
{
    for (const std::string_view word : words)
        if (text == word)
            return true;
    return false;
}

bool is_definition(std::string_view url)
{
    return is_one_of(extension(url), {".kvdc", ".kvd", ".atom", ".atm"});
}

bool is_image(std::string_view url)
{
    return is_one_of(extension(url), {".bmp", ".BMP"});
}

bool is_relation(std::string_view url)
{
    return is_one_of(extension(url), {".rel", ".REL"});
}

bool is_action(std::string_view url)
{
    // The word may stand anywhere in the path, folder names included, and its case counts.
    const std::string_view path = url_path(url);
    for (const std::string_view word :
         {"ExternalAction", "ExternalData", "IntegrateAction", "IntegrateData"})
        if (path.find(word) != std::string_view::npos)
            return true;
    return false;
}

WindowHandle top_level_of(WindowHandle window)
{
    if (window == 0)
        return 0;
    // A window system that answers a loop must not hang the control.
    for (int depth = 0; depth < 1000; ++depth) {
        const WindowHandle parent = the_host().ParentOf(window);
        if (parent == 0)
            return window;
        window = parent;
    }
    return window;
}

void take_window(PluginInstance& record)
{
    record.thread = the_host().CurrentThread();
    const WindowHandle top = top_level_of(record.handle);
    // A top-level window belongs to one record, the latest to take it; PluginOpenUrl picks by this
    // field.
    for (PluginInstance* other = first_instance; other; other = other->next)
        if (other != &record && other->top_level == top)
            other->top_level = 0;
    record.top_level = top;
    PluginInstance** place = &first_instance;
    // A record already linked keeps its place, so a change of window neither links it twice nor
    // reorders the list.
    for (; *place; place = &(*place)->next)
        if (*place == &record)
            return;
    *place = &record;
}

} // namespace

PluginInstance::PluginInstance() : toolbars(std::make_unique<WebMultiToolbar>())
{
    toolbars->SetPluginInstance(this);
}

PluginInstance::~PluginInstance() = default;

void SetPluginHost(PluginHost* new_host)
{
    host = new_host;
}

std::int16_t PluginInitialize()
{
    first_instance = nullptr;
    return NPERR_NO_ERROR;
}

void PluginShutdown() {}

PluginInstance* PluginFirstInstance()
{
    return first_instance;
}

std::int16_t PluginDestroyInstance(PluginHandle* instance)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    PluginInstance* record = instance->record;
    // A handle whose record is already gone counts as success, so destroying twice does nothing
    // the second time.
    if (!record)
        return NPERR_NO_ERROR;
    // Unlinking comes before the delete, so later walks of the list do not meet a freed record. A
    // record that never got a window is not found here.
    for (PluginInstance** place = &first_instance; *place; place = &(*place)->next)
        if (*place == record) {
            *place = record->next;
            break;
        }
    record->next = nullptr;
    delete record;
    instance->record = nullptr;
    return NPERR_NO_ERROR;
}

std::int16_t PluginSetWindow(PluginHandle* instance, const PluginWindow* window)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    if (!window || window->window == 0)
        return NPERR_INVALID_PARAM;
    PluginInstance* record = instance->record;
    if (!record)
        return NPERR_NO_ERROR;
    if (record->handle == 0) {
        record->window = *window;
        record->handle = window->window;
        take_window(*record);
        return NPERR_NO_ERROR;
    }
    // The same window again changes nothing, the stored position and size included.
    if (record->handle == window->window)
        return NPERR_NO_ERROR;
    record->window = *window;
    // The box goes over the old window, so it is shown before the handle is replaced.
    the_host().ShowError(record->handle, -1040);
    record->handle = window->window;
    take_window(*record);
    return NPERR_NO_ERROR;
}

std::int16_t PluginNewStream(PluginHandle* instance, std::string_view mime_type,
                             DownloadStream* stream, bool, std::uint16_t* type)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    PluginInstance* record = instance->record;
    if (!record || !record->toolbars || !stream || !type)
        return NPERR_NO_ERROR;
    *type = NP_NORMAL;
    const std::string mime(mime_type);
    if (ascii_equal_ignoring_case(mime, "application/KVDNComponent")) {
        record->component = 1;
        return NPERR_NO_ERROR;
    }
    // Only the first nine characters are compared, so parameters behind the type, such as a
    // charset, do not matter.
    if (mime_type.substr(0, 9) == "text/html" || is_image(stream->url) ||
        is_relation(stream->url)) {
        *type = NP_ASFILE;
        return NPERR_NO_ERROR;
    }
    if (is_action(stream->url))
        return NPERR_NO_ERROR;
    return NPERR_NO_DATA;
}

std::int32_t PluginWriteReady(PluginHandle*, DownloadStream*)
{
    return 268435455;
}

std::int32_t PluginWrite(PluginHandle* instance, DownloadStream* stream, long offset,
                         std::string_view chunk)
{
    const auto length = static_cast<std::int32_t>(chunk.size());
    // Claims the whole chunk even when there is no list to take it, so that the caller sees it as
    // consumed.
    if (!instance || !instance->record || !instance->record->toolbars || !stream)
        return length;
    WebMultiToolbar& list = *instance->record->toolbars;
    // Definitions are handed on chunk by chunk. This test comes first, so an action word in a
    // definition's path does not matter here. Action chunks are not stored: the result tells the
    // caller to collect them.
    if (is_definition(stream->url))
        list.OnDefinitionData(stream, chunk, offset, stream->url);
    else if (is_action(stream->url))
        return PluginWriteCollected;
    else
        stream->reply.append(chunk);
    return length;
}

std::int16_t PluginDestroyStream(PluginHandle* instance, DownloadStream* stream,
                                 std::int16_t reason)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    if (!stream)
        return NPERR_NO_ERROR;
    WebMultiToolbar* list = instance->record ? instance->record->toolbars.get() : nullptr;
    if (is_definition(stream->url) && list) {
        // The definition's toolbars are built once, from the whole text.
        list->OnDefinitionEnd(stream, stream->url, reason == NPRES_DONE);
    } else if (!is_action(stream->url) && list && reason == NPRES_DONE && !stream->reply.empty()) {
        // Handed on whole; a reply that broke off is no reply.
        const std::string reply = std::move(stream->reply);
        // A moved-from string has unspecified content; clearing it makes a second close of the
        // stream find no reply.
        stream->reply.clear();
        list->HandleServerReply(reply, stream->url);
    }
    // Answered even without a record or after a break, and ahead of the manager.
    if (is_action(stream->url))
        return PluginStreamServerActions;
    if (stream->notification && stream->notification->manager)
        return PluginStreamToManager;
    return NPERR_NO_ERROR;
}

void PluginStreamAsFile(PluginHandle* instance, DownloadStream* stream, const char* file_name)
{
    if (!instance || !instance->record || !instance->record->toolbars || !stream || !file_name)
        return;
    WebMultiToolbar& list = *instance->record->toolbars;
    const std::string& url = stream->url;
    if (is_image(url)) {
        WebAtom* atom = nullptr;
        std::string address = url;
        std::string query;
        std::string number_text;
        if (SplitAtQuery(address, query) && GetQueryParam(query, "WATOM_PTR", number_text)) {
            long number = 0;
            const char* end = number_text.data() + number_text.size();
            const auto parsed = std::from_chars(number_text.data(), end, number);
            // The whole value must be a number: 12x stops before the end and is dropped, and the
            // image is then announced to the toolbars instead.
            if (parsed.ec == std::errc() && parsed.ptr == end)
                atom = WebAtom::FromNumber(number);
        }
        if (atom) {
            atom->SetImage(file_name);
        } else {
            // The notice lives only for this call, so a receiver must copy what it keeps.
            const WebAtom::ImageNotice notice{file_name, url};
            list.NotifyToolbars(WebAtom::ImageArrived, &notice);
        }
    } else if (is_relation(url)) {
        const std::string_view ext = extension(url);
        std::string definition = url;
        // Searches backwards from the query or fragment, so a .rel inside those is not hit:
        // t/main.rel?v=2 becomes t/main.kvdc?v=2, with the query kept.
        const std::size_t at = url.rfind(ext, std::min(url.find('?'), url.find('#')));
        definition.replace(at, ext.size(), ".kvdc");
        std::vector<WebToolBar*> toolbars;
        list.CollectToolbars(definition, toolbars);
        for (WebToolBar* toolbar : toolbars)
            toolbar->LoadDropRules(file_name);
    }
}

void PluginUrlNotify(PluginHandle* instance, std::string_view, std::int16_t reason,
                     const UrlNotification* notification)
{
    if (!instance || !instance->record || !instance->record->toolbars || !notification ||
        reason != NPRES_DONE || notification->text.empty())
        return;
    WebMultiToolbar& list = *instance->record->toolbars;
    if (list.FindToolbarExact(notification->text))
        list.ReloadToolbar(notification->text);
}

void PluginOpenUrl(std::string_view url, std::uintptr_t thread)
{
    const std::string encoded = PrepareUrlText(url);
    const WindowHandle active = the_host().ActiveWindow();
    bool taken = false;
    // The test for 0 matters: take_window clears top_level to 0 in records that lost their
    // top-level window to another, and those must not match when no window is active.
    for (PluginInstance* record = first_instance; record; record = record->next)
        if (active != 0 && record->top_level == active && record->toolbars &&
            record->toolbars->OpenUrl(encoded, nullptr, nullptr))
            taken = true;
    // Reached only when no record took the URL above. Every instance of the thread is asked, even
    // after one has taken it, and one that refused above may be asked again.
    if (!taken && thread != 0)
        for (PluginInstance* record = first_instance; record; record = record->next)
            if (record->thread == thread && record->toolbars &&
                record->toolbars->OpenUrl(encoded, nullptr, nullptr))
                taken = true;
    // Last resort: the first instance in the list, whose answer is ignored.
    if (!taken && first_instance && first_instance->toolbars)
        first_instance->toolbars->OpenUrl(encoded, nullptr, nullptr);
}
