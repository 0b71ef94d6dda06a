// Library "oabrtlindral": the process-model repository (nodes, companies, models, properties,
// help texts, diagrams, icons). Rows and handlers as described in LibraryReadMenu.cpp.
//
// Call layouts ("D" the dataset text, "R" the request text, "A" the answer output, "E" the error
// output, all quoted): GetCurrentDate(A,E); getcompanies(D,A,E) and getmodels(D,A,E);
// getpxbnodes, GetSupportApplication, GetProperties, GetSubapplications, GetRoles and
// GetRuntimeAuthorization (D,R,A,E); startnode, GetHelpTexts, GetProcessDiagram and GetIcons
// (D,R,E). The reply is the call text with the outputs filled in (quotes doubled, as every
// output); D and R are echoed as they came, except that getcompanies fills the dataset's empty
// "user". A request is "<type><atr name="key">value</atr>...</type>"; "<id>" below is its "id"
// with "/", "\" and control characters as "_".
//
// The fixture files, in the folder "oabrtlindral" of the fixture folder (a missing file gives
// the answer in brackets; every answer is the file's text without its trailing line end and must
// fit the 15000 bytes of the answer output, else the call answers -1 with an error text):
//   date.txt                   the day number written into A (A stays blank, return "0")
//   user.txt                   the user that getcompanies writes into an empty dataset's "user"
//   companies.txt              getcompanies' answer in A ("")
//   models.txt                 getmodels' answer in A ("")
//   <Function>/<id>.txt        the answer in A of the D,R,A,E functions for the object <id>;
//                              else <Function>/default.txt ("")
//   GetHelpTexts/<id>.txt      the help text written to "directory"/"filename" of the request
//   GetProcessDiagram/<id>.tpd the diagram written to "directory"/"filename" of the request
//                              (no fixture: no file is written, return "0")
//   GetIcons/<component>16.gif, GetIcons/<component>32.gif
//                              copied to "directory"/"filename"16.gif and 32.gif of the request
//   errors/<Function>.txt      makes the function fail: the first line is its (negative) return
//                              value, the rest the error text written into E; the D,R,A,E
//                              functions still write their answer into A
#include "FunctionTable.h"

#include <cstdlib>

namespace {

constexpr std::size_t answer_width = 15000;

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string safe(const std::string& value)
{
    std::string out;
    for (char c : value)
        out += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return out.empty() || out == "." || out == ".." ? "_" : out;
}

// The escapes of the tagged writer undone.
std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (end == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, end - i - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (!name.empty() && name[0] == '#')
            out += static_cast<char>(std::atoi(name.c_str() + 1));
        else
            out += text.substr(i, end - i + 1);
        i = end;
    }
    return out;
}

