#include <document/aStarter.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/ObjectContainer.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/pxbApplicationObject.h>
#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <platform/AsciiText.h>
#include <platform/Shell.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The string with its one "%s" replaced by the text, which is never read as a format.
std::string message(unsigned id, const std::string& inserted)
{
    std::string text = cResString(id).get_text();
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, inserted);
    return text;
}

// A regular file that may be executed.
bool is_executable_file(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

aStarter::aStarter(const OC_Document* record) : lxSubscriber(record)
{
    subscribe(types::start_file_based_activity, nullptr);
    subscribe(types::start_application, nullptr);
    subscribe(types::execute_workitem_event, nullptr);
    subscribe(types::external_application, nullptr);
}

aStarter::~aStarter() = default;

void aStarter::process(sEvent& event)
{
    if (!is_same_document(&event))
        return;
    if (event.is_of_type(types::start_file_based_activity) ||
        event.is_of_type(types::external_application)) {
        start_file(event.get_value(keys::argument).get_string());
    } else if (event.is_of_type(types::start_application)) {
        // The application is one of this starter's own record, whichever document is active.
        OC_Document* own = ObjectCore::exists()
                               ? ObjectCore::instance().find_document_by_stamp(context.get())
                               : nullptr;
        sElement* target =
            own ? resolve_context(own->get_container(), event.get_member(types::context))
                : nullptr;
        if (auto* application = dynamic_cast<pxbApplicationObject*>(target))
            static_cast<void>(application->start_node(application));
    }
}

// What the starter tells the user (a missing file, a program that would not start) is shown only:
// none of it is a fault of the program, so none of it goes into the diagnostic log.
void aStarter::start_file(const std::string& path)
{
    if (path.empty()) {
        show_notice(message(string_ids::CannotOpenMissing, "\"\""));
        return;
    }
    // Paths from the back end may still use backslashes.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (extension.empty() || ascii_equal_ignoring_case(extension, "EXE") ||
        ascii_equal_ignoring_case(extension, "BAT") ||
        ascii_equal_ignoring_case(extension, "COM")) {
        // Only a program file is started, and with its whole path as the program.
        if (!is_executable_file(path) || !ShellStartProgram(path))
            show_notice(message(string_ids::CannotRun, name));
        return;
    }
    if (ObjectCore::exists() ? ObjectCore::instance().document_exists(path)
                             : ::access(path.c_str(), F_OK) == 0) {
        if (!ShellOpenDocument(path))
            show_notice(message(string_ids::CannotOpenAssociated, path));
        return;
    }
    show_notice(message(string_ids::CannotOpenMissing, path));
}
