#include "LogError.h"

#include <model/places/lxPlace.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

constexpr std::array<const char*, LogErrorCount + 1> error_table = {
    "",
    "Error 001 : Tevo Automation not registered correctly.",
    "Error 002 : Tevo Automation server could not be created.",
    "Error 003 : Dispatch for Tevo Automation could not be created.",
    "Error 004 : Tevo connection error, requested dll not found.",
    "Error 005 : Tevo connection error, requested function not found.",
    "Error 006 : Tevo connection error, wrong syntax.",
    "Error 007 : Tevo connection error, time out.",
    "Error 008 : Tevo connection error.",
    "Error 009 : Unknown Tevo connection error.",
    "Error 010 : Failed to execute function of dll.",
    "Error 011 : Connection lost.",
    "Error 012 : Could not create COM object which evaluates your Tevo Configuration",
    "Error 013 : Update data of adressbar failed during dialog termination.",
    "Error 014 : Could not find Tevo.Configuration in registry.",
    "Error 015 : Can't load bitmap for toolbar.",
    "Error 016 : Can't load toolbar.",
    "Error 017 : Size of toolbar button differs in size.",
    "Error 018 : Duplicate button ID ignored.",
    "Error 019 : Failed to create statusbar.",
    "Error 020 : Failed to create toolbar.",
    "Error 021 : Failed to create resultbox.",
    "Error 022 : Failed to create font.",
    "Error 023 : Failed to load Lindral palette.",
    "Error 024 : Failed to change Zen Lark mode, Zen Lark Tab not initialized.",
    "Error 025 : Failed to find language file.",
    "Error 026 : Unknown language specified in regional settings.",
    "Error 027 : Error occured calling interface of sitewalker.ocx.",
    "Error 028 : Failed to detect Operating System.",
    "Error 029 : Failed to create desktop shortcut to Lindral.exe.",
    "Error 030 : Failed to retrieve Application Data path.",
    "Error 031 : Failed to read administrator message.",
    "Warning 032 : Current user has no write authorization in registry.",
    "Warning 033 : Could not access requested tw.exe.",
    "Warning 034 : Could not access requested twc file.",
    "Warning 035 : TW pointed to not configured to be used in Central Deployment environment.",
};

// The codes whose second parameter is a back-end call text (library, call text[, result]).
bool carries_call_text(int code)
{
    return code == 7 || code == 10;
}

// How much of one parameter of a call's entry is kept: a call may carry kilobytes of arguments,
// and the log keeps only its last 100 KB.
constexpr std::size_t CallParameterLimit = 1024;

// A parameter of a call's entry: the call text without its blank outputs, cut after the limit.
std::string call_parameter(std::string_view param, bool is_call_text)
{
    std::string out = is_call_text ? TrimCallText(param) : std::string(param);
    if (out.size() > CallParameterLimit) {
        out.resize(CallParameterLimit);
        out += "...";
    }
    return out;
}

// Serialises the writers of this process; the lock file below does the same between processes.
std::mutex& file_lock()
{
    static std::mutex m;
    return m;
}

std::string log_folder()
{
    // The place rests on installation facts found lazily on first use; two threads that log at
    // once (the search thread logs too) must not work them out together.
    static std::mutex lookup;
    std::lock_guard guard(lookup);
    if (auto source = log_folder_source().get())
        return source();
    lxPlace place("", "log");
    return place.get_path();
}

std::tm local_now()
{
    if (auto clock = log_clock().get())
        return clock();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void append_two_digits(std::string& out, int n)
{
    if (n < 10)
        out += '0';
    out += std::to_string(n);
}

std::string format_entry(int code, const std::tm& when,
                         std::initializer_list<std::string_view> params)
{
    std::string entry;
    append_two_digits(entry, when.tm_hour);
    entry += ':';
    append_two_digits(entry, when.tm_min);
    entry += ' ';
    append_two_digits(entry, when.tm_mday);
    entry += '-';
    append_two_digits(entry, when.tm_mon + 1);
    entry += '-';
    entry += std::to_string(when.tm_year + 1900);
    entry += ' ';
    entry += ErrorText(code);
    entry += " \r\n";
    if (params.size() > 0) {
        entry += "<params: ";
        int index = 0;
        for (std::string_view param : params) {
            if (index > 0)
                entry += ',';
            if (carries_call_text(code))
                entry += call_parameter(param, index == 1);
            else
                entry += param;
            ++index;
        }
        entry += ">\r\n";
    }
    entry += "\r\n";
    return entry;
}

// Repeats `step(done)`, one write or read of the bytes after the first `done` (its count, or -1),
// until all `size` bytes are moved, going on after an interruption; false on an error or an
// early end.
template <class Step> bool move_all(std::size_t size, const Step& step)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool write_all(int fd, const char* data, std::size_t size)
{
    return move_all(size, [&](std::size_t done) { return ::write(fd, data + done, size - done); });
}

bool read_all_at(int fd, char* data, std::size_t size, off_t offset)
{
    return move_all(size, [&](std::size_t done) {
        return ::pread(fd, data + done, size - done, offset + off_t(done));
    });
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd; }
    // Closes now and tells whether the data reached the file.
    bool close()
    {
        int result = ::close(std::exchange(fd, -1));
        return result == 0;
    }

private:
    int fd = -1;
};

