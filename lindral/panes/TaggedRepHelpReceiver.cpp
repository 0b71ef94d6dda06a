/*
 * Turns the signals of a tagged reader into two texts that grow side by side, an HTML page and a
 * plain version. The parse start writes the page head, a pushed help element opens a section and
 * sets in_help_text, raw lines are added while that flag is set, and the popped element clears it.
 * The parse stop closes the page. Both texts are only appended to, so a receiver serves a single
 * parse, and the HTML is complete only after the stop signal.
 */
#include <panes/TaggedRepHelpReceiver.h>

#include <model/places/lxPlace.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/TagToken.h>

#include <QString>

#include <cstring>
#include <utility>

namespace {

const char* const help_elements[] = {"model_help", "bp_model_help", "repos_help", "bp_repos_help",
                                     "ao_doc_help"};

bool is_help_element(const char* name)
{
    for (const char* element : help_elements)
        if (std::strcmp(name, element) == 0)
            return true;
    return false;
}

// The lines that open and close a help element name it; they carry no help text.
bool names_help_element(const char* line)
{
    // This is a substring test on the raw line, so a line such as "<repos_help>" is left out
    // whole, whichever of the line and the tag is signalled first.
    for (const char* element : help_elements)
        if (std::strstr(line, element))
            return true;
    return false;
}

std::string escaped(const std::string& text)
{
    // Quotes are escaped along with angle brackets and ampersands, so the result also fits inside
    // the double-quoted attributes of the page head.
    return QString::fromUtf8(text).toHtmlEscaped().toStdString();
}

std::string bitmap_file(const char* name)
{
    return lxPlace(name, "bitmap").get_path();
}

} // namespace

TaggedRepHelpReceiver::TaggedRepHelpReceiver(std::string title, std::string bitmap)
    : title(std::move(title)), bitmap(std::move(bitmap))
{
}

int TaggedRepHelpReceiver::signal_parse_start()
{
    html_text += "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                 "charset=utf-8\"><title>Help</title></head><body background=\"";
    html_text += escaped(bitmap_file("back.jpg"));
    html_text += "\" bgcolor=\"#FEF5E4\" bgproperties=\"fixed\"><p><img src=\"";
    html_text += escaped(bitmap_file("help32.gif"));
    html_text += "\" align=\"right\" hspace=\"0\" width=\"32\" height=\"32\"></p><h1><img src=\"";
    html_text += escaped(bitmap);
    html_text += "\" width=\"32\" height=\"32\">";
    html_text += escaped(title);
    html_text += "</h1>";
    return 0;
}

int TaggedRepHelpReceiver::signal_parse_stop()
{
    html_text += "</BODY></HTML>";
    return 0;
}

int TaggedRepHelpReceiver::signal_incoming(const char* line)
{
    // The flag is raised on pushing and dropped on popping, so lines outside the help elements go
    // into neither text.
    if (!in_help_text || !line || names_help_element(line))
        return 0;
    html_text += escaped(line);
    html_text += "<br>";
    plain_text += '\n';
    plain_text += line;
    return 0;
}

void TaggedRepHelpReceiver::open_section(bool& begun, const char* rule, unsigned heading_id)
{
    // The caller's flag decides: the first model_help writes the heading and sets it, and a later
    // bp_model_help, which shares the flag, only starts a new paragraph.
    if (begun) {
        html_text += "</p><p>";
        plain_text += "</p><p>";
    } else {
        const std::string heading = cResString(heading_id).get_text();
        html_text += rule;
        html_text += "<h3>";
        html_text += escaped(heading);
        html_text += "</h3><p>";
        plain_text += heading;
        plain_text += '\n';
    }
    begun = true;
    in_help_text = true;
}

int TaggedRepHelpReceiver::signal_pushing(const LifeLine<TagToken>& tag)
{
    // A tag without an object gets an empty name, which matches none of the elements below.
    const char* name = tag.get_object() ? tag.get_object()->get_name() : "";
    if (std::strcmp(name, "model_help") == 0 || std::strcmp(name, "bp_model_help") == 0) {
        open_section(specific_begun, "", string_ids::SpecificHelp);
    } else if (std::strcmp(name, "repos_help") == 0 || std::strcmp(name, "bp_repos_help") == 0) {
        open_section(general_begun, "<hr>", string_ids::GeneralHelp);
    } else if (std::strcmp(name, "ao_doc_help") == 0) {
        // Every administrative-organisation text is its own section.
        bool fresh = false;
        open_section(fresh, "<hr>", string_ids::AdministrativeHelp);
    }
    return 0;
}

int TaggedRepHelpReceiver::signal_popping(const LifeLine<TagToken>& tag)
{
    // Only a help element ends the text; the end of another tag inside it leaves in_help_text set.
    if (tag.get_object() && is_help_element(tag.get_object()->get_name())) {
        html_text += "</p>";
        plain_text += "\n\n\n";
        in_help_text = false;
    }
    return 0;
}

int TaggedRepHelpReceiver::signal_dropping(const LifeLine<TagToken>&, const LifeLine<TagToken>&)
{
    return 0;
}

int TaggedRepHelpReceiver::signal_ignoring(const LifeLine<TagToken>&)
{
    return 0;
}

int TaggedRepHelpReceiver::signal_data(const LifeLine<DataToken>&)
{
    // Nothing is taken here, because the help text already arrives line by line through
    // signal_incoming.
    return 0;
}
