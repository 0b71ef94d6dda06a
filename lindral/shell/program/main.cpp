// lindral: the workplace program. The application object does the work; main() only makes the
// Qt application and passes the arguments on.
#include <shell/app/CLindralApp.h>

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // The show command the system would pass: minimized when asked by LINDRAL_SHOW_COMMAND.
    int show_command = 1;
    if (const char* show = std::getenv("LINDRAL_SHOW_COMMAND"))
        show_command = std::atoi(show);
    CLindralApp app(qt);
    return app.Run(args, show_command);
}
