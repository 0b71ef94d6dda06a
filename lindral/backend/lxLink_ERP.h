#pragma once

#include <backend/lxLink.h>

#include <string>

// The ERP query link: asks the back end's library "oqzdllreadmenu" for the user's companies,
// start-up options, menus and user names, and starts ERP sessions. Every text argument is
// quoted as the call convention says; a call whose argument cannot be carried (a control
// character) is not sent and fails. Once the library has not answered the start-up options, the
// document's "ERP menu unavailable" flag skips every later call to it.
class lxLink_ERP : public lxLink
{
public:
    static constexpr const char* library = "oqzdllreadmenu";
    // The width of the company description's output argument.
    static constexpr int description_width = 250;

    // Runs the call under a wait cursor: the return value (empty when skipped or failed); the
    // link's result (-1 when skipped) in `result`, the reply in `reply`.
    std::string run(const std::string& function_text, const std::string& library_name,
                    int* result = nullptr, std::string* reply = nullptr);

    // -1 when the call did not complete with result 0.
    int get_company();
    // The text between the reply's first and last '"', trailing blanks removed.
    std::string get_company_description(int company);
    int change_company(int company);
    // False, with the message "Cannot start session:" and the code, when the session was not
    // started: a negative answer, a call that failed or was skipped, or a code that cannot be
    // sent.
    bool start_session(const std::string& code, int company);
    bool run_session(const std::string& code);
    std::string get_startup_menu();
    // The back end writes the menu file; always 0.
    int get_menu_data_file(const std::string& menu, int n, const std::string& folder,
                           const std::string& file);
    // The user's "UserStartup" value unchanged when it is set; otherwise the back end's answer
    // without its first "WLH", or "PB" (and the ERP menu library marked unavailable) when the back
    // end cannot answer.
    std::string get_startup_options();
    std::string get_user_name(const std::string& id);
    // Empty for a release-4 client, without a call.
    std::string get_tdnp_server();

    // The readers of the back end's answers, as the calls above read them. A number answer: its
    // leading decimal number (blanks before it and a sign allowed), 0 when there is none, held
    // at the nearest end of the 32-bit range when it lies beyond.
    static int number_of_answer(const std::string& answer);
    // The reply of getCompanyDesc: the text between its first and last '"', trailing blanks
    // removed; empty with fewer than two '"'.
    static std::string description_of_reply(const std::string& reply);
    // The start-up options answer without its first "WLH".
    static std::string options_of_answer(std::string options);

    // The call texts, built with every argument quoted; empty when an argument cannot be sent.
    std::string company_description_call(int company);
    std::string start_session_call(const std::string& code, int company);
    std::string menu_data_file_call(const std::string& menu, int n, const std::string& folder,
                                    const std::string& file);
    std::string user_name_call(const std::string& id);
};
