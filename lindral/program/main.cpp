// lindral: the workplace program. The application object does the work; main() only makes the
// Qt application and passes the arguments on.
#include <app/CLindralApp.h>
#include <app/ProgramServices.h>

#include <QApplication>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    // The font database takes milliseconds to fill from fontconfig, and the main frame's first
    // text needs it: filled beside the steps before it (its functions are thread-safe), it is
    // ready or nearly so by then. Fontconfig's own start, reading its configuration files, takes
    // most of that and needs no Qt, so it begins before the Qt application is made; the
    // database, which needs the application, once it is. Joined when the program ends.
    std::latch application_made(1);
    std::jthread fonts([&application_made] {
        static_cast<void>(FcInit());
        application_made.wait();
        static_cast<void>(QFontDatabase::families());
    });
    // The web engine of the information pane shares its GL contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qt(argc, argv);
    application_made.count_down();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    InstallProgramServices();
    CLindralApp app(qt);
    return app.Run(args);
}
