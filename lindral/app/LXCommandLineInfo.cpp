#include <app/LXCommandLineInfo.h>

#include <platform/AsciiText.h>

#include <algorithm>

namespace {

std::string without_quotes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

// Whether an argument that begins with "/" is a switch: an absolute path begins so too, so only
// the names this program knows are switches.
bool names_a_switch(std::string_view rest)
{
    for (const char* prefix : {"usr:", "com:", "ver:", "prj:", "opt:", "cfg:", "dir:"})
        if (rest.size() >= 4 && ascii_equal_ignoring_case(rest.substr(0, 4), prefix))
            return true;
    for (const char* name :
         {"RegServer", "UnregServer", "Embedding", "Automation", "nologo", "dde", "p", "pt"})
        if (ascii_equal_ignoring_case(rest, name))
            return true;
    return false;
}

// The local path a file URL names ("file:///a%20b.lxd", "file://localhost/..."), its
// percent-encoding undone, as the desktop hands a document to the program's "%u"; any other
// argument stays as it is, and a URL of another host is no local file.
std::string local_path_of(const std::string& argument)
{
    std::string_view rest(argument);
    if (!ascii_starts_with_ignoring_case(rest, "file://"))
        return argument;
    rest.remove_prefix(7);
    if (ascii_starts_with_ignoring_case(rest, "localhost/"))
        rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/')
        return argument;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const int high = i + 2 < rest.size() && rest[i] == '%' ? ascii_hex_value(rest[i + 1]) : -1;
        const int low = high >= 0 ? ascii_hex_value(rest[i + 2]) : -1;
        if (low >= 0 && (high != 0 || low != 0)) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            break;
        } else {
            path += rest[i];
        }
    }
    return path;
}

} // namespace

void LXCommandLineInfo::ParseParam(const std::string& param, bool is_switch, bool is_last)
{
    static_cast<void>(is_last);
    if (!is_switch) {
        // Printing to a printer names it after the file: printer, driver, port.
        if (shell_command == FilePrintTo && !file_name.empty()) {
            for (std::string* field : {&printer_name, &driver_name, &port_name})
                if (field->empty()) {
                    *field = param;
                    return;
                }
        }
        file_name = local_path_of(param);
        return;
    }
    const std::string head = param.substr(0, 4);
    const std::string rest = param.size() > 4 ? param.substr(4) : std::string();
    std::string* field = head == "usr:"   ? &user
                         : head == "com:" ? &company
                         : head == "ver:" ? &version
                         : head == "prj:" ? &model
                         : head == "opt:" ? &phase
                         : head == "cfg:" ? &configuration
                         : head == "dir:" ? &root
                                          : nullptr;
    if (field) {
        // A quoted root would become a folder name with quote characters in it.
        *field = without_quotes(rest);
        return;
    }
    if (ascii_equal_ignoring_case(param, "UnregServer"))
        mode = unregister_mode;
    else if (ascii_equal_ignoring_case(param, "RegServer"))
        mode = register_mode;
    else
        parse_standard(param);
}

void LXCommandLineInfo::parse_standard(const std::string& param)
{
    if (ascii_equal_ignoring_case(param, "Embedding")) {
        run_embedded = true;
        shell_command = FileNothing;
    } else if (ascii_equal_ignoring_case(param, "Automation")) {
        run_automated = true;
        shell_command = FileNothing;
    } else if (ascii_equal_ignoring_case(param, "nologo")) {
        show_splash = false;
    } else if (ascii_equal_ignoring_case(param, "p")) {
        shell_command = FilePrint;
    } else if (ascii_equal_ignoring_case(param, "pt")) {
        shell_command = FilePrintTo;
    } else if (ascii_equal_ignoring_case(param, "dde")) {
        shell_command = FileDDE;
    }
}

void LXCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool is_switch =
            !arg.empty() &&
            (arg[0] == '-' || (arg[0] == '/' && names_a_switch(std::string_view(arg).substr(1))));
        ParseParam(is_switch ? arg.substr(1) : arg, is_switch, i + 1 == args.size());
    }
}

bool LXCommandLineInfo::HasConnectionSwitches() const
{
    return !configuration.empty() && !user.empty() && !company.empty() && !version.empty() &&
           !model.empty();
}
