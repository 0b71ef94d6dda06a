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
        file_name = param;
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
