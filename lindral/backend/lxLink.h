#pragma once

#include <model/bus/sPublisher.h>

#include <string>
#include <unordered_map>

class OC_Document;
class lxLinkHost;

// The common base of the query links: turns the model's questions into back-end call texts and
// keeps the answers fetched as files. In a call text a string argument stands in double quotes
// with every inner double quote doubled; an output argument is a quoted string of blanks that the
// back end overwrites in place. Bound to the document record that embeds it (not owned).
class lxLink : public sPublisher
{
public:
    lxLink() = default;
    lxLink(const lxLink&) = delete;
    lxLink& operator=(const lxLink&) = delete;
    ~lxLink() override = default;

    virtual void set_owner(OC_Document* record) { owner = record; }
    OC_Document* get_owner() const { return owner; }
    // The document whose connection the calls use (not owned); null: every call is skipped.
    void set_host(lxLinkHost* document) { host = document; }
    lxLinkHost* get_host() const { return host; }

    // quote set: the text as it goes between the quotes of a call, every '"' doubled (trailing
    // white space removed first when trim is set). quote clear: a text read back from a reply,
    // trailing white space removed and a '"' that follows another '"' dropped.
    virtual std::string quote_argument(const std::string& text, bool quote, bool trim);
    virtual std::string append_blanks(const std::string& text, int n);
    virtual std::string blanks(int n);

    // A text argument of a call, quoted: '"' + quote_argument(text, true, false) + '"'. False
    // (nothing appended) for a text holding a control character, which no call may carry.
    [[nodiscard]] bool append_text_argument(std::string& call, const std::string& text);
    // An output argument of `n` blanks, quoted, exactly as wide as made.
    void append_output_argument(std::string& call, int n);

    void clear_cache() { cache.clear(); }
    // The cached answer's path (want_path) or content; empty when not cached, when the file has
    // gone, or (content) when it is empty.
    std::string find_cached(const std::string& key, bool want_path);
    // Writes non-empty content to the path and remembers the path for the key. False when the
    // content could not be written.
    bool store_cached(const std::string& key, const std::string& path, const std::string& content);
    // The path of a cache file whose name comes from the back end: "folder/name" with the name
    // made safe, so that it stays inside the folder.
    static std::string cache_file_path(const std::string& folder, const std::string& name);

    // Starts an application session for a COM caller; mode is read as a decimal number.
    void start_application(const std::string& session, const std::string& arguments,
                           const std::string& mode);

protected:
    OC_Document* owner = nullptr; // not owned
    lxLinkHost* host = nullptr;   // not owned
    std::string error_text;       // of the last failed process-model call
    std::unordered_map<std::string, std::string> cache; // request key -> answer file
};
