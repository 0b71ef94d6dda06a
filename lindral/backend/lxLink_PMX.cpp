/*
 * Asks the back end for process-model data and hands it on as elements or as files. A query is
 * written as tagged text from an object's attributes and sent through call, whose outcome
 * separates a call that did not run from one refused with a negative value. uncached_query parses
 * each reply anew, cached_query keeps reply texts in cache files, and file_query has the back end
 * write the file and remembers its path. The dataset text is fetched at first need and shared by
 * later queries, except for the company and model lists, which use a fresh one.
 */
#include <backend/lxLink_PMX.h>

#include <backend/TevoLink.h>
#include <backend/TevoRequest.h>
#include <backend/lxLinkHost.h>
#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObjectClasses.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/sAttributeCopier.h>
#include <model/core/sElementCopier.h>
#include <model/status/StatusPanes.h>
#include <model/status/UserNotice.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <com/COleMessageFilter.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sAttributeWriter.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <platform/Files.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {

std::string text(unsigned id)
{
    return cResString(id).get_text();
}

// Wraps sync_in as an element function, so that apply_and_recurse can run it over a whole subtree.
class SyncIn : public sElementFunction
{
public:
    void process(sElement* element) override { element->sync_in(); }
};

// Days from 1 January 1970 to the civil date (proleptic Gregorian).
long days_from_civil(long y, unsigned m, unsigned d)
{
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: 1 March gives 0, 1 January (153 * 10 + 2) / 5 = 306. Adding -3 to the
    // unsigned month wraps round to the right value.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years of 146097 days in all. For 1 January 1970 the year counts as 1969, so
    // era is 4, yoe 369 and doe 135080; 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The texts of the reply's quoted arguments, their doubled quotes made single.
std::vector<std::string> quoted_arguments(const std::string& reply)
{
    std::vector<std::string> found;
    // Quotes before the first parenthesis are not arguments. With f("a""b",3,"c") the result is
    // a"b and c; the unquoted 3 is passed over, so positions here are not argument positions.
    std::size_t i = reply.find('(');
    if (i == std::string::npos)
        return found;
    while (++i < reply.size()) {
        if (reply[i] != '"')
            continue;
        std::string value;
        std::size_t j = i + 1;
        for (; j < reply.size(); ++j) {
            if (reply[j] == '"') {
                if (j + 1 < reply.size() && reply[j + 1] == '"') {
                    value += '"';
                    ++j;
                    continue;
                }
                break;
            }
            value += reply[j];
        }
        // An argument whose closing quote is missing is still taken, up to the end of the reply.
        found.push_back(std::move(value));
        // Leaves the index on the closing quote; the loop's increment then steps past it, so it is
        // not taken for an opening one.
        i = j;
    }
    return found;
}

// A text read back from a reply: trailing white space gone, each doubled quote made single (so
// two quotes of the text, written as four, stay two).
std::string read_back(const std::string& in)
{
    std::size_t end = in.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(in[end - 1])))
        --end;
    std::string out;
    for (std::size_t i = 0; i < end; ++i) {
        out += in[i];
        // Skipping the second quote of a pair keeps it from being paired again with the one after
        // it: four quotes give two, not one.
        if (in[i] == '"' && i + 1 < end && in[i + 1] == '"')
            ++i;
    }
    return out;
}

constexpr auto& companies_query_type = interned_word<sType, "companies_query">;
constexpr auto& input_query_type = interned_word<sType, "input_query">;
constexpr auto& subapplication_key = interned_word<sKey, "subapplication">;

std::vector<sKey> keys_of(std::initializer_list<sKey> words)
{
    return std::vector<sKey>(words);
}

} // namespace

std::string lxLink_PMX::build_call_text(const std::string& name,
                                        const std::vector<std::string>& arguments)
{
    std::string out = name + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            out += ",";
        const std::string& argument = arguments[i];
        // Two leading white space characters mark an output argument, so a text with a single
        // leading blank is still quoted normally. An input text must not begin with two of them,
        // or it would go out without its quotes doubled.
        const bool blank_output = argument.size() >= 2 &&
                                  std::isspace(static_cast<unsigned char>(argument[0])) &&
                                  std::isspace(static_cast<unsigned char>(argument[1]));
        // The first argument keeps the trailing blanks its caller appended, while later text
        // arguments are trimmed and lose theirs.
        out += '"';
        // A blank output goes out exactly as wide as it was made.
        out += blank_output ? argument : quote_argument(argument, true, i > 0);
        out += '"';
    }
    return out + ")";
}

