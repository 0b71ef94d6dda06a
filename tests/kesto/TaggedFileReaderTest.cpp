#include <kesto/TaggedDataReceiver.h>
#include <kesto/TaggedFileReader.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Keeps the lines and the texts it is given.
class Collector : public TaggedDataReceiver
{
public:
    int signal_parse_start() override
    {
        ++starts;
        return refuse_start;
    }
    int signal_parse_stop() override { return stop_result; }
    int signal_incoming(const char* line) override
    {
        lines.push_back(line);
        return 0;
    }
    int signal_data(const LifeLine<DataToken>& text) override
    {
        texts.push_back(text.get_object()->get_data());
        return 0;
    }

    std::vector<std::string> lines;
    std::vector<std::string> texts;
    int starts = 0;
    int refuse_start = 0;
    int stop_result = 0;
};

// Gives its text, then fails as a broken disk or pipe does.
class FailingBuffer : public std::streambuf
{
public:
    explicit FailingBuffer(std::string text) : text(std::move(text))
    {
        setg(this->text.data(), this->text.data(), this->text.data() + this->text.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string text;
};

std::string temp_path(const char* name)
{
    return ::testing::TempDir() + "TaggedFileReaderTest_" + name;
}

} // namespace

TEST(TaggedFileReaderTest, AMissingFileGivesMinusTwoAndTellsTheReceiverNothing)
{
    Collector collector;
    TaggedFileReader reader(&collector, temp_path("missing").c_str());
    EXPECT_EQ(reader.get_last_error(), TaggedDataReceiver::read_not_opened);
    EXPECT_EQ(reader.get_last_error(), -2);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(collector.starts, 0);
    // Opening for reading never creates the file.
    EXPECT_FALSE(std::ifstream(temp_path("missing")).is_open());
}

TEST(TaggedFileReaderTest, AReceiverThatRefusesToStartGivesMinusOne)
{
    Collector collector;
    collector.refuse_start = 1;
    std::istringstream in("<a>text</a>\n");
    TaggedFileReader reader(&collector, in);
    EXPECT_EQ(reader.get_last_error(), -1);
    EXPECT_TRUE(collector.lines.empty());
}

TEST(TaggedFileReaderTest, ReadsAFileLineByLineAndReturnsTheReceiversResult)
{
    const std::string path = temp_path("lines");
    std::ofstream(path, std::ios::binary) << "<a>one</a>\r\n<a>two</a>\nthree";
    Collector collector;
    collector.stop_result = 7;
    TaggedFileReader reader(&collector);
    EXPECT_EQ(reader.get_last_error(), 0);
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.read(path.c_str()), 7);
    EXPECT_EQ(reader.get_last_error(), 7);
    // A CR before the line feed is not part of the line.
    const std::vector<std::string> lines = {"<a>one</a>", "<a>two</a>", "three"};
    EXPECT_EQ(collector.lines, lines);
    std::remove(path.c_str());
}

// Lines far beyond any fixed buffer arrive whole: nothing is cut or split.
TEST(TaggedFileReaderTest, TakesLinesOfAnyLengthWhole)
{
    const std::string value(200000, 'x');
    std::istringstream in("<a>" + value + "</a>\n");
    Collector collector;
    TaggedFileReader reader(&collector, in);
    EXPECT_EQ(reader.get_last_error(), 0);
    ASSERT_EQ(collector.texts.size(), 1u);
    EXPECT_EQ(collector.texts[0], value);
}

// A read that could not get through the whole text is never reported as done.
TEST(TaggedFileReaderTest, AReadThatCouldNotCompleteIsReportedIncomplete)
{
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"ends inside a tag", "<a>x</a>\n<b name=\"k\"\n"},
        {"ends inside a quoted pair", "<b name=\"k\n"},
        {"a NUL byte inside a line", std::string("<a>x\0y</a>\n", 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        Collector collector;
        TaggedFileReader reader(&collector, in);
        EXPECT_EQ(reader.get_last_error(), TaggedDataReceiver::read_incomplete);
    }
}

