#pragma once

#include <backend/lxLink.h>

#include <string>
#include <vector>

class sElement;
class sKey;
class sType;

// The process-model query link: asks the back end's library "oabrtlindral" for the process
// browser's start node, companies, models, nodes, support applications, properties,
// sub-applications, roles, help texts, diagrams, icons, the date and run-time authorisations.
// A request names an object as a small tagged element; every call also carries the request
// context (the document's "dataset" element as tagged text). Answers come back as tagged text
// inside the reply; the node, support-application, property and sub-application answers are
// cached in files of the document's cache folder, help texts and diagrams are files the back end
// writes there.
//
// Every query answers 0 on success. A call that could not be made (offline, an execute failure)
// or that brought no usable answer answers no_answer; a negative return value of the back end
// answers refused, but for the file queries, which answer that value itself. Neither is ever
// cached.
class lxLink_PMX : public lxLink
{
public:
    static constexpr const char* library = "oabrtlindral";
    static constexpr int error_width = 300;    // the error text output, always the last argument
    static constexpr int answer_width = 15000; // the answer output
    static constexpr int dataset_extra = 500;  // blanks after the dataset text (in-out)
    static constexpr int request_extra = 7500; // blanks after the request text (in-out)
    // The back end counts days so that 1 January 1970 is this day.
    static constexpr int epoch_day = 719163;

    static constexpr int no_answer = 1;
    static constexpr int refused = 2;

    // What one call brought back.
    struct Outcome
    {
        bool executed = false; // the call reached the back end and completed
        int value = 0;         // the return value (-41 already 0 when lenient)
        std::string reply;
        // Completed with a return value that is not negative.
        bool ok() const { return executed && value >= 0; }
    };

    // Name("a","b",...): every argument quoted and its inner quotes doubled; every argument but
    // the first loses its trailing blanks unless it is a blank output (begins with two blanks).
    std::string build_call_text(const std::string& name, const std::vector<std::string>& arguments);
    // Runs the call under its status text; shows the back end's error text for a negative value
    // when show_errors is set. Skipped (not executed) when the document cannot be connected.
    Outcome call(unsigned status, const std::string& call_text, bool show_errors);
    // The reply of call(); `result` receives the return value, -1 when the call was not executed.
    std::string run(unsigned status, const std::string& call_text, int* result, bool show_errors);

    // "<type><atr name="key">value</atr>...</type>", values escaped as the tagged writer writes
    // them. An object of type "user" is asked about under the settings' user.
    std::string write_request(sElement* object, const sType& type, const std::vector<sKey>& keys);
    // The cache file for the object in the folder of `kind`, named after its "id" (blanks as "_")
    // and `number`: "<id>_<n>.txt", ".tpd" for diagrams; always a safe name inside the folder.
    // With a request, "directory" and "filename" go in front of its first attribute. Empty when
    // the folder cannot be had.
    std::string make_cache_file(const char* kind, int number, sElement* object,
                                std::string* request);
    // Reads the tagged text of the reply's arguments into `element`, one child per element found:
    // the dataset, the request, then the answer. False when the text does not read whole.
    static bool read_answer(const std::string& reply, sElement* element);
    // The answer of a reply read by read_answer: the second child of `type` for a kind derived
    // from "input_query" (its first "properties" child for "properties_query"), otherwise the
    // first child of `type`; null when there is none.
    static sElement* find_answer(const sType& kind, const sType& type, sElement* element);
    // The text of the reply's last argument, read back; "Undefined Output" (string 1315) when no
    // quote opens it. Never looks before the start of the reply.
    static std::string error_text_of(const std::string& reply);
    // The day number of a "GetCurrentDate" reply: the digits of its first quoted argument; -1 when
    // there are none.
    static int day_of_reply(const std::string& reply);
    // Today's local calendar day in the back end's count.
    static int local_day();
    // The value as the tagged writer writes it between tags.
    static std::string escape_value(const std::string& value);

    void refresh_dataset();
    void set_lenient() { lenient = true; }
    bool is_lenient() const { return lenient; }
    const std::string& get_dataset_text() const { return dataset_text; }
    const std::string& get_error_text() const { return error_text; }

    int get_current_date();
    int get_runtime_authorization(sElement* object);
    int start_node(sElement* object);
    std::string get_user();
    int get_companies(sElement* target);
    int get_models(sElement* target);
    int get_roles(sElement* object, sElement* target);
    // With copy set the answer's children are copied into the object as core objects; with copy
    // clear the parsed reply stays in `parse_target` (a new element when null is discarded).
    int get_pxb_nodes(sElement* object, bool copy = true, sElement* parse_target = nullptr,
                      const std::string& dataset = {});
    int get_support_application(sElement* object, const std::string& dataset = {});
    int get_properties(sElement* object, sElement* target, const std::string& dataset = {});
    int get_subapplications(sElement* object, sElement* target, const std::string& dataset = {});
    // The file queries answer the back end's value: 0 (or the non-negative value it returned)
    // once its file is there, its negative value when it refused, and no_answer when the call
    // could not be made or no file came, so a failure is never answered as success. They set the
    // object's "pathname", "directory" and "filename" only when the file exists; a cached file
    // that is still there answers 0 at once.
    int get_help_texts(sElement* object, const std::string& dataset = {});
    int get_process_diagram(sElement* object, const std::string& dataset = {});
    int get_icons(sElement* object, const std::string& dataset = {});

private:
    // The document's dataset as it is now, without keeping it as the request context.
    std::string fresh_dataset() const;
    // Runs an answer query without a cache whose one argument is that dataset, reading its
    // reply into `parsed`.
    int fresh_dataset_query(const char* function, unsigned status, sElement& parsed);
    std::string dataset_or_own(const std::string& dataset);
    int cached_query(const char* function, unsigned status, sElement* object,
                     const std::vector<sKey>& keys, const sType& kind, const char* place,
                     int& counter, const sKey& file_key, sElement* into, bool core_objects,
                     const sType& answer_type, const std::string& dataset,
                     sElement* parse_target = nullptr, bool copy = true);
    int file_query(const char* function, unsigned status, sElement* object, const sType& type,
                   const std::vector<sKey>& keys, const char* place, int& counter,
                   const std::string& dataset);
    // Runs an answer query without a cache and reads its reply into `parsed`.
    int uncached_query(const char* function, unsigned status, const std::vector<std::string>& args,
                       sElement& parsed, bool show_errors = true);

    std::string dataset_text;
    int diagram_counter = 1;
    int help_counter = 1;
    int attributes_counter = 1;
    int nodes_counter = 1;
    bool lenient = false;
};
