/*
 * Feeds command texts such as open(x) to sCommandParser and checks the words and the status that
 * come back. The parser reports through three virtual calls, reset, token and finished, and
 * Recorder keeps what they bring. Status 1 marks a text that ends inside an open quote, and 0 the
 * other texts tried here. One parser may parse several texts, and a text may also be parsed by the
 * constructor, in which case just the status can be read.
 */
#include <kesto/sCommandParser.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Keeps what the parser hands over.
class Recorder : public sCommandParser
{
public:
    Recorder() = default;
    // Words cannot reach a class under construction: only the status is known afterwards.
    explicit Recorder(const char* text) : sCommandParser(text) {}

    // Clears the words but keeps the statuses, so after several parses words belongs to the last
    // text while finishes lists one status per parse.
    void reset() override
    {
        ++resets;
        words.clear();
    }
    void token(const char* word) override { words.push_back(word); }
    void finished(int status) override { finishes.push_back(status); }

    std::vector<std::string> words;
    int resets = 0;
    std::vector<int> finishes;
};

using Words = std::vector<std::string>;

} // namespace

TEST(sCommandParserTest, SplitsACommandIntoItsWords)
{
    // A word is handed over when a bracket or a comma ends it, so "plain" gives none and an open
    // quote loses the word it began. Unquoted blanks vanish even inside a word: "a b" becomes
    // "ab". A doubled quote within quotes stands for one quote character, which is why f("a"" is
    // still open at its end and gives 1.
    const struct
    {
        const char* text;
        Words words;
        int status;
    } cases[] = {
        {"fn(\"a,b\",c)", {"fn", "a,b", "c"}, 0},
        {"open(x)", {"open", "x"}, 0},
        {"plain", {}, 0},
        {"", {}, 0},
        {"f()", {"f", ""}, 0},
        {"f(a,,b)", {"f", "a", "", "b"}, 0},
        {" f ( a b ,\tc\r\n) ", {"f", "ab", "c"}, 0},
        {"f(\"say \"\"hi\"\"\")", {"f", "say \"hi\""}, 0},
        {"f(\"\")", {"f", ""}, 0},
        {"f(\"(x, y)\")", {"f", "(x, y)"}, 0},
        {"f(ab\"c d\"e)", {"f", "abc de"}, 0},
        {"f(a)tail", {"f", "a"}, 0},
        {"\xc3\xb6(\xc3\xa4,\"\xc3\xbc \xc3\xbc\")",
         {"\xc3\xb6", "\xc3\xa4", "\xc3\xbc \xc3\xbc"},
         0},
        {"\xff\xa0\x85(x)", {"\xff\xa0\x85", "x"}, 0},
        {"fn(\"a,b", {"fn"}, 1},
        {"\"", {}, 1},
        {"f(\"a\"\"", {"f"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Recorder parser;
        EXPECT_EQ(parser.parse(c.text), c.status);
        EXPECT_EQ(parser.get_status(), c.status);
        EXPECT_EQ(parser.words, c.words);
        EXPECT_EQ(parser.resets, 1);
        EXPECT_EQ(parser.finishes, std::vector<int>{c.status});
    }
}

TEST(sCommandParserTest, EachParseStartsAfresh)
{
    Recorder parser;
    EXPECT_EQ(parser.parse("f(\"open"), 1);
    EXPECT_EQ(parser.parse("g(x)"), 0);
    EXPECT_EQ(parser.get_status(), 0);
    EXPECT_EQ(parser.words, (Words{"g", "x"}));
    EXPECT_EQ(parser.resets, 2);
    EXPECT_EQ(parser.finishes, (std::vector<int>{1, 0}));
}

TEST(sCommandParserTest, NullTextParsesAsEmpty)
{
    Recorder parser;
    EXPECT_EQ(parser.parse(nullptr), 0);
    EXPECT_TRUE(parser.words.empty());
    EXPECT_EQ(parser.finishes, std::vector<int>{0});
}

TEST(sCommandParserTest, WordsLongerThanAnyBufferArriveWhole)
{
    // Around the old fixed word size and far beyond it, plain and quoted.
    for (size_t length : {24679u, 24680u, 24681u, 100000u}) {
        for (bool quoted : {false, true}) {
            SCOPED_TRACE(testing::Message() << length << (quoted ? " quoted" : ""));
            std::string word(length, 'w');
            // The odd letter in the middle shows up pieces joined in the wrong order, which a run
            // of equal letters would hide.
            word[length / 2] = 'x';
            std::string text = "f(" + (quoted ? "\"" + word + "\"" : word) + ",z)";
            Recorder parser;
            EXPECT_EQ(parser.parse(text.c_str()), 0);
            ASSERT_EQ(parser.words.size(), 3u);
            EXPECT_EQ(parser.words[1], word);
            EXPECT_EQ(parser.words[2], "z");
        }
    }
}

TEST(sCommandParserTest, ParsingOnConstructionGivesTheStatusWithoutWords)
{
    const struct
    {
        const char* text;
        int status;
    } cases[] = {{"fn(\"a,b\",c)", 0}, {"fn(\"a", 1}, {nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        // While the base constructor parses, virtual calls go to the base class and not to
        // Recorder, so its counters and words stay untouched.
        Recorder parser(c.text);
        EXPECT_EQ(parser.get_status(), c.status);
        EXPECT_TRUE(parser.words.empty());
        EXPECT_EQ(parser.resets, 0);
    }
}

TEST(sCommandParserTest, ArbitraryBytesParseSoundly)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    const char alphabet[] = "\"(),  \t\nab\xc3\xb6\x80\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int length = int(random() % 64);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        SCOPED_TRACE(text);
        Recorder parser;
        int status = parser.parse(text.c_str());
        EXPECT_TRUE(status == 0 || status == 1);
        // Unquoted blanks never reach a word; quotes are resolved.
        size_t quotes = 0;
        for (char ch : text)
            quotes += ch == '"';
        // Blanks and separators are legal inside quoted words, so the check holds just for texts
        // without a quote.
        if (quotes == 0) {
            for (const std::string& word : parser.words)
                EXPECT_EQ(word.find_first_of(" \t\n(),"), std::string::npos);
        }
    }
}