lxLink_PMX::Outcome lxLink_PMX::call(unsigned status, const std::string& call_text,
                                     bool show_errors)
{
    Outcome outcome;
    // The outcome returned here counts as not executed, which the queries report as no_answer.
    // error_text still holds the message of an earlier call.
    if (!host || !host->connect_back_end() || !host->get_tevo_link())
        return outcome;
    // Status 0 leaves the message pane as it is.
    if (status != 0)
        SetStatusPaneTextId(status_pane::message, status);
    error_text.clear();
    COleMessageFilter* filter = COleMessageFilter::Registered();
    if (filter)
        filter->EnableNotRespondingDialog(true);
    TevoRequest request(call_text, library, -1);
    // A failed execute is in the log already; it brought no answer.
    const int code = host->get_tevo_link()->execute(request);
    if (filter)
        filter->EnableNotRespondingDialog(false);
    // A non-zero code means that the call itself failed. The library's own verdict is the return
    // value below, where a negative number is a refusal.
    if (code != 0)
        return outcome;
    outcome.executed = true;
    outcome.reply = request.reply;
    // atoi reads an empty or non-numeric return value as 0, so it counts as success.
    outcome.value = std::atoi(request.return_value.c_str());
    // Must come before the test for a negative value: in lenient mode -41 then sets no error text,
    // shows no message and counts as success for every caller.
    if (lenient && outcome.value == -41)
        outcome.value = 0;
    if (outcome.value < 0) {
        error_text = error_text_of(outcome.reply);
        if (!error_text.empty() && show_errors)
            notify_user(text(string_ids::Error) + ": \n" + error_text);
    }
    return outcome;
}

std::string lxLink_PMX::run(unsigned status, const std::string& call_text, int* result,
                            bool show_errors)
{
    Outcome outcome = call(status, call_text, show_errors);
    // A -1 can mean that the call was not executed or that the library itself answered -1; use
    // call where the difference matters.
    if (result)
        *result = outcome.executed ? outcome.value : -1;
    return std::move(outcome.reply);
}

std::string lxLink_PMX::error_text_of(const std::string& reply)
{
    // The error text is the last quoted argument, so the search runs backwards from the last
    // quote, which closes it. A quote at position 0 has no room for an opening one before it.
    const std::size_t close = reply.rfind('"');
    if (close == std::string::npos || close == 0)
        return text(string_ids::UndefinedOutput);
    // For f("x","no ""id""  ") the walk passes both doubled quotes as pairs, stops at the quote
    // after the comma and returns no "id". An empty or all-blank last argument gives an empty
    // text, for which call shows no message.
    std::size_t i = close;
    while (i > 0) {
        --i;
        if (reply[i] != '"')
            continue;
        if (i > 0 && reply[i - 1] == '"') {
            --i; // an escaped quote: both go
            continue;
        }
        // The quote that opens the argument (also when it is the reply's first character).
        return read_back(reply.substr(i + 1, close - i - 1));
    }
    return text(string_ids::UndefinedOutput);
}

int lxLink_PMX::day_of_reply(const std::string& reply)
{
    const std::size_t open = reply.find('(');
    if (open == std::string::npos)
        return -1;
    const std::size_t quote = reply.find('"', open);
    if (quote == std::string::npos)
        return -1;
    std::size_t i = quote + 1;
    while (i < reply.size() && reply[i] == ' ')
        ++i;
    long day = 0;
    bool any = false;
    // The bound is tested before each digit, so the value can reach at most 999999999, which fits
    // an int; further digits are ignored.
    for (;
         i < reply.size() && std::isdigit(static_cast<unsigned char>(reply[i])) && day < 100000000;
         ++i) {
        day = day * 10 + (reply[i] - '0');
        any = true;
    }
    // An argument without digits gives -1 and not day 0, so that get_current_date can tell it from
    // a real day and fall back to the local date.
    return any ? static_cast<int>(day) : -1;
}

int lxLink_PMX::local_day()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, hence the two additions. epoch_day shifts the
    // count from 1970 onto the day numbering that get_current_date returns.
    return static_cast<int>(days_from_civil(local.tm_year + 1900L, unsigned(local.tm_mon + 1),
                                            unsigned(local.tm_mday)) +
                            epoch_day);
}

