// Library "oqzdllreadmenu": companies, sessions, menus and user names of the ERP back end.
//
// A function is one row {name, argument letters, handler}: the name as the call text spells it,
// 's' for each quoted text argument and 'n' for each bare number, in order. The handler reads
// its arguments (call.argument(i), call.number(i)), answers from the fixture folder
// (call.read_fixture), fills output arguments (call.set_output(i, text)), writes the files the
// call names (call.write_file) and sets call.return_value.
//
// The fixture files, in the folder "oqzdllreadmenu" of the fixture folder (a missing file gives
// the answer in brackets):
//   company.txt            the current company number ("1")
//   company_<n>.txt        the description of company n ("")
//   startup_menu.txt       the start-up menu code with its trailing marker character ("")
//   menus/<code>.xml       the menu file of menu <code> (none: no file is written, "-1")
//   resource_<name>.txt    the resource <name>, e.g. "lindral_trees" ("")
//   refused_sessions.txt   session codes that do not start, one a line (none)
//   user_<id>.txt          the name of user <id> ("")
//   tdnp_server.txt        "host:port" of the desktop-link server ("")
// Every answer is the file's text without its trailing line end.
#include "FunctionTable.h"

#include <sstream>

namespace {

std::string fixture(const BackendCall& call, const std::string& name, const std::string& absent)
{
    std::string text;
    if (!call.read_fixture("oqzdllreadmenu/" + name, text))
        return absent;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A fixture name made of a value the call brings: nothing in it may leave the folder.
std::string safe(const std::string& value)
{
    std::string out;
    for (char c : value)
        out += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return out == "." || out == ".." ? "_" : out;
}

void get_company(BackendCall& call)
{
    call.return_value = fixture(call, "company.txt", "1");
}

// getCompanyDesc(<n>, "<250 blanks>"): the description written into the blank output.
void get_company_desc(BackendCall& call)
{
    call.set_output(1, fixture(call, "company_" + std::to_string(call.number(0)) + ".txt", ""));
    // GCC 12 warns falsely here (its bug 105329): a one-character literal assigned to a
    // std::string, once inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    call.return_value = "0";
#pragma GCC diagnostic pop
}

void change_company(BackendCall& call)
{
    call.return_value = std::to_string(call.number(0));
}

void start_session(BackendCall& call)
{
    std::istringstream refused(fixture(call, "refused_sessions.txt", ""));
    for (std::string line; std::getline(refused, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == call.argument(0)) {
            call.return_value = "-1";
            return;
        }
    }
    // GCC 12 warns falsely here (its bug 105329): a one-character literal assigned to a
    // std::string, once inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    call.return_value = "0";
#pragma GCC diagnostic pop
}

void get_startup_menu(BackendCall& call)
{
    call.return_value = fixture(call, "startup_menu.txt", "");
}

// getMenuDataFile("<code>",<n>, "<folder>", "<file>"): writes the menu file into the folder.
void get_menu_data_file(BackendCall& call)
{
    std::string menu;
    if (!call.read_fixture("oqzdllreadmenu/menus/" + safe(call.argument(0)) + ".xml", menu)) {
        call.return_value = "-1";
        return;
    }
    const std::string& folder = call.argument(2);
    const std::string path = folder.empty() || folder.back() == '/'
                                 ? folder + call.argument(3)
                                 : folder + "/" + call.argument(3);
    call.return_value = call.write_file(path, menu) ? "0" : "-1";
}

void get_resource(BackendCall& call)
{
    call.return_value = fixture(call, "resource_" + safe(call.argument(0)) + ".txt", "");
}

void get_user_name(BackendCall& call)
{
    call.return_value = fixture(call, "user_" + safe(call.argument(0)) + ".txt", "");
}

void get_tdnp_server(BackendCall& call)
{
    call.return_value = fixture(call, "tdnp_server.txt", "");
}

} // namespace

BackendLibrary readmenu_library()
{
    return {"oqzdllreadmenu",
            {{"getCompany", "", get_company},
             {"getCompanyDesc", "ns", get_company_desc},
             {"changeCompany", "n", change_company},
             {"startSession", "sn", start_session},
             {"getStartupMenu", "", get_startup_menu},
             {"getMenuDataFile", "snss", get_menu_data_file},
             {"getResource$", "s", get_resource},
             {"getUserName", "s", get_user_name},
             {"gettdnpserver", "", get_tdnp_server}}};
}
