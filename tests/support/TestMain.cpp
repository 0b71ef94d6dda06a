// The one main() of the test programs. What it makes before the tests run is chosen when the
// support library is built:
//   TEST_APPLICATION 0  nothing: plain GoogleTest
//                    1  a QCoreApplication (the bus and timers)
//                    2  a QGuiApplication (user input that must wait out a call)
//                    3  a QApplication (widgets)
//   TEST_PRIVATE_BUS 1  the program starts itself again under dbus-run-session when no session
//                       bus was given, so that no test ever talks on the user's bus (CTest
//                       already runs such tests under dbus-run-session)
// Programs with a screen run headless on the offscreen platform unless QT_QPA_PLATFORM names
// another one (xvfb-run for real windows).
#if TEST_APPLICATION == 1
#include <QCoreApplication>
#elif TEST_APPLICATION == 2
#include <QGuiApplication>
#elif TEST_APPLICATION == 3
#include <QApplication>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
#if TEST_PRIVATE_BUS
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        ::execvp("dbus-run-session", args.data());
        return 127;
    }
#endif
#if TEST_APPLICATION >= 2
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
#if TEST_APPLICATION == 3
    // The web engine runs no sandbox for root (CI runs as root). Its GL contexts are shared as
    // the program has them: set up when the engine is first loaded, not before the application.
    if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
#endif
#if TEST_APPLICATION == 1
    QCoreApplication app(argc, argv);
#elif TEST_APPLICATION == 2
    QGuiApplication app(argc, argv);
#elif TEST_APPLICATION == 3
    QApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