std::string lxLink_PMX::escape_value(const std::string& value)
{
    std::string out;
    append_value_text(out, value.c_str());
    return out;
}

void lxLink_PMX::refresh_dataset()
{
    // Replaces the kept text; without a host it becomes empty.
    dataset_text = host ? host->get_dataset_text() : std::string();
}

std::string lxLink_PMX::dataset_or_own(const std::string& dataset)
{
    // A dataset given by the caller wins for this one query and is not kept.
    if (!dataset.empty())
        return dataset;
    // An empty text counts as not fetched yet, so the host is asked again at each need until it
    // gives one.
    if (dataset_text.empty())
        refresh_dataset();
    return dataset_text;
}

std::string lxLink_PMX::write_request(sElement* object, const sType& type,
                                      const std::vector<sKey>& keys)
{
    if (dataset_text.empty())
        refresh_dataset();
    const bool user = object && object->is_of_type(types::user);
    // For a user object the dataset's user stands in the id while the request is written.
    // Afterwards the id is set to "1", whatever it was before, so a cache file name made later
    // from this object starts with 1.
    if (user)
        set_attribute(object, keys::id, host ? host->get_dataset_user() : std::string());
    const std::string name = static_cast<const char*>(type);
    std::string out = "<" + name + ">";
    // The attributes follow the order of the keys. The finished text is part of the cache keys, so
    // another order or another set of keys makes earlier cached answers unreachable.
    for (const sKey& key : keys)
        out += "<atr name=\"" + std::string(static_cast<const char*>(key)) + "\">" +
               escape_value(text_of(object, key)) + "</atr>";
    out += "</" + name + ">";
    if (user)
        set_attribute(object, keys::id, "1");
    return out;
}

std::string lxLink_PMX::make_cache_file(const char* kind, int number, sElement* object,
                                        std::string* request)
{
    const std::string folder = host ? host->get_cache_directory(kind) : std::string();
    // Without a folder there is no path: cached_query then works without caching, while file_query
    // gives up, as the back end would have nowhere to write.
    if (folder.empty())
        return {};
    std::string id = text_of(object, keys::id);
    for (char& c : id)
        if (c == ' ')
            c = '_';
    // An id of "a b" with number 3 gives a_b_3.txt, or a_b_3.tpd for the process directory.
    const bool diagram = std::string(kind) == "process_directory";
    const std::string raw = id + "_" + std::to_string(number) + (diagram ? ".tpd" : ".txt");
    const std::string name = SafeFileName(raw);
    const std::string path = cache_file_path(folder, raw);
    if (request && !request->empty()) {
        // The request carries the name already made safe, so that the back end writes the very
        // file whose path is returned here and looked for afterwards.
        const std::string where = "<atr name=\"directory\">" + escape_value(folder) +
                                  "</atr><atr name=\"filename\">" + escape_value(name) + "</atr>";
        // The two attributes go in front of the first one present; a request without attributes
        // gets them just before its closing tag.
        std::size_t at = request->find("<atr name=");
        if (at == std::string::npos)
            at = request->rfind("</");
        if (at != std::string::npos)
            request->insert(at, where);
    }
    return path;
}

bool lxLink_PMX::read_answer(const std::string& reply, sElement* element)
{
    std::string tagged;
    // Only arguments that start with a tag are gathered, which leaves out blank outputs and plain
    // error texts. Tagged input arguments that come back in the reply are gathered as well, so the
    // parsed element can hold the request's own object ahead of the answer.
    for (const std::string& argument : quoted_arguments(reply)) {
        std::size_t first = 0;
        while (first < argument.size() && std::isspace(static_cast<unsigned char>(argument[first])))
            ++first;
        if (first < argument.size() && argument[first] == '<')
            tagged += argument.substr(first) + "\n";
    }
    // A reply without tagged text is no answer, even if the call succeeded.
    if (tagged.empty())
        return false;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, element, element, 1, nullptr);
    TaggedFileReader reader(&receiver);
    std::istringstream in(tagged);
    return reader.read(in) == TaggedDataReceiver::read_done;
}

