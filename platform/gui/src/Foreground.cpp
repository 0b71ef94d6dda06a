#include <platform/Foreground.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cstdint>

namespace {

// The time of the user's action in an X11 startup id ("..._TIME<decimal>"); 0 when it has none.
std::uint32_t startup_time(const std::string& startup_id)
{
    const std::size_t at = startup_id.rfind("_TIME");
    if (at == std::string::npos)
        return 0;
    std::uint64_t time = 0;
    std::size_t i = at + 5;
    for (; i < startup_id.size() && startup_id[i] >= '0' && startup_id[i] <= '9'; ++i) {
        time = time * 10 + std::uint64_t(startup_id[i] - '0');
        if (time > 0xffffffffu)
            return 0;
    }
    return i == at + 5 ? 0 : std::uint32_t(time);
}

// The window manager weighs an activation by the time of the user's last action in this
// program: the action that started the other process counts as one.
void take_user_time(QWidget* window, std::uint32_t time)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = window->screen();
    if (!native || !screen || time == 0)
        return;
    using SetTime = void (*)(QScreen*, std::uint32_t);
    for (const char* resource : {"setapptime", "setappusertime"})
        if (const auto set = native->nativeResourceFunctionForScreen(resource))
            reinterpret_cast<SetTime>(reinterpret_cast<void*>(set))(screen, time);
}

} // namespace

void BringWindowToFront(QWidget* window, const std::string& startup_id)
{
    if (!window)
        return;
    const QString platform = QGuiApplication::platformName();
    if (!startup_id.empty()) {
        if (platform == QLatin1String("xcb"))
            take_user_time(window, startup_time(startup_id));
        else if (platform.startsWith(QLatin1String("wayland")))
            // Qt's Wayland client activates with the token it finds there.
            qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(startup_id));
    }
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (QWindow* handle = window->windowHandle())
        handle->requestActivate();
}

std::string DesktopStartupId()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Qt takes the id out of the environment when it connects to the display.
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        const char* id =
            native ? static_cast<const char*>(native->nativeResourceForIntegration("startupid"))
                   : nullptr;
        if (id && *id)
            return id;
        return qEnvironmentVariable("DESKTOP_STARTUP_ID").toStdString();
    }
    return qEnvironmentVariable("XDG_ACTIVATION_TOKEN").toStdString();
}
