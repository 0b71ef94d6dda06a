/*
 * Builds call texts for the ERP menu library, sends them over the host's automation link and reads
 * numbers or texts out of the answers. Every call goes through run, which turns a call it cannot
 * send into result -1 and an empty answer, so callers make no connection checks of their own. The
 * call builders give an empty text when an argument cannot be carried, and run skips an empty
 * text. A failed query for the start-up options sets the host's unavailable flag, after which run
 * skips this library while the flag stands.
 */
#include <backend/lxLink_ERP.h>

#include <backend/TevoLink.h>
#include <backend/TevoRequest.h>
#include <backend/lxLinkHost.h>
#include <model/status/UserNotice.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <com/COleMessageFilter.h>

#include <cctype>
#include <climits>
#include <pwd.h>
#include <unistd.h>
#include <utility>

int lxLink_ERP::number_of_answer(const std::string& answer)
{
    std::size_t at = 0;
    while (at < answer.size() && std::isspace(static_cast<unsigned char>(answer[at])))
        ++at;
    const bool negative = at < answer.size() && answer[at] == '-';
    if (at < answer.size() && (answer[at] == '-' || answer[at] == '+'))
        ++at;
    long long number = 0;
    for (; at < answer.size() && std::isdigit(static_cast<unsigned char>(answer[at])); ++at) {
        number = number * 10 + (answer[at] - '0');
        // Capping after each digit keeps a long run of digits from overflowing. The cap is one
        // above INT_MAX so that "-2147483648" is still read exactly, while "99999999999" stops at
        // 2147483648 and is lowered to INT_MAX on return.
        if (number > static_cast<long long>(INT_MAX) + 1)
            number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        number = -number;
    return number > INT_MAX ? INT_MAX : static_cast<int>(number);
}

std::string lxLink_ERP::description_of_reply(const std::string& reply)
{
    const std::size_t first = reply.find('"');
    const std::size_t last = reply.rfind('"');
    // A reply with a single quote gives the same position twice, and one without quotes gives
    // npos; neither encloses a text.
    if (first == std::string::npos || last == first)
        return {};
    // The description fills only part of the blanks sent, so the rest is cut off below. Doubled
    // quotes inside the text stay doubled.
    std::string description = reply.substr(first + 1, last - first - 1);
    while (!description.empty() && description.back() == ' ')
        description.pop_back();
    return description;
}

std::string lxLink_ERP::options_of_answer(std::string options)
{
    // Only the first occurrence goes: "PBWLHWLH" becomes "PBWLH".
    const std::size_t wlh = options.find("WLH");
    if (wlh != std::string::npos)
        options.erase(wlh, 3);
    return options;
}

std::string lxLink_ERP::run(const std::string& function_text, const std::string& library_name,
                            int* result, std::string* reply)
{
    int code = -1;
    std::string answer;
    // The order counts: the host is tested before it is used, and the flag before
    // connect_back_end, so a library known not to answer causes no connection attempt. The flag
    // holds back this library only; calls to another one still go out.
    const bool skipped = function_text.empty() || !host ||
                         (library_name == library && host->is_erp_menu_unavailable()) ||
                         !host->connect_back_end() || !host->get_tevo_link();
    if (!skipped) {
        cWaitCursor wait;
        COleMessageFilter* filter = COleMessageFilter::Registered();
        if (filter)
            filter->EnableNotRespondingDialog(true);
        TevoRequest request(function_text, library_name, -1);
        // execute writes a failed call into the diagnostic log itself.
        code = host->get_tevo_link()->execute(request);
        answer = request.return_value;
        // Filled even when the call failed; a skipped call leaves the caller's text as it was.
        if (reply)
            *reply = request.reply;
        if (filter)
            filter->EnableNotRespondingDialog(false);
    }
    if (result)
        *result = code;
    return answer;
}

int lxLink_ERP::get_company()
{
    int result = -1;
    const std::string answer = run("getCompany()", library, &result);
    // An answer without digits reads as 0 and so counts as company 0, not as a failure.
    return result == 0 ? number_of_answer(answer) : -1;
}

std::string lxLink_ERP::company_description_call(int company)
{
    std::string call = "getCompanyDesc(" + std::to_string(company) + ", ";
    append_output_argument(call, description_width);
    return call + ")";
}

std::string lxLink_ERP::get_company_description(int company)
{
    std::string reply;
    static_cast<void>(run(company_description_call(company), library, nullptr, &reply));
    return description_of_reply(reply);
}

int lxLink_ERP::change_company(int company)
{
    int result = -1;
    const std::string answer =
        run("changeCompany(" + std::to_string(company) + ")", library, &result);
    return result == 0 ? number_of_answer(answer) : -1;
}

std::string lxLink_ERP::start_session_call(const std::string& code, int company)
{
    std::string call = "startSession(";
    if (!append_text_argument(call, code))
        return {};
    return call + "," + std::to_string(company) + ")";
}

bool lxLink_ERP::start_session(const std::string& code, int company)
{
    int result = -1;
    const std::string answer = run(start_session_call(code, company), library, &result);
    // The result tells whether the call completed, the answer whether the session started. An
    // empty answer reads as 0 and counts as started.
    if (result == 0 && number_of_answer(answer) >= 0)
        return true;
    notify_user(std::string(cResString(string_ids::CannotStartSession).get_text()) + code);
    return false;
}

bool lxLink_ERP::run_session(const std::string& code)
{
    return start_session(code, get_company());
}

std::string lxLink_ERP::get_startup_menu()
{
    return run("getStartupMenu()", library);
}

std::string lxLink_ERP::menu_data_file_call(const std::string& menu, int n,
                                            const std::string& folder, const std::string& file)
{
    std::string call = "getMenuDataFile(";
    if (!append_text_argument(call, menu))
        return {};
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    call += "," + std::to_string(n) + ", ";
#pragma GCC diagnostic pop
    if (!append_text_argument(call, folder))
        return {};
    call += ", ";
    if (!append_text_argument(call, file))
        return {};
    return call + ")";
}

int lxLink_ERP::get_menu_data_file(const std::string& menu, int n, const std::string& folder,
                                   const std::string& file)
{
    static_cast<void>(run(menu_data_file_call(menu, n, folder, file), library));
    return 0;
}

std::string lxLink_ERP::get_startup_options()
{
    // The options only choose which trees the workplace shows; what each tree holds still comes
    // from the back end. A value of the user's own profile is taken as it stands.
    const std::string local = host ? host->get_user_startup() : std::string();
    if (!local.empty())
        return local;
    int result = -1;
    std::string options = run("getResource$(\"lindral_trees\")", library, &result);
    // A skipped call leaves -1 here too, so having no connection also marks the library
    // unavailable, not just a call that went out and failed.
    if (result != 0) {
        // The ERP menu library does not answer: the process browser only, and no more ERP calls.
        options = "PB";
        if (host)
            host->set_erp_menu_unavailable(true);
    }
    return options_of_answer(std::move(options));
}

std::string lxLink_ERP::user_name_call(const std::string& id)
{
    std::string call = "getUserName(";
    if (!append_text_argument(call, id))
        return {};
    return call + ")";
}

std::string lxLink_ERP::get_user_name(const std::string& id)
{
    if (id.empty()) {
        // An empty id means the user running this process: the name comes from the system's user
        // database, without a call.
        if (const passwd* entry = getpwuid(getuid()))
            return entry->pw_name ? entry->pw_name : "";
        return {};
    }
    return run(user_name_call(id), library);
}

std::string lxLink_ERP::get_tdnp_server()
{
    if (host && host->is_release4())
        return {};
    return run("gettdnpserver()", library);
}
