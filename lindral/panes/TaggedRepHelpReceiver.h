#pragma once

#include <kesto/TaggedDataReceiver.h>

#include <string>

// Builds, in one pass of the tagged reader over a back-end help file, the HTML page the web view
// shows and the plain text it prints. Only the lines inside the five help elements ("model_help",
// "bp_model_help", "repos_help", "bp_repos_help", "ao_doc_help") are taken; the specific and the
// general help get one heading each, every administrative-organisation element its own. Texts are
// UTF-8; whatever goes into the page is HTML-escaped, since titles and help lines come from the
// back end.
class TaggedRepHelpReceiver : public TaggedDataReceiver
{
public:
    // The title heads the page; the bitmap is the location of the object's icon.
    TaggedRepHelpReceiver(std::string title, std::string bitmap);

    int signal_parse_start() override;
    int signal_parse_stop() override;
    int signal_incoming(const char* line) override;
    int signal_pushing(const LifeLine<TagToken>& tag) override;
    int signal_popping(const LifeLine<TagToken>& tag) override;
    int signal_dropping(const LifeLine<TagToken>& open, const LifeLine<TagToken>& stop) override;
    int signal_ignoring(const LifeLine<TagToken>& stop) override;
    int signal_data(const LifeLine<DataToken>& text) override;

    std::string get_html() const { return html_text; }
    std::string get_plain_text() const { return plain_text; }

private:
    // Opens a section: its heading the first time, a new paragraph after that.
    void open_section(bool& begun, const char* rule, unsigned heading_id);

    std::string title;
    std::string bitmap;
    std::string plain_text;
    std::string html_text;
    bool in_help_text = false;
    bool specific_begun = false;
    bool general_begun = false;
};