// The value of `key` in a request text; empty when it names none.
std::string request_value(const std::string& request, const std::string& key)
{
    const std::string open = "<atr name=\"" + key + "\">";
    const std::size_t at = request.find(open);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + open.size();
    const std::size_t end = request.find("</atr>", begin);
    return unescaped(
        request.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// True when the fixture makes the function fail: its value and error text are set.
bool failed(BackendCall& call, const char* function)
{
    std::string text;
    if (!call.read_fixture(std::string("oabrtlindral/errors/") + function + ".txt", text))
        return false;
    const std::size_t line = text.find('\n');
    call.return_value = trimmed(text.substr(0, line));
    call.set_output(call.call.arguments.size() - 1,
                    line == std::string::npos ? std::string() : trimmed(text.substr(line + 1)));
    return true;
}

// Writes the answer into output `index`; false (-1 with an error text) when it does not fit.
void answer(BackendCall& call, std::size_t index, const std::string& text)
{
    if (text.size() > answer_width) {
        call.return_value = "-1";
        call.set_output(call.call.arguments.size() - 1, "answer too long");
        return;
    }
    if (!text.empty())
        call.set_output(index, text);
    // GCC 12 warns falsely here (its bug 105329): a one-character literal assigned to a
    // std::string, once inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    call.return_value = "0";
#pragma GCC diagnostic pop
}

std::string fixture(const BackendCall& call, const std::string& name)
{
    std::string text;
    return call.read_fixture("oabrtlindral/" + name, text) ? trimmed(text) : std::string();
}

// The answer of a D,R,A,E function for the request's object.
void object_answer(BackendCall& call, const char* function)
{
    const std::string folder = std::string(function) + "/";
    std::string text;
    if (!call.read_fixture(
            "oabrtlindral/" + folder + safe(request_value(call.argument(1), "id")) + ".txt", text))
        text = fixture(call, folder + "default.txt");
    answer(call, 2, trimmed(text));
    // A failure still answers, as a back end may that warns (-41 of a command-line sign-on).
    static_cast<void>(failed(call, function));
}

// A file the request names ("directory", "filename"), written from the fixture when there is one.
void file_answer(BackendCall& call, const char* function, const char* extension)
{
    if (failed(call, function))
        return;
    // GCC 12 warns falsely here (its bug 105329): a one-character literal assigned to a
    // std::string, once inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    call.return_value = "0";
#pragma GCC diagnostic pop
    const std::string& request = call.argument(1);
    std::string content;
    if (!call.read_fixture(std::string("oabrtlindral/") + function + "/" +
                               safe(request_value(request, "id")) + extension,
                           content))
        return;
    const std::string path =
        joined(request_value(request, "directory"), request_value(request, "filename"));
    if (!call.write_file(path, content))
        call.return_value = "-1";
}

void get_current_date(BackendCall& call)
{
    if (failed(call, "GetCurrentDate"))
        return;
    answer(call, 0, fixture(call, "date.txt"));
}

void get_companies(BackendCall& call)
{
    if (failed(call, "getcompanies"))
        return;
    const std::string empty_user = "<atr name=\"user\"></atr>";
    std::string dataset = call.argument(0);
    const std::size_t at = dataset.find(empty_user);
    if (at != std::string::npos) {
        dataset.insert(at + empty_user.size() - 6, fixture(call, "user.txt"));
        call.set_output(0, dataset);
    }
    answer(call, 1, fixture(call, "companies.txt"));
}

void get_models(BackendCall& call)
{
    if (failed(call, "getmodels"))
        return;
    answer(call, 1, fixture(call, "models.txt"));
}

void get_pxb_nodes(BackendCall& call)
{
    object_answer(call, "getpxbnodes");
}
void get_support_application(BackendCall& call)
{
    object_answer(call, "GetSupportApplication");
}
void get_properties(BackendCall& call)
{
    object_answer(call, "GetProperties");
}
void get_subapplications(BackendCall& call)
{
    object_answer(call, "GetSubapplications");
}
void get_roles(BackendCall& call)
{
    object_answer(call, "GetRoles");
}
void get_runtime_authorization(BackendCall& call)
{
    object_answer(call, "GetRuntimeAuthorization");
}

void start_node(BackendCall& call)
{
    if (failed(call, "startnode"))
        return;
    // GCC 12 warns falsely here (its bug 105329): a one-character literal assigned to a
    // std::string, once inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    call.return_value = "0";
#pragma GCC diagnostic pop
}

void get_help_texts(BackendCall& call)
{
    file_answer(call, "GetHelpTexts", ".txt");
}
void get_process_diagram(BackendCall& call)
{
    file_answer(call, "GetProcessDiagram", ".tpd");
}

void get_icons(BackendCall& call)
{
    if (failed(call, "GetIcons"))
        return;
    // GCC 12 warns falsely here (its bug 105329): a one-character literal assigned to a
    // std::string, once inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    call.return_value = "0";
#pragma GCC diagnostic pop
    const std::string& request = call.argument(1);
    const std::string component = safe(request_value(request, "component"));
    const std::string path =
        joined(request_value(request, "directory"), request_value(request, "filename"));
    for (const char* size : {"16", "32"}) {
        std::string content;
        if (!call.read_fixture("oabrtlindral/GetIcons/" + component + size + ".gif", content))
            continue;
        if (!call.write_file(path + size + ".gif", content))
            call.return_value = "-1";
    }
}

} // namespace

BackendLibrary pmx_library()
{
    return {"oabrtlindral",
            {{"GetCurrentDate", "ss", get_current_date},
             {"GetRuntimeAuthorization", "ssss", get_runtime_authorization},
             {"startnode", "sss", start_node},
             {"getcompanies", "sss", get_companies},
             {"getmodels", "sss", get_models},
             {"GetRoles", "ssss", get_roles},
             {"getpxbnodes", "ssss", get_pxb_nodes},
             {"GetSupportApplication", "ssss", get_support_application},
             {"GetProperties", "ssss", get_properties},
             {"GetSubapplications", "ssss", get_subapplications},
             {"GetHelpTexts", "sss", get_help_texts},
             {"GetProcessDiagram", "sss", get_process_diagram},
             {"GetIcons", "sss", get_icons}}};
}
