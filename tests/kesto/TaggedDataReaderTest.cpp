/*
 * Feeds lines of tagged text to a TaggedDataReader and compares the callbacks made on its receiver
 * with an expected log. A Recorder turns those callbacks into strings such as "push a" or "data
 * [x]", so one vector shows both what was reported and in which order. The receiver has to be set
 * before the first feed, and its answers steer the reader. Further tests look at what the reader
 * keeps between lines: the stack of open tags, a tag whose closing bracket has not come yet, and
 * the state after the depth limit was hit.
 */
#include <kesto/TaggedDataReader.h>
#include <kesto/TaggedDataReceiver.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the reader tells, one entry per callback.
class Recorder : public TaggedDataReceiver
{
public:
    int signal_pushing(const LifeLine<TagToken>& tag) override
    {
        const char* name = tag.get_object()->get_name();
        // The name goes into the log as a copy, because the reader may use the token again once
        // the callback has returned.
        log.push_back(std::string("push ") + name);
        // The push is logged before it is refused, so a refused tag still shows as a push; what is
        // missing later is its pop.
        return refuse == name ? 1 : 0;
    }
    int signal_popping(const LifeLine<TagToken>& tag) override
    {
        log.push_back(std::string("pop ") + tag.get_object()->get_name());
        return 0;
    }
    // Told of an open tag that an outer stop tag closes. Both names are logged: <a><b><c></a> at
    // strictness 1 gives "drop c by a", then "drop b by a".
    int signal_dropping(const LifeLine<TagToken>& open, const LifeLine<TagToken>& stop) override
    {
        log.push_back(std::string("drop ") + open.get_object()->get_name() + " by " +
                      stop.get_object()->get_name());
        return 0;
    }
    int signal_ignoring(const LifeLine<TagToken>& stop) override
    {
        log.push_back(std::string("ignore ") + stop.get_object()->get_name());
        return stop_at_ignored;
    }
    int signal_data(const LifeLine<DataToken>& text) override
    {
        // The brackets make blanks at either end of the text count in the comparison, as in "data
        // [ x]".
        log.push_back("data [" + std::string(text.get_object()->get_data()) + "]");
        return 0;
    }
    // While this answers 0, a "%" that follows nothing but blanks starts a comment.
    int expects_text() override { return in_text; }

    std::vector<std::string> log;
    std::string refuse;      // the tag name answered 1
    int stop_at_ignored = 0; // the answer to signal_ignoring
    int in_text = 0;
};

// Stops at the first line answered non-zero. The answer is not passed on, so a test that needs it
// calls feed itself.
void feed_all(TaggedDataReader& reader, const std::vector<const char*>& lines)
{
    for (const char* line : lines)
        if (reader.feed(line) != 0)
            break;
}

} // namespace

