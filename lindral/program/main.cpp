// lindral: the workplace program. The application object does the work; main() only sets the heap
// up, makes the Qt application and passes the arguments on.
#include <app/CLindralApp.h>
#include <app/ProgramServices.h>
#include <model/core/ProgramHeap.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char usage[] =
    "Usage: lindral [switches] [document.lxd | file URL]\n"
    "The workplace of the ERP back end: its menus and sessions, the process models, the\n"
    "portal's navigator and the user's shortcuts in one window.\n"
    "\n"
    "Signing on (all five sign a new document on without the wizard):\n"
    "  -cfg:<file>      the client configuration\n"
    "  -usr:<user>      the user\n"
    "  -com:<company>   the company\n"
    "  -ver:<version>   the release of the back end\n"
    "  -prj:<model>     the process model\n"
    "  -opt:<phase>     the phase of the model\n"
    "  -dir:<folder>    the root folder of the installation\n"
    "\n"
    "Other switches (also written with \"/\", in any letter case):\n"
    "  -nologo          no splash screen\n"
    "  -p <document>    print the document's business process\n"
    "  -pt <document> <printer> <driver> <port>\n"
    "                   print it on the printer named\n"
    "  -RegServer       register the program's automation server and document type\n"
    "  -UnregServer     remove what -RegServer wrote\n"
    "  -Embedding, -Automation, -dde\n"
    "                   started by a client program or the desktop\n"
    "  --help           show this text\n"
    "  --version        show the program's version\n";

// --help and --version answer on the terminal, without a display.
bool answered_on_terminal(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lindral %s\n", LINDRAL_PRODUCT_VERSION);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (answered_on_terminal(argc, argv))
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    // Before the first large block: the document's trees of objects live on this heap.
    program_heap::tune();
    // No Qt::AA_ShareOpenGLContexts here: with it the application makes a GL context at once,
    // loading the GL driver and its threads before the first window. The information pane's web
    // engine sets up the shared context it needs when its module is first loaded.
    QApplication qt(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // The font database takes milliseconds to fill from fontconfig, and the main frame's first
    // text needs it: filled beside the steps before it (its functions are thread-safe), it is
    // ready or nearly so by then. The first metrics of the application's font then have the
    // database look up the font's fallback families, a search through every installed font
    // that the database keeps for all threads: done here, the main frame's first text finds
    // them known. (The font itself is loaded for each thread apart.) Joined when the program
    // ends.
    std::jthread fonts([] {
        static_cast<void>(QFontDatabase::families());
        static_cast<void>(QFontMetrics(QGuiApplication::font()).height());
    });
    InstallProgramServices();
    CLindralApp app(qt);
    return app.Run(args);
}