TEST(TaggedFileReaderTest, AStreamThatFailsMidwayIsReportedIncomplete)
{
    FailingBuffer buffer("<a>first</a>\n<a>sec");
    std::istream in(&buffer);
    Collector collector;
    TaggedFileReader reader(&collector, in);
    EXPECT_EQ(reader.get_last_error(), TaggedDataReceiver::read_incomplete);
    ASSERT_FALSE(collector.lines.empty());
    EXPECT_EQ(collector.lines[0], "<a>first</a>");
}

// Whatever the receiver makes of it, a read that a tag nested too deep ended did not get through.
TEST(TaggedFileReaderTest, TextNestedBeyondTheDepthLimitIsReportedIncomplete)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    std::istringstream in(text + "\nafter\n");
    Collector collector;
    TaggedFileReader reader(&collector, in);
    EXPECT_EQ(reader.get_last_error(), TaggedDataReceiver::read_incomplete);
    EXPECT_TRUE(reader.is_too_deep());
    EXPECT_EQ(collector.lines.size(), 1u);
}

// A reader does not pass for a truth value: "if (reader)" would read as success where the read
// failed.
static_assert(!std::is_constructible_v<bool, TaggedFileReader>);

TEST(TaggedFileReaderTest, FailedTellsWhetherTheLastReadEndedOtherwiseThanDone)
{
    const struct
    {
        int stop_result;
        int refuse_start;
        bool failed;
    } cases[] = {
        {TaggedDataReceiver::read_done, 0, false},
        {TaggedDataReceiver::read_stopped, 0, true},
        {TaggedDataReceiver::read_incomplete, 0, true},
        {TaggedDataReceiver::read_rejected, 0, true},
        {TaggedDataReceiver::read_done, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stop_result << " " << c.refuse_start);
        Collector collector;
        collector.stop_result = c.stop_result;
        collector.refuse_start = c.refuse_start;
        std::istringstream in("<a>text</a>\n");
        TaggedFileReader reader(&collector);
        EXPECT_FALSE(reader.failed());
        (void)reader.read(in);
        EXPECT_EQ(reader.failed(), c.failed);
        // A later read that gets through clears it.
        collector.stop_result = 0;
        collector.refuse_start = 0;
        std::istringstream again("<a>text</a>\n");
        EXPECT_EQ(reader.read(again), 0);
        EXPECT_FALSE(reader.failed());
    }
}

namespace {

// Writes down every call, with what the tokens hold at the time of the call.
class Recorder : public TaggedDataReceiver
{
public:
    int signal_parse_stop() override
    {
        log.push_back("stop");
        return 0;
    }
    int signal_incoming(const char* line) override
    {
        log.push_back("line " + std::string(line));
        return 0;
    }
    int signal_pushing(const LifeLine<TagToken>& tag) override
    {
        log.push_back(describe("push", tag.get_object()));
        return 0;
    }
    int signal_popping(const LifeLine<TagToken>& tag) override
    {
        log.push_back(describe("pop", tag.get_object()));
        return 0;
    }
    int signal_dropping(const LifeLine<TagToken>& open, const LifeLine<TagToken>& stop) override
    {
        log.push_back(describe("drop", open.get_object()));
        return 0;
    }
    int signal_ignoring(const LifeLine<TagToken>& stop) override
    {
        log.push_back(describe("ignore", stop.get_object()));
        // A stray "</end>" stops the read, as an element receiver does.
        return std::string(stop.get_object()->get_name()) == "end";
    }
    int signal_data(const LifeLine<DataToken>& text) override
    {
        log.push_back("data " + std::string(text.get_object()->get_data()));
        return 0;
    }

