/*
 * Turns journal entries into lines of JSON and back. append() picks the members to write from the
 * entry's event, builds the line with LineWriter and hands it to the base class, which adds it to
 * the file. read() goes the other way, filling one entry from each parsed object, and calls()
 * filters what read() returns. The member names are spelled out on both sides, so a name changed
 * in append() must be changed in read() too, or the value comes back as its default.
 */
#include <standins/BackendJournal.h>

#include <QJsonArray>
#include <QJsonObject>

#include <unistd.h>

#include <cstdio>

namespace {

// Writes one JSON object; texts go byte for byte apart from the escapes JSON requires.
class LineWriter
{
public:
    // The writers return the object itself so that members can be chained; they land in the line
    // in call order.
    LineWriter& text(const char* key, const std::string& value)
    {
        name(key);
        quoted(value);
        return *this;
    }
    LineWriter& number(const char* key, long long value)
    {
        name(key);
        line += std::to_string(value);
        return *this;
    }
    LineWriter& truth(const char* key, bool value)
    {
        name(key);
        line += value ? "true" : "false";
        return *this;
    }
    LineWriter& texts(const char* key, const std::vector<std::string>& values)
    {
        name(key);
        line += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += ',';
            quoted(values[i]);
        }
        line += ']';
        return *this;
    }
    // Closes the object and the line in the returned copy; the newline is what separates entries
    // when the file is read back.
    std::string finish() { return line + "}\n"; }

private:
    void name(const char* key)
    {
        // The line starts as "{", so a size of 1 means no member has been written yet and no comma
        // is due.
        line += line.size() > 1 ? "," : "";
        quoted(key);
        line += ':';
    }
    void quoted(const std::string& value)
    {
        line += '"';
        for (const char c : value) {
            // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a
            // control character below; as unsigned it is 195 and is copied unchanged.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                line += '\\';
                line += c;
            } else if (c == '\n') {
                line += "\\n";
            } else if (c == '\r') {
                line += "\\r";
            } else if (c == '\t') {
                line += "\\t";
            } else if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                line += escape;
            } else {
                line += c;
            }
        }
        line += '"';
    }

    std::string line = "{";
};

// JSON numbers arrive as doubles, so integers are exact up to 2^53. A missing key or a value that
// is no number gives 0.
long long number_of(const QJsonObject& object, const char* key)
{
    return static_cast<long long>(object.value(QLatin1String(key)).toDouble());
}

} // namespace

// The event decides which members follow "event" and "pid"; an event not listed here is written
// with those two alone.
void BackendJournal::append(const BackendJournalEntry& entry) const
{
    if (path().empty())
        return;
    LineWriter line;
    line.text("event", entry.event).number("pid", entry.pid);
    if (entry.event == "start") {
        line.number("release", entry.release)
            .text("prog_id", entry.prog_id)
            .text("clsid", entry.clsid)
            .text("configuration", entry.configuration)
            .truth("embedding", entry.embedding);
    } else if (entry.event == "create") {
        line.number("hr", entry.hr);
    } else if (entry.event == "call") {
        line.number("call", entry.call)
            .number("dispid", entry.dispid)
            .text("member", entry.member)
            .text("kind", entry.kind)
            .number("hr", entry.hr)
            .text("value", entry.value);
        // The details of a library call are written for this member alone; for other calls read()
        // gives empty texts, zeros and no files.
        if (entry.member == "Execute")
            line.text("library", entry.library)
                .text("function", entry.function)
                .number("result", entry.result)
                .number("error_code", entry.error_code)
                .text("return_value", entry.return_value)
                .texts("files", entry.files)
                .text("fault", entry.fault);
    } else if (entry.event == "end") {
        line.text("reason", entry.reason);
    }
    append_line(line.finish());
}

// Fills in just what an "end" line carries, taking the pid of the calling process.
void BackendJournal::append_end(const std::string& reason) const
{
    BackendJournalEntry entry;
    entry.event = "end";
    entry.pid = ::getpid();
    entry.reason = reason;
    append(entry);
}

// Sets the members whatever the event is, so a caller must look at the event before it takes a 0
// or an empty text for a recorded value.
std::vector<BackendJournalEntry> BackendJournal::read(const std::string& path)
{
    std::vector<BackendJournalEntry> entries;
    for (const QJsonObject& object : objects(path)) {
        BackendJournalEntry entry;
        entry.event = text_of(object, "event");
        entry.pid = number_of(object, "pid");
        entry.release = static_cast<int>(number_of(object, "release"));
        entry.prog_id = text_of(object, "prog_id");
        entry.clsid = text_of(object, "clsid");
        entry.configuration = text_of(object, "configuration");
        entry.embedding = object.value(QLatin1String("embedding")).toBool();
        entry.call = static_cast<int>(number_of(object, "call"));
        entry.dispid = static_cast<int>(number_of(object, "dispid"));
        entry.member = text_of(object, "member");
        entry.kind = text_of(object, "kind");
        entry.hr = number_of(object, "hr");
        entry.value = text_of(object, "value");
        entry.library = text_of(object, "library");
        entry.function = text_of(object, "function");
        entry.result = static_cast<int>(number_of(object, "result"));
        entry.error_code = static_cast<int>(number_of(object, "error_code"));
        entry.return_value = text_of(object, "return_value");
        for (const QJsonValue& file : object.value(QLatin1String("files")).toArray())
            entry.files.push_back(file.toString().toStdString());
        entry.fault = text_of(object, "fault");
        entry.reason = text_of(object, "reason");
        entries.push_back(std::move(entry));
    }
    return entries;
}

// An empty member selects the calls of every member. The entries come from a temporary list that
// lives until the loop ends, so they can be moved out of it.
std::vector<BackendJournalEntry> BackendJournal::calls(const std::string& path,
                                                       const std::string& member)
{
    std::vector<BackendJournalEntry> found;
    for (BackendJournalEntry& entry : read(path))
        if (entry.event == "call" && (member.empty() || entry.member == member))
            found.push_back(std::move(entry));
    return found;
}
