// lindral: the workplace program. The application object does the work; main() only makes the
// Qt application and passes the arguments on.
#include <app/CLindralApp.h>
#include <app/ProgramServices.h>

#include <QApplication>
#include <QFontDatabase>

#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    // The web engine of the information pane shares its GL contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qt(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // The font database takes milliseconds to fill from fontconfig, and the main frame's first
    // text needs it: filled beside the steps before it (its functions are thread-safe), it is
    // ready or nearly so by then. Joined when the program ends.
    std::jthread fonts([] { static_cast<void>(QFontDatabase::families()); });
    InstallProgramServices();
    CLindralApp app(qt);
    return app.Run(args);
}