    std::vector<std::string> log;

private:
    static std::string describe(const char* what, TagToken* tag)
    {
        std::ostringstream out;
        out << what << ' ';
        tag->write(out);
        return out.str();
    }
};

struct Recorded
{
    int result = 0;
    std::vector<std::string> log;
};

Recorded read_file(const std::string& path)
{
    Recorder recorder;
    TaggedFileReader reader(&recorder);
    Recorded r;
    r.result = reader.read(path.c_str());
    r.log = std::move(recorder.log);
    return r;
}

Recorded read_stream(const std::string& text)
{
    Recorder recorder;
    std::istringstream in(text);
    TaggedFileReader reader(&recorder);
    Recorded r;
    r.result = reader.read(in);
    r.log = std::move(recorder.log);
    return r;
}

// Lines of many lengths, so that line ends, CR LF pairs and tags fall on every kind of place
// relative to the blocks a file is read in.
std::string many_lines(std::size_t bytes, unsigned seed)
{
    std::string text;
    unsigned x = seed;
    for (int i = 0; text.size() < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        const std::size_t n = (x >> 16) % 90;
        text += "  <atr name=\"k" + std::to_string(i) + "\">" + std::string(n, char('a' + i % 26));
        text += (x >> 8) % 3 ? "</atr>" : "";
        text += (x >> 4) % 4 == 0 ? "\r\n" : "\n";
        if ((x >> 12) % 50 == 0)
            text += "\n\r\n";
    }
    return text;
}

// Lines of every length from none to past two runs of 64 bytes, each in turn: line ends fall
// on every byte of such a run, several to a run and none in one.
std::string lines_of_every_length()
{
    std::string text = "<a>\n";
    for (std::size_t n = 0; n <= 200; ++n)
        text += std::string(n, char('a' + n % 26)) + (n % 7 ? "\n" : "\r\n");
    return text + "</a>\n";
}

} // namespace

// A file read in blocks gives the receiver the very calls that reading it line by line from a
// stream gives: the same lines, tags, texts and result.
TEST(TaggedFileReaderTest, AFileReadsAsTheSameTextReadFromAStream)
{
    const std::string long_line = "<atr name=\"long\">" + std::string(700000, 'v') + "</atr>";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"one line without its end", "<a>one</a>"},
        {"a last line of one byte", "<a>one</a>\nz"},
        {"only line ends", "\n\r\n\n"},
        {"a CR alone at the end", "<a>one</a>\r"},
        {"a CR inside a line", "<a>o\rne</a>\r\n"},
        {"lines over several blocks", "<a>\n" + many_lines(1200000, 7) + "</a>\n"},
        {"lines of every length", lines_of_every_length()},
        {"a line longer than a block",
         "<a>\n" + many_lines(300000, 3) + long_line + "\r\n" + many_lines(300000, 5) + "</a>"},
        {"a tag over lines across blocks", many_lines(262140, 11) + "<a\nname=\"x\"\n>t</a>\n"},
        {"the read stopped midway",
         "<a>\n" + many_lines(400000, 13) + "</end>\n" + many_lines(400000, 17) + "</a>\n"},
        {"ends inside a tag", many_lines(300000, 19) + "<b name=\"k\"\n"},
        {"a NUL byte inside a line", many_lines(300000, 23) + std::string("<a>x\0y</a>\nz\n", 13)},
    };
    const std::string path = temp_path("blocks");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary) << c.text;
        const Recorded from_file = read_file(path);
        const Recorded from_stream = read_stream(c.text);
        EXPECT_EQ(from_file.result, from_stream.result);
        ASSERT_EQ(from_file.log.size(), from_stream.log.size());
        for (std::size_t i = 0; i < from_file.log.size(); ++i)
            ASSERT_EQ(from_file.log[i], from_stream.log[i]) << "call " << i;
    }
    std::remove(path.c_str());
}

// A folder opens but cannot be read: the read did not get through.
TEST(TaggedFileReaderTest, AFolderIsReportedIncomplete)
{
    Recorder recorder;
    TaggedFileReader reader(&recorder);
    EXPECT_EQ(reader.read(::testing::TempDir().c_str()), TaggedDataReceiver::read_incomplete);
}