sElement* lxLink_PMX::find_answer(const sType& kind, const sType& type, sElement* element)
{
    if (!element)
        return nullptr;
    // Input queries send an object of the same type as the answer, so the answer is the second
    // member of that type, at index 1.
    if (kind.is_of_type(input_query_type())) {
        // The first is the echo of the request.
        sElement* answer = element->get_member(1, type, 0);
        // The properties lie one level deeper, inside the answered object; the result is null when
        // that object has none.
        if (answer && kind.is_of_type(types::properties_query))
            answer = answer->get_member(types::properties);
        return answer;
    }
    return element->get_member(type);
}

int lxLink_PMX::get_current_date()
{
    const Outcome outcome =
        call(string_ids::RetrievingDate,
             build_call_text("GetCurrentDate", {blanks(answer_width), blanks(error_width)}), true);
    // A skipped or refused call and an unreadable reply all end in the local date, so callers get
    // a day in every case. Day 0 is a valid answer.
    const int day = outcome.ok() ? day_of_reply(outcome.reply) : -1;
    return day >= 0 ? day : local_day();
}

int lxLink_PMX::uncached_query(const char* function, unsigned status,
                               const std::vector<std::string>& args, sElement& parsed,
                               bool show_errors)
{
    cWaitCursor wait;
    const Outcome outcome = call(status, build_call_text(function, args), show_errors);
    // The results tell three cases apart: no_answer when the call did not run or its reply cannot
    // be read, refused for a negative value, and 0 when parsed holds the reply.
    if (!outcome.executed)
        return no_answer;
    if (outcome.value < 0)
        return refused;
    return read_answer(outcome.reply, &parsed) ? 0 : no_answer;
}

int lxLink_PMX::get_runtime_authorization(sElement* object)
{
    const std::string request =
        write_request(object, object->get_type(),
                      keys_of({keys::id, keys::role_id, keys::process_id, keys::proc_vers,
                               keys::nested_proc_id, keys::runtime_auth}));
    sElement parsed;
    const int result = uncached_query(
        "GetRuntimeAuthorization", string_ids::RetrievingRoleInformation,
        {append_blanks(dataset_or_own({}), dataset_extra), append_blanks(request, request_extra),
         blanks(answer_width), blanks(error_width)},
        parsed);
    if (result != 0)
        return result;
    // Index 2 is the third member, counted from 0 over everything tagged in the reply, so it
    // depends on the order in which the arguments come back.
    sElement* third = parsed.get_member(2);
    if (!third)
        return no_answer;
    set_attribute(object, keys::runtime_auth, text_of(third, keys::runtime_auth));
    return 0;
}

int lxLink_PMX::start_node(sElement* object)
{
    // Must run before the request is written, because the request carries the runtime_auth that
    // this call fills in. Its result is ignored: the node is started even when no authorization
    // was obtained. Release 4 and app_by_support_app objects go without it.
    if (text_of(object, keys::runtime_auth).empty() &&
        !object->is_of_type(types::app_by_support_app) && !(host && host->is_release4()))
        static_cast<void>(get_runtime_authorization(object));
    const std::string request = write_request(object, object->get_type(),
                                              keys_of({keys::id,
                                                       keys::role_id,
                                                       keys::process_id,
                                                       keys::proc_vers,
                                                       keys::nested_proc_id,
                                                       keys::activity_code,
                                                       keys::argument,
                                                       keys::component,
                                                       keys::release,
                                                       keys::start_mode,
                                                       keys::activity_type,
                                                       keys::start_option,
                                                       keys::user_option,
                                                       keys::do_find,
                                                       keys::browse_group,
                                                       keys::auto_refresh,
                                                       keys::get_defaults,
                                                       keys::start_text,
                                                       keys::start_chart,
                                                       keys::start_job,
                                                       keys::rotate_currency,
                                                       keys::runtime_auth,
                                                       keys::support_app_id,
                                                       keys::support_app_vers,
                                                       keys::authorization_type}));
    cWaitCursor wait;
    const Outcome outcome = call(
        string_ids::StartingApplication,
        build_call_text("startnode", {append_blanks(dataset_or_own({}), dataset_extra),
                                      append_blanks(request, request_extra), blanks(error_width)}),
        true);
    if (!outcome.executed)
        return no_answer;
    // A positive value is not passed on; callers see 0 for each start that was not refused.
    return outcome.value < 0 ? refused : 0;
}

