#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class IDispatch;
class WebMultiToolbar;

// The core that drives a control's toolbars, in the shape of a browser plug-in: instances with a
// window, and streams that are opened, written, handed over as files and closed. The control
// plays the browser: it creates one instance per control, gives it its window, and feeds every
// download into the stream operations, which route it by the kind of the URL's path to the
// toolbar list. Results are the plug-in interface's error numbers. UI thread only.

using WindowHandle = std::intptr_t; // 0: no window

// What the core needs of the window system and the user: replaced by the control's host layer,
// and by tests.
class PluginHost
{
public:
    virtual ~PluginHost() = default;
    virtual WindowHandle ParentOf(WindowHandle) const { return 0; }
    virtual WindowHandle ActiveWindow() const { return 0; }
    virtual std::uintptr_t CurrentThread() const { return 0; }
    // The error box over the instance's window.
    virtual void ShowError(WindowHandle, std::int16_t) {}
};

inline constexpr std::int16_t NPERR_NO_ERROR = 0;
inline constexpr std::int16_t NPERR_INVALID_INSTANCE_ERROR = 2;
inline constexpr std::int16_t NPERR_INVALID_PARAM = 9;
inline constexpr std::int16_t NPERR_NO_DATA = 12;
inline constexpr std::uint16_t NP_NORMAL = 1;
// PluginDestroyStream's reasons: the whole stream arrived, or it broke off.
inline constexpr std::int16_t NPRES_DONE = 0;
inline constexpr std::int16_t NPRES_NETWORK_ERR = 1;
inline constexpr std::uint16_t NP_ASFILE = 3;
// PluginWrite: the reply is collected and read at the stream's end.
inline constexpr std::int32_t PluginWriteCollected = -32015;
// PluginDestroyStream: read the collected reply as server actions, or hand it to the manager.
inline constexpr std::int16_t PluginStreamServerActions = static_cast<std::int16_t>(33521);
inline constexpr std::int16_t PluginStreamToManager = static_cast<std::int16_t>(33520);

struct PluginWindow
{
    WindowHandle window = 0;
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
};

// What a background request wants done with its answer.
struct UrlNotification
{
    std::string text;
    IDispatch* manager = nullptr; // not owned
};

struct DownloadStream
{
    std::string url;
    UrlNotification* notification = nullptr; // not owned
    std::uint16_t type = NP_NORMAL;
    // A reply that is neither a definition nor server actions, kept until the stream ends: the
    // network may split one block of it anywhere.
    std::string reply;
};

// One control's record in the core.
struct PluginInstance
{
    PluginInstance();
    ~PluginInstance();

    PluginWindow window;
    std::int16_t mode = 0;
    std::int16_t component = 0;
    std::unique_ptr<WebMultiToolbar> toolbars;
    PluginInstance* next = nullptr;
    WindowHandle handle = 0;
    WindowHandle top_level = 0;
    std::uintptr_t thread = 0;
};

// The instance handle the control's window works with (the browser's NPP): it points to the
// record, which PluginDestroyInstance deletes and clears.
struct PluginHandle
{
    PluginInstance* record = nullptr;
};

void SetPluginHost(PluginHost* host); // not owned; null: no window system
std::int16_t PluginInitialize();
void PluginShutdown();
// The instance list in order, for the control's host layer.
PluginInstance* PluginFirstInstance();

std::int16_t PluginDestroyInstance(PluginHandle* instance);
std::int16_t PluginSetWindow(PluginHandle* instance, const PluginWindow* window);
std::int16_t PluginNewStream(PluginHandle* instance, std::string_view mime_type,
                             DownloadStream* stream, bool seekable, std::uint16_t* type);
std::int32_t PluginWriteReady(PluginHandle* instance, DownloadStream* stream);
std::int32_t PluginWrite(PluginHandle* instance, DownloadStream* stream, long offset,
                         std::string_view chunk);
std::int16_t PluginDestroyStream(PluginHandle* instance, DownloadStream* stream,
                                 std::int16_t reason);
void PluginStreamAsFile(PluginHandle* instance, DownloadStream* stream, const char* file_name);
void PluginUrlNotify(PluginHandle* instance, std::string_view url, std::int16_t reason,
                     const UrlNotification* notification);
void PluginOpenUrl(std::string_view url, std::uintptr_t thread);