// Cuts the log `fd` (at `path`, `size` bytes long) back to its last LogFileLimit bytes. The kept
// tail goes to a temporary file that then replaces the log by rename: at every moment the log is
// either the old file or the cut one, whole. A failure leaves the old file (entry included).
void TrimLogFile(int fd, const std::string& path, off_t size)
{
    std::string tail(LogFileLimit, '\0');
    if (!read_all_at(fd, tail.data(), tail.size(), size - off_t(LogFileLimit)))
        return;
    // One name for every writer: they hold the lock, and a leftover from a crash is overwritten.
    const std::string temp = path + ".tmp";
    FileDescriptor out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return;
    if (!write_all(out.get(), tail.data(), tail.size()) || ::fsync(out.get()) != 0 ||
        !out.close()) {
        ::unlink(temp.c_str());
        return;
    }
    if (auto hook = log_trim_hook().get())
        hook();
    if (::rename(temp.c_str(), path.c_str()) != 0)
        ::unlink(temp.c_str());
}

void write_entry(const std::string& folder, const std::string& entry)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = folder + "/" + LogFileName;

    std::lock_guard in_process(file_lock());
    // The lock file, not the log, carries the lock between processes: the cut replaces the log's
    // file, so a lock on it would not stop a writer that opened the old one.
    FileDescriptor lock_file(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock_file.get() >= 0) {
        while (::flock(lock_file.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }

    FileDescriptor log(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (log.get() < 0 || !write_all(log.get(), entry.data(), entry.size()))
        return;
    struct stat info = {};
    if (::fstat(log.get(), &info) == 0 && info.st_size > off_t(LogFileLimit))
        TrimLogFile(log.get(), path, info.st_size);
    // The flock goes with the lock file's descriptor, after the log is closed.
}

} // namespace

const char* ErrorText(int code)
{
    if (code < 1 || code > LogErrorCount)
        return error_table[0];
    return error_table[std::size_t(code)];
}

std::string TrimCallText(std::string_view call_text)
{
    const std::size_t open = call_text.find('(');
    if (open == std::string_view::npos)
        return std::string(call_text);
    std::string out(call_text.substr(0, open + 1));
    out.reserve(call_text.size());
    auto trim_blanks = [&out] {
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    };
    bool quoted = false;
    for (std::size_t i = open + 1; i < call_text.size(); ++i) {
        const char c = call_text[i];
        if (quoted) {
            if (c == '"' && i + 1 < call_text.size() && call_text[i + 1] == '"') {
                out += "\"\""; // a doubled quote stays inside the argument
                ++i;
                continue;
            }
            if (c == '"') {
                trim_blanks(); // stops at the opening quote
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',' || c == ')') {
            trim_blanks(); // an argument without quotes ends here
        }
        out += c;
    }
    return out;
}

void logerror_detail::log_error(int code, std::initializer_list<std::string_view> params)
{
    // The log folder may itself log (the per-user data folder reports entry 30 when it cannot be
    // had). Such entries are held here and written with the one that asked for the folder.
    thread_local bool resolving = false;
    thread_local std::string held;

    const std::string entry = format_entry(code, local_now(), params);
    if (resolving) {
        held += entry;
        return;
    }
    std::string folder;
    {
        resolving = true;
        struct Reset
        {
            ~Reset() { resolving = false; }
        } reset;
        folder = log_folder();
    }
    std::string text = entry + std::exchange(held, {});
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Without a log place the entry is dropped: never a log in the current folder or at the root.
    if (folder.empty() || folder.front() != '/' || folder == "/")
        return;
    write_entry(folder, text);
}

Service<std::function<std::string()>>& log_folder_source()
{
    static Service<std::function<std::string()>> source;
    return source;
}

Service<std::function<std::tm()>>& log_clock()
{
    static Service<std::function<std::tm()>> clock;
    return clock;
}

Service<std::function<void()>>& log_trim_hook()
{
    static Service<std::function<void()>> hook;
    return hook;
}