std::string lxLink_PMX::get_user()
{
    // All attributes are empty, so the user is asked for independently of the document's dataset
    // and of the kept one.
    static const std::string empty_dataset =
        "<dataset><atr name=\"user\"></atr><atr name=\"company\"></atr><atr "
        "name=\"model\"></atr><atr name=\"version\"></atr><atr "
        "name=\"optimization.phase\"></atr></dataset>";
    sElement parsed;
    // Errors are not shown here; a call that fails or is refused simply gives an empty name.
    if (uncached_query("getcompanies", string_ids::RetrievingProperties,
                       {append_blanks(empty_dataset, dataset_extra), blanks(answer_width),
                        blanks(error_width)},
                       parsed, false) != 0)
        return {};
    return text_of(find_answer(types::dataset, types::dataset, &parsed), keys::user);
}

namespace {

// Copies the answer into the target with plain elements: its attributes onto the target and
// its members with their subtrees under it, so that the target holds what the answer holds (the
// rows of a list, the groups of a properties element) and not the answer element itself.
int copy_plain(sElement* answer, sElement* target)
{
    // The answer is tested before the target, so a null target still reports whether there was an
    // answer, and nothing is copied.
    if (!answer)
        return lxLink_PMX::no_answer;
    if (target) {
        sAttributeCopier attributes(target);
        answer->loop(attributes);
        sElementFactory factory;
        for (int i = 0; i < answer->get_n_members(); ++i) {
            sElementCopier copier(target, &factory);
            answer->get_member(i)->apply_and_recurse(copier);
        }
    }
    return 0;
}

} // namespace

std::string lxLink_PMX::fresh_dataset() const
{
    // Leaves the kept dataset_text alone, unlike refresh_dataset.
    return host ? host->get_dataset_text() : std::string();
}

int lxLink_PMX::fresh_dataset_query(const char* function, unsigned status, sElement& parsed)
{
    return uncached_query(
        function, status,
        {append_blanks(fresh_dataset(), dataset_extra), blanks(answer_width), blanks(error_width)},
        parsed);
}

int lxLink_PMX::get_companies(sElement* target)
{
    // Asked with the document's dataset as it is now; the request context of the other queries
    // stays as it was.
    sElement parsed;
    const int result = fresh_dataset_query("getcompanies", string_ids::RetrievingCompanies, parsed);
    if (result != 0)
        return result;
    return copy_plain(find_answer(companies_query_type(), types::companies, &parsed), target);
}

int lxLink_PMX::get_models(sElement* target)
{
    sElement parsed;
    const int result = fresh_dataset_query("getmodels", string_ids::RetrievingModels, parsed);
    if (result != 0)
        return result;
    return copy_plain(parsed.get_member(types::models), target);
}

int lxLink_PMX::get_roles(sElement* object, sElement* target)
{
    const std::string request =
        write_request(object, object->get_type(),
                      keys_of({keys::id, keys::process_id, keys::proc_vers, keys::activity_id}));
    sElement parsed;
    const int result = uncached_query("GetRoles", string_ids::RetrievingRoles,
                                      {append_blanks(dataset_or_own({}), dataset_extra),
                                       append_blanks(request, request_extra), blanks(answer_width),
                                       blanks(error_width)},
                                      parsed);
    if (result != 0)
        return result;
    // The copy is needed because parsed, which owns the answer, ends with this method.
    return copy_plain(parsed.get_member(types::roles), target);
}

