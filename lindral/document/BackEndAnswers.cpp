/*
 * Keeps the back end's answers in fields whose unset marks (-1 or an empty text) tell the getters
 * to ask; the two update methods ask on each call made online. The link object is fetched anew
 * through `answers` for each question, so a record can go online or offline between calls, and a
 * null link leaves an unset field open for a later try.
 */
#include <document/BackEndAnswers.h>

#include <document/DocumentLinks.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

#include <kesto/sElement.h>

#include <utility>

namespace {

// Stands for "asked, none given".
const std::string no_description = " ";

} // namespace

BackEndAnswers::BackEndAnswers(std::function<DocumentLinks*()> answers,
                               std::function<std::string()> client_version)
    : answers(std::move(answers)), client_version(std::move(client_version))
{
}

int BackEndAnswers::get_current_date()
{
    if (current_date < 0)
        if (DocumentLinks* back_end = answers())
            current_date = back_end->get_current_date();
    return current_date;
}

int BackEndAnswers::get_company()
{
    // A call that did not complete also gives -1, so the next caller asks again.
    if (company == -1)
        if (DocumentLinks* back_end = answers())
            company = back_end->get_company();
    return company;
}

const std::string& BackEndAnswers::get_company_description()
{
    if (!company_description.empty())
        return company_description;
    DocumentLinks* back_end = answers();
    if (!back_end)
        return no_description; // offline: nothing was asked, so nothing is kept
    company_description = back_end->get_company_description(get_company());
    // The blank keeps the text from being empty, which is the mark for not asked.
    if (company_description.empty())
        company_description = no_description;
    return company_description;
}

bool BackEndAnswers::update_company()
{
    DocumentLinks* back_end = answers();
    if (!back_end)
        return false;
    // get_company runs first and fills `company` if it was unset, so the next test compares with a
    // known number where one could be had. With 100 kept, an answer of 100 or -1 changes nothing
    // and gives false; 200 is kept and gives true.
    const int n = back_end->change_company(get_company());
    if (n < 0 || n == company)
        return false;
    company = n;
    company_description = back_end->get_company_description(n);
    if (company_description.empty())
        company_description = no_description;
    return true;
}

void BackEndAnswers::update_navigator_server(sElement* tdn)
{
    DocumentLinks* back_end = answers();
    const std::string server = back_end ? back_end->get_tdnp_server() : std::string();
    if (!server.empty()) {
        // Must be stored before the two getters run, as they cut their parts from this field.
        // Being filled, it also spares them another question: "srv:7000" gives "srv" and "7000".
        navigator_server = server;
        const std::string host = get_navigator_host();
        const std::string port = get_navigator_port();
        if (!host.empty() && !port.empty()) {
            set_attribute(tdn, keys::server, host);
            set_attribute(tdn, keys::port, port);
            return;
        }
    }
    // Also reached when the back end's text lacks a host or a port, such as "srv" or "srv:"; the
    // text just kept is then replaced.
    navigator_server = text_of(tdn, keys::server) + ":" + text_of(tdn, keys::port);
}

const std::string& BackEndAnswers::navigator_server_text()
{
    // An empty answer stays unset, so it is asked for again on the next call.
    if (navigator_server.empty() && !is_release4())
        if (DocumentLinks* back_end = answers())
            navigator_server = back_end->get_tdnp_server();
    return navigator_server;
}

std::string BackEndAnswers::get_navigator_host()
{
    const std::string& server = navigator_server_text();
    const std::size_t colon = server.find(':');
    return colon == std::string::npos ? std::string() : server.substr(0, colon);
}

std::string BackEndAnswers::get_navigator_port()
{
    // A server text without a colon names no port.
    const std::string& server = navigator_server_text();
    const std::size_t colon = server.find(':');
    return colon == std::string::npos ? std::string() : server.substr(colon + 1);
}

bool BackEndAnswers::is_release4()
{
    if (release == -1) {
        const std::string version = client_version();
        // An empty version text leaves the release at -1: the answer is false for now and the text
        // is read again next time. Any other text not starting with "T4" counts as 5.
        if (!version.empty())
            release = version.compare(0, 2, "T4") == 0 ? 4 : 5;
    }
    return release == 4;
}
