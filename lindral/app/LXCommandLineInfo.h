#pragma once

#include <string>
#include <vector>

// The program's command line: the standard switches of the document/view framework (a file to
// open, -Embedding, -Automation, -nologo, -dde, and the print switches -p (print the file) and
// -pt (print the file to the printer, driver and port named after it)) and the program's own: the
// sign-on switches "cfg:", "usr:", "com:", "ver:", "prj:", "opt:", the root folder "dir:" and the
// registration switches "RegServer" and "UnregServer" (any letter case).
class LXCommandLineInfo
{
public:
    enum Mode : int { register_mode = 0, unregister_mode = 1, run_mode = 2 };
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, FileNothing };

    // `param` without its "/" or "-" when `is_switch`.
    void ParseParam(const std::string& param, bool is_switch, bool is_last);
    // Every argument after the program name, in order.
    void ParseCommandLine(const std::vector<std::string>& args);
    // True when the five switches of a complete sign-on are all given (phase and root folder
    // are not needed).
    bool HasConnectionSwitches() const;

    int mode = run_mode;
    std::string configuration; // "cfg:": the document's "twc"
    std::string user;          // "usr:"
    std::string company;       // "com:"
    std::string version;       // "ver:"
    std::string model;         // "prj:"
    std::string phase;         // "opt:"
    std::string root;          // "dir:"

    // The standard part.
    ShellCommand shell_command = FileNew;
    std::string file_name;
    std::string printer_name; // -pt: the parameters after the file
    std::string driver_name;
    std::string port_name;
    bool run_embedded = false;
    bool run_automated = false;
    bool show_splash = true;

private:
    void parse_standard(const std::string& param);
};