int lxLink_PMX::cached_query(const char* function, unsigned status, sElement* object,
                             const std::vector<sKey>& keys, const sType& kind, const char* place,
                             int& counter, const sKey& file_key, sElement* into, bool core_objects,
                             const sType& answer_type, const std::string& dataset_arg,
                             sElement* parse_target, bool copy)
{
    cWaitCursor wait;
    const std::string request = write_request(object, object->get_type(), keys);
    const std::string dataset = dataset_or_own(dataset_arg);
    // The key uses the texts without their padding. Another dataset, or a change in any attribute
    // of the request, gives another key and so a new call.
    const std::string key = std::string(function) + dataset + request;
    // The cache holds the raw reply, so a cached and a fresh answer take the same path through
    // read_answer below. A file that has gone or is empty leads to a new call.
    std::string text = find_cached(key, false);
    if (text.empty()) {
        const Outcome outcome =
            call(status,
                 build_call_text(function, {append_blanks(dataset, dataset_extra),
                                            append_blanks(request, request_extra),
                                            blanks(answer_width), blanks(error_width)}),
                 true);
        // Only an answer is cached: a failure is asked again next time.
        if (!outcome.executed)
            return no_answer;
        if (outcome.value < 0)
            return refused;
        const std::string path = make_cache_file(place, counter, object, nullptr);
        // Failing to store is no error: the reply is used all the same, only uncached. The
        // object's file attribute and the counter change only when the file was written, so the
        // number is free for the next try.
        if (!path.empty() && store_cached(key, path, outcome.reply)) {
            set_attribute(object, file_key, path);
            ++counter;
        }
        text = outcome.reply;
    }
    sElement own;
    // With a parse_target the parsed tree outlives this method; otherwise it lives in own and is
    // gone on return, so anything wanted from it must be copied.
    sElement* parsed = parse_target ? parse_target : &own;
    if (!read_answer(text, parsed))
        return no_answer;
    // An empty kind means that the answer is looked up directly by answer_type, as
    // get_subapplications does.
    sElement* answer =
        !!kind ? find_answer(kind, object->get_type(), parsed) : parsed->get_member(answer_type);
    if (!answer)
        return no_answer;
    // Without copying, the caller reads the answer from parse_target, and the object gets no new
    // members.
    if (!copy)
        return 0;
    if (core_objects) {
        // Marks where the new members begin, so that linking and syncing below leave the object's
        // earlier members alone.
        const int before = object->get_n_members();
        sElementCopier copier(object, &get_core_object_factory());
        for (int i = 0; i < answer->get_n_members(); ++i)
            answer->get_member(i)->apply_and_recurse(copier);
        RecursiveMetaLinker linker(nullptr);
        SyncIn sync_in;
        // Each new subtree is linked before it is synced, and only after all the answer's members
        // have been copied.
        for (int i = before; i < object->get_n_members(); ++i) {
            object->get_member(i)->apply_and_recurse(linker);
            object->get_member(i)->apply_and_recurse(sync_in);
        }
    } else {
        // The result can be dropped, as a null answer has already been ruled out above.
        static_cast<void>(copy_plain(answer, into));
    }
    return 0;
}

int lxLink_PMX::get_pxb_nodes(sElement* object, bool copy, sElement* parse_target,
                              const std::string& dataset)
{
    // The two modes exclude each other: with copy set the nodes go under the object and
    // parse_target is ignored; with copy clear only parse_target is filled.
    return cached_query("getpxbnodes", string_ids::RetrievingTreeItems, object,
                        keys_of({keys::id, keys::role_id, keys::process_id, keys::proc_vers,
                                 keys::authorization_type, keys::support_app_vers,
                                 keys::nested_proc_id, keys::main}),
                        types::node_query, "pxb_nodes_directory", nodes_counter,
                        keys::pxb_nodes_file, nullptr, true, sType(), dataset,
                        copy ? nullptr : parse_target, copy);
}

int lxLink_PMX::get_support_application(sElement* object, const std::string& dataset)
{
    // Shares both the folder and nodes_counter with get_pxb_nodes. With separate counters the same
    // id and number could give both queries one file name, and one answer would overwrite the
    // other.
    return cached_query(
        "GetSupportApplication", string_ids::RetrievingSupportApplications, object,
        keys_of({keys::id, keys::process_id, keys::proc_vers, keys::nested_proc_id}),
        types::support_applications_query, "pxb_nodes_directory", nodes_counter,
        keys::support_apps_file, nullptr, true, sType(), dataset);
}

int lxLink_PMX::get_properties(sElement* object, sElement* target, const std::string& dataset)
{
    return cached_query("GetProperties", string_ids::RetrievingProperties, object,
                        keys_of({keys::id, keys::process_id, keys::proc_vers, keys::support_app_id,
                                 subapplication_key(), keys::component, keys::release}),
                        types::properties_query, "pxb_attributes_directory", attributes_counter,
                        keys::pxb_properties_file, target, false, sType(), dataset);
}

