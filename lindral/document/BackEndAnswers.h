#pragma once

#include <functional>
#include <string>

class DocumentLinks;
class sElement;

// What a document record knows of the back end once asked: the company and its description, the
// navigator server ("host:port"), the client's release and the current date. Each is asked once
// per connection and kept; an offline record (no answers) asks nothing and caches nothing.
//
// The answers come from whoever `answers` names at the time of the question (null: offline); the
// client's version text ("T4..." for release 4) from `client_version`. UI thread only.
class BackEndAnswers
{
public:
    BackEndAnswers(std::function<DocumentLinks*()> answers,
                   std::function<std::string()> client_version);

    // The back end's day number; -1 until asked while online.
    int get_current_date();
    // The day number kept, -1 when none was asked; asks nothing.
    int get_kept_date() const { return current_date; }

    // The current company number; -1 until asked while online.
    int get_company();
    // Never empty: a company without a description is kept as one blank, so that it is not
    // asked again; offline, a blank that is not kept.
    const std::string& get_company_description();
    // Makes the company current again and keeps the number the back end now gives with its
    // description; true when that is another company than the one kept.
    bool update_company();

    // Keeps the back end's navigator server and writes its host and port as "server" and
    // "port" of `tdn`; without a server from the back end, keeps the one `tdn` names.
    void update_navigator_server(sElement* tdn);
    // The host and the port of the navigator server (asked of the back end unless the client
    // is a release-4 one); empty when the server text has no colon.
    std::string get_navigator_host();
    std::string get_navigator_port();

    // Whether the client's version text starts with "T4"; read again after reset_release, and
    // as long as the text is empty.
    bool is_release4();
    void reset_release() { release = -1; }

private:
    // The navigator server, asked of the back end when none is kept yet.
    const std::string& navigator_server_text();

    std::function<DocumentLinks*()> answers;
    std::function<std::string()> client_version;
    int company = -1;                // -1: not asked
    std::string company_description; // empty: not asked
    int current_date = -1;           // negative: not asked
    int release = -1;                // 4, 5, or -1 when not read yet
    std::string navigator_server;    // "host:port"
};
