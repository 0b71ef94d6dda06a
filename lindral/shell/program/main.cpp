// lindral: the workplace program. The application object does the work; main() only makes the
// Qt application and passes the arguments on.
#include <shell/app/CLindralApp.h>
#include <shell/app/ProgramServices.h>

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    InstallProgramServices();
    CLindralApp app(qt);
    return app.Run(args);
}