int lxLink_PMX::get_subapplications(sElement* object, sElement* target, const std::string& dataset)
{
    // Uses the folder and counter of get_properties, so that their file names stay apart too.
    return cached_query(
        "GetSubapplications", string_ids::RetrievingSubapplications, object,
        keys_of({keys::id, keys::process_id, keys::proc_vers, keys::authorization_type,
                 keys::component, keys::release, keys::nested_proc_id}),
        sType(), "pxb_attributes_directory", attributes_counter, keys::sub_apps_file, target, false,
        types::subapplications, dataset);
}

int lxLink_PMX::file_query(const char* function, unsigned status, sElement* object,
                           const sType& type, const std::vector<sKey>& keys, const char* place,
                           int& counter, const std::string& dataset_arg)
{
    cWaitCursor wait;
    std::string request = write_request(object, type, keys);
    const std::string dataset = dataset_or_own(dataset_arg);
    // The key must be built before make_cache_file puts the folder and the numbered file name into
    // the request; with them in it, a repeated query would not find its earlier answer.
    const std::string key = std::string(function) + dataset + request;
    // Splits the path at its last slash: /c/help/a_0.txt gives the filename a_0.txt and the
    // directory /c/help. A path without a slash is all filename, with an empty directory.
    const auto take = [&](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        set_attribute(object, keys::pathname, path);
        set_attribute(object, keys::filename,
                      slash == std::string::npos ? path : path.substr(slash + 1));
        set_attribute(object, keys::directory,
                      slash == std::string::npos ? std::string() : path.substr(0, slash));
    };
    const std::string cached = find_cached(key, true);
    if (!cached.empty()) {
        take(cached);
        return 0;
    }
    const std::string path = make_cache_file(place, counter, object, &request);
    if (path.empty())
        return no_answer;
    const Outcome outcome = call(
        status,
        build_call_text(function, {append_blanks(dataset, dataset_extra),
                                   append_blanks(request, request_extra), blanks(error_width)}),
        true);
    // Advances even when the call fails, unlike in cached_query, so a file name once given to the
    // back end is not used for another request.
    ++counter;
    if (!outcome.executed)
        return no_answer;
    // The back end's own value: a refusal answers it as it came.
    if (outcome.value < 0)
        return outcome.value;
    // The back end writes the file itself; only a file that is there is remembered, and a file
    // that is not there is no answer, whatever value came with it.
    if (!FileExists(path))
        return no_answer;
    // The empty content makes store_cached only remember the path and leave the file written by
    // the back end as it is.
    static_cast<void>(store_cached(key, path, {}));
    take(path);
    // May be positive, whereas a cached file gives 0, so callers should not read a positive value
    // as a sign of failure.
    return outcome.value;
}

int lxLink_PMX::get_help_texts(sElement* object, const std::string& dataset)
{
    // The request is named after the parent's type when there is a parent, but its attributes are
    // still read from the object itself.
    sElement* parent = object->get_parent();
    return file_query("GetHelpTexts", string_ids::RetrievingHelpText, object,
                      parent ? parent->get_type() : object->get_type(),
                      keys_of({keys::id, keys::process_id, keys::proc_vers, keys::model_text_code,
                               keys::text_code, keys::ao_document, keys::nested_proc_id}),
                      "help_directory", help_counter, dataset);
}

int lxLink_PMX::get_process_diagram(sElement* object, const std::string& dataset)
{
    // The request is written as a process whatever the object's own type is; the process directory
    // gives the file its .tpd ending.
    return file_query("GetProcessDiagram", string_ids::RetrievingBusinessProcess, object,
                      types::process, keys_of({keys::id, keys::proc_vers}), "process_directory",
                      diagram_counter, dataset);
}

int lxLink_PMX::get_icons(sElement* object, const std::string& dataset)
{
    // The target folder and file name are read from the object, so the caller must have set them.
    // No cache is consulted, and each call goes to the back end.
    const std::string request =
        write_request(object, types::icon,
                      keys_of({keys::component, keys::release, keys::filename, keys::directory}));
    cWaitCursor wait;
    const Outcome outcome = call(
        string_ids::RetrievingIcons,
        build_call_text("GetIcons", {append_blanks(dataset_or_own(dataset), dataset_extra),
                                     append_blanks(request, request_extra), blanks(error_width)}),
        true);
    if (!outcome.executed)
        return no_answer;
    // Success means only that the back end did not refuse; whether the icon file is there is not
    // checked here.
    return outcome.value < 0 ? refused : 0;
}