TEST(TaggedDataReaderTest, ReportsTagsTextAndCommentsLineByLine)
{
    // The wanted log is complete, so an extra callback fails a case as much as a missing one.
    // Compare "<a> % x</a>", where the comment swallows the stop tag and a second line has to
    // bring it, with "<a>5 % 3</a>", where text stands before the percent sign and the stop tag
    // counts.
    const struct
    {
        const char* name;
        std::vector<const char*> lines;
        std::vector<std::string> want;
    } cases[] = {
        {"start, text, stop", {"<a>x</a>"}, {"push a", "data [x]", "pop a"}},
        {"text keeps leading blanks", {"<a>  x y </a>"}, {"push a", "data [  x y ]", "pop a"}},
        {"start-and-stop", {"<a/>"}, {"push a", "pop a"}},
        {"blank and empty lines carry nothing", {"", "   ", "\t"}, {}},
        {"comment line", {"  % <a>"}, {}},
        {"comment after a tag", {"<a> % x</a>", "</a>"}, {"push a", "pop a"}},
        {"percent inside text is text", {"<a>5 % 3</a>"}, {"push a", "data [5 % 3]", "pop a"}},
        {"meta tag skipped", {"<!-- note --><a></a>"}, {"push a", "pop a"}},
        {"tag over two lines", {"<a", "b=\"1\">t</a>"}, {"push a", "data [t]", "pop a"}},
        {"stop tag without a name closes any", {"<a></>"}, {"push a", "pop a"}},
        {"stray stop tag", {"<a></b></a>"}, {"push a", "ignore b", "pop a"}},
        {"stop names ignore case", {"<Atr></ATR>"}, {"push Atr", "pop Atr"}},
        // A stop tag alone on its line, in each spelling.
        {"stop line", {"<a>", "<b.c:d-e_1>", "</b.c:d-e_1>", "</a>"},
         {"push a", "push b.c:d-e_1", "pop b.c:d-e_1", "pop a"}},
        {"stop line with blanks", {"<a>", "  \t</a> \t\r"}, {"push a", "pop a"}},
        {"stop line of another case", {"<Atr>", "</ATR>"}, {"push Atr", "pop Atr"}},
        {"stop line of a longer name", {"<a>", "</ab>", "</a>"}, {"push a", "ignore ab", "pop a"}},
        {"stop line of a shorter name", {"<ab>", "</a>", "</ab>"}, {"push ab", "ignore a", "pop ab"}},
        {"stop line of a tag below the top", {"<a>", "<b>", "</a>", "</b>"},
         {"push a", "push b", "ignore a", "pop b"}},
        {"stop line with a pair", {"<a>", "</a x=\"1\">"}, {"push a", "pop a"}},
        {"stop line with a blank in it", {"<a>", "</a >"}, {"push a", "pop a"}},
        {"stop line without a name", {"<a>", "</>"}, {"push a", "pop a"}},
        {"stop line and text", {"<a>", "</a> x"}, {"push a", "pop a", "data [ x]"}},
        {"stop line and comment", {"<a>", "</a> % x"}, {"push a", "pop a"}},
        {"stop line and tag", {"<a>", "</a><b/>"}, {"push a", "pop a", "push b", "pop b"}},
        {"stop line over two lines", {"<a>", "</a", ">"}, {"push a", "pop a"}},
        {"stop line with nothing open", {"</a>", "<b/>"}, {"ignore a", "push b", "pop b"}},
        // A start tag alone on its line, and what makes a line more than that.
        {"start line with blanks", {"  <a> \t\r", "</a>"}, {"push a", "pop a"}},
        {"start line and text", {"<a> x", "</a>"}, {"push a", "data [ x]", "pop a"}},
        {"start line and comment", {"<a> % x", "</a>"}, {"push a", "pop a"}},
        {"start line and tag", {"<a><b/>", "</a>"}, {"push a", "push b", "pop b", "pop a"}},
        {"start line with a blank in it", {"<a >", "</a>"}, {"push a", "pop a"}},
        {"start line over two lines", {"<a", ">", "</a>"}, {"push a", "pop a"}},
        {"start line of a quoted name", {"<\"a\">", "</a>"}, {"push a", "pop a"}},
        {"start line of a meta tag", {"<!a>", "<b/>"}, {"push b", "pop b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder and reader for each case keep a tag left open in one from reaching the
        // next.
        Recorder recorder;
        TaggedDataReader reader;
        reader.set_receiver(&recorder);
        feed_all(reader, c.lines);
        EXPECT_EQ(recorder.log, c.want);
    }
}

TEST(TaggedDataReaderTest, KeepsTheStackOfOpenTagsAndThePendingTag)
{
    Recorder recorder;
    TaggedDataReader reader;
    reader.set_receiver(&recorder);
    // The line ends inside the third tag. That is no error, since the rest of a tag may come with
    // the next line.
    EXPECT_EQ(reader.feed("<a><b x=\"1\"><c"), 0);
    ASSERT_EQ(reader.get_n_tokens(), 2);
    EXPECT_STREQ(reader.get_token(0)->get_name(), "a");
    EXPECT_STREQ(reader.get_token(1)->get_name(), "b");
    EXPECT_STREQ(reader.get_token(1)->get_value("x"), "1");
    // The unfinished tag is not on the stack yet: index 2 is one past the top and gives null.
    EXPECT_EQ(reader.get_token(2), nullptr);
    EXPECT_TRUE(reader.has_pending_tag());
    // The lone bracket completes the pending tag, which is pushed now, so the count goes from 2 to
    // 3.
    EXPECT_EQ(reader.feed(">"), 0);
    EXPECT_FALSE(reader.has_pending_tag());
    EXPECT_EQ(reader.get_n_tokens(), 3);
    reader.clear();
    EXPECT_EQ(reader.get_n_tokens(), 0);
}

// The refused tag ends in three ways here: by its own slash, by its stop tag and by the stop tag
// of an outer one. None of them is reported, while "c", answered 0, is still reported as dropped.
TEST(TaggedDataReaderTest, TagsAnsweredNonZeroAreNotReportedWhenTheyEnd)
{
    Recorder recorder;
    recorder.refuse = "b";
    TaggedDataReader reader;
    reader.set_receiver(&recorder);
    // At strictness 0 the last stop tag would be ignored, because "c" is on top of the stack.
    reader.set_strictness(1);
    feed_all(reader, {"<a><b/><b></b><b><c></a>"});
    const std::vector<std::string> want = {"push a", "push b",      "push b", "push b",
                                           "push c", "drop c by a", "pop a"};
    EXPECT_EQ(recorder.log, want);
    EXPECT_EQ(reader.get_n_tokens(), 0);
}

TEST(TaggedDataReaderTest, ATagAnsweredNonZeroIsNotReportedWhenItsStopLineComes)
{
    Recorder recorder;
    recorder.refuse = "b";
    TaggedDataReader reader;
    reader.set_receiver(&recorder);
    feed_all(reader, {"<a>", "<b>", "</b>", "</a>"});
    // There is no "ignore b" either: a refused tag is still open for the reader, and its stop tag
    // matches it.
    const std::vector<std::string> want = {"push a", "push b", "pop a"};
    EXPECT_EQ(recorder.log, want);
    EXPECT_EQ(reader.get_n_tokens(), 0);
}

// With "c" on top, strictness 0 ignores </a> and leaves three tags open. Strictness 1 drops the
// inner tags from the top downwards and then pops "a".
TEST(TaggedDataReaderTest, StrictnessDecidesWhetherAStopTagReachesBelowTheTop)
{
    const struct
    {
        int strictness;
        std::vector<std::string> want;
        int open_after;
    } cases[] = {
        {0, {"push a", "push b", "push c", "ignore a"}, 3},
        {1, {"push a", "push b", "push c", "drop c by a", "drop b by a", "pop a"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strictness);
        Recorder recorder;
        TaggedDataReader reader;
        reader.set_receiver(&recorder);
        reader.set_strictness(c.strictness);
        EXPECT_EQ(reader.feed("<a><b><c></a>"), 0);
        EXPECT_EQ(recorder.log, c.want);
        EXPECT_EQ(reader.get_n_tokens(), c.open_after);
    }
}

TEST(TaggedDataReaderTest, AnIgnoredStopTagThatStopsEndsTheLine)
{
    Recorder recorder;
    recorder.stop_at_ignored = 1;
    TaggedDataReader reader;
    reader.set_receiver(&recorder);
    // The 1 answered to the ignored stop tag comes back from feed, and "after" is not reported as
    // data.
    EXPECT_EQ(reader.feed("<a></b>after"), 1);
    const std::vector<std::string> want = {"push a", "ignore b"};
    EXPECT_EQ(recorder.log, want);
}

// A value that begins with "%" is text wherever it stands while the receiver reads a value:
// on the line of its start tag and on a continuation line.
TEST(TaggedDataReaderTest, PercentIsTextWhileTheReceiverExpectsText)
{
    Recorder recorder;
    // With 0 here the second line would be a comment, and its stop tag would be lost with it.
    recorder.in_text = 1;
    TaggedDataReader reader;
    reader.set_receiver(&recorder);
    feed_all(reader, {"<a>%first", "  %second</a>"});
    const std::vector<std::string> want = {"push a", "data [%first]", "data [  %second]", "pop a"};
    EXPECT_EQ(recorder.log, want);
}

TEST(TaggedDataReaderTest, WithoutAReceiverNothingIsRead)
{
    TaggedDataReader reader;
    EXPECT_EQ(reader.feed("<a>"), 1);
    EXPECT_EQ(reader.get_n_tokens(), 0);
}

// Nesting is bounded so that no receiver builds a tree deep enough to exhaust the stack of the
// walks over it: the tag beyond the limit opens nothing, and the read stays ended.
TEST(TaggedDataReaderTest, ATagNestedBeyondTheLimitIsNotReportedAndEndsTheRead)
{
    // Exactly as many start tags as may be open at once.
    std::string full;
    for (int i = 0; i < TaggedDataReader::max_depth; ++i)
        full += "<a>";
    // A start-and-stop tag needs a level too, though it would give it back at once.
    for (const char* deeper : {"<x>", "<x/>"}) {
        SCOPED_TRACE(deeper);
        Recorder recorder;
        TaggedDataReader reader;
        reader.set_receiver(&recorder);
        // Reaching the limit is allowed; going beyond it is not.
        EXPECT_EQ(reader.feed(full.c_str()), 0);
        EXPECT_FALSE(reader.is_too_deep());
        // The text before the deeper tag is still reported; the tag itself and the <y> behind it
        // are not.
        EXPECT_EQ(reader.feed((std::string("text") + deeper + "<y>").c_str()), 1);
        EXPECT_TRUE(reader.is_too_deep());
        EXPECT_EQ(reader.get_n_tokens(), TaggedDataReader::max_depth);
        ASSERT_EQ(recorder.log.size(), std::size_t(TaggedDataReader::max_depth) + 1);
        EXPECT_EQ(recorder.log.back(), "data [text]");
        // Even a stop tag that would lead back below the limit is refused until clear is called.
        EXPECT_EQ(reader.feed("</a>"), 1);
        EXPECT_EQ(recorder.log.size(), std::size_t(TaggedDataReader::max_depth) + 1);
        reader.clear();
        EXPECT_FALSE(reader.is_too_deep());
        // Clearing resets the depth state but keeps the receiver, so the same pair reads on from
        // an empty stack.
        EXPECT_EQ(reader.feed("<b></b>"), 0);
        EXPECT_EQ(recorder.log.back(), "pop b");
    }
}

// The reader uses tokens that nobody else holds again; a receiver that keeps a handle keeps its
// token as it was told, whatever is read after it.
TEST(TaggedDataReaderTest, TokensAReceiverKeepsStayAsTheyWere)
{
    // Keeps copies of some handles and lets the others go, so that held tokens and reusable ones
    // alternate.
    struct Keeper : TaggedDataReceiver
    {
        int signal_pushing(const LifeLine<TagToken>& tag) override
        {
            if (std::string(tag.get_object()->get_name()) == "kept")
                tags.push_back(tag);
            return 0;
        }
        int signal_data(const LifeLine<DataToken>& text) override
        {
            if (std::string(text.get_object()->get_data()) == "keep me")
                texts.push_back(text);
            return 0;
        }
        std::vector<LifeLine<TagToken>> tags;
        std::vector<LifeLine<DataToken>> texts;
    } keeper;
    TaggedDataReader reader;
    reader.set_receiver(&keeper);
    // The value differs from round to round, "7" in a kept tag and "x7" in the other, so a token
    // overwritten by later reading would show.
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(reader.feed(("<kept n=\"" + n + "\">keep me</kept>").c_str()), 0);
        EXPECT_EQ(reader.feed(("<other n=\"x" + n + "\">other text</other><e/>").c_str()), 0);
    }
    ASSERT_EQ(keeper.tags.size(), 20u);
    ASSERT_EQ(keeper.texts.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const TagToken* tag = keeper.tags[i].get_object();
        ASSERT_NE(tag, nullptr);
        EXPECT_STREQ(tag->get_name(), "kept");
        EXPECT_STREQ(tag->get_value("n"), std::to_string(i).c_str());
        // The stop tag has been read since, yet the kept token must still say that it was a start
        // tag.
        EXPECT_TRUE(tag->is_start_tag());
        EXPECT_STREQ(keeper.texts[i].get_object()->get_data(), "keep me");
        // No two handles may share a token: the last round compares its token with the 19 before
        // it.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(keeper.tags[j].get_object(), tag);
    }
}
