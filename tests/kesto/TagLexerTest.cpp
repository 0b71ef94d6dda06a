#include <kesto/TagLexer.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const tag_separators = "<=";
const char* const tag_stops = ">/";

// The items of a list in a readable form, one string each, without the ending empty item.
std::vector<std::string> items_of(const char* list)
{
    std::vector<std::string> items;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    return items;
}

struct TokenizeCase
{
    const char* src;
    std::vector<std::string> items;
    int stopped_at; // offset into src
};

const TokenizeCase tokenize_cases[] = {
    {"<atr name=\"a b\" view=\"2\">",
     {"|<", ">atr", "| ", ">name", "|=", ">a b", "| ", ">view", "|=", ">2", "|>"},
     24},
    {"</atr>", {"|<", ">/atr", "|>"}, 5},
    {"<x/>", {"|<", ">x", "|/"}, 2},
    {"<x />", {"|<", ">x", "| ", "|/"}, 3},
    // Only the first separator after a word is kept.
    {"key = \"v\"", {">key", "| ", ">v"}, 9},
    {"key= \"v\"", {">key", "|=", ">v"}, 8},
    {"<<=a", {"|<", ">a"}, 4},
    // A slash is a stop only before ">".
    {"<p src=a/b>", {"|<", ">p", "| ", ">src", "|=", ">a/b", "|>"}, 10},
    {"<p src=a/>", {"|<", ">p", "| ", ">src", "|=", ">a", "|/"}, 8},
    // Quoted strings hold blanks, separators, stops and escapes, and may sit inside a word.
    {"<n v=\"x>y</z/>\">", {"|<", ">n", "| ", ">v", "|=", ">x>y</z/>", "|>"}, 15},
    {"a\"b c\"d", {">ab cd"}, 7},
    {"k=\"\\\"q\\\\\"", {">k", "|=", ">\"q\\"}, 9},
    {"k=\"\"", {">k", "|=", ">"}, 4},
    // An open string runs to the end of the text and ends the list.
    {"<a k=\"abc >", {"|<", ">a", "| ", ">k", "|=", ">abc >"}, 11},
    {"  \t", {}, 3},
    {"<\xC3\xA4 n=\"\xC3\xB6\">", {"|<", ">\xC3\xA4", "| ", ">n", "|=", ">\xC3\xB6", "|>"}, 10},
};

TEST(TagLexerTest, TokenizeSplitsTagTextIntoItems)
{
    for (const auto& c : tokenize_cases) {
        SCOPED_TRACE(c.src);
        std::string list;
        const char* end = tokenize(list, c.src, tag_separators, tag_stops);
        EXPECT_EQ(items_of(list.data()), c.items);
        EXPECT_EQ(end - c.src, c.stopped_at);

        std::vector<char> buffer(1000);
        end = tokenize(buffer.data(), buffer.size(), c.src, tag_separators, tag_stops);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - c.src, c.stopped_at);
        EXPECT_EQ(items_of(buffer.data()), c.items);
    }
}

// Every buffer size from one byte up: either the whole list fits, or the call fails with a
// well-formed list of the leading items and never writes past the buffer (the sanitizer build
// sees a write beyond the exact allocation).
TEST(TagLexerTest, TokenizeIntoAShortBufferFailsWithoutOverrunning)
{
    const char* src = "<atr name=\"a b\" view=\"2\" x=y>";
    std::string full;
    tokenize(full, src, tag_separators, tag_stops);
    const std::vector<std::string> all = items_of(full.data());
    for (std::size_t size = 1; size <= full.size() + 1; ++size) {
        SCOPED_TRACE(size);
        auto buffer = std::make_unique<char[]>(size);
        const char* end = tokenize(buffer.get(), size, src, tag_separators, tag_stops);
        std::vector<std::string> got = items_of(buffer.get());
        if (size >= full.size()) {
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(got, all);
        } else {
            EXPECT_EQ(end, nullptr);
            ASSERT_LT(got.size(), all.size());
            EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin()));
        }
    }
    EXPECT_EQ(tokenize(nullptr, 0, src, tag_separators, tag_stops), nullptr);
}

TEST(TagLexerTest, TokenizeOfALongWordNeedsNoFixedBuffer)
{
    std::string src = "<atr name=\"" + std::string(100000, 'x') + "\">";
    std::string list;
    const char* end = tokenize(list, src.c_str(), tag_separators, tag_stops);
    EXPECT_EQ(*end, '>');
    std::vector<std::string> items = items_of(list.data());
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[5].size(), 100001u);
}

TEST(TagLexerTest, PrintQuotedEscapesAndQstrcpyUndoesIt)
{
    const struct
    {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"\a\b\t\n\f\r\"\\", "\"\\a\\b\\t\\n\\f\\r\\\"\\\\\""},
        {"line 1\nline 2", "\"line 1\\nline 2\""},
        {"<&amp;>%=/", "\"<&amp;>%=/\""},
        {"\xC3\xA4\xE2\x82\xAC", "\"\xC3\xA4\xE2\x82\xAC\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        std::ostringstream out;
        print_quoted(out, c.text);
        EXPECT_EQ(out.str(), c.quoted);
        std::string quoted = out.str() + " rest";
        std::vector<char> dst(quoted.size());
        const char* close = kesto_quoted::qstrcpy(dst.data(), quoted.c_str());
        EXPECT_STREQ(dst.data(), c.text);
        EXPECT_EQ(close - quoted.c_str(), static_cast<long>(out.str().size()) - 1);
    }
    std::ostringstream null_text;
    print_quoted(null_text, nullptr);
    EXPECT_EQ(null_text.str(), "\"\"");
}

TEST(TagLexerTest, QstrcpyStopsAtTheEndOfAnOpenString)
{
    const struct
    {
        const char* src;
        const char* text;
    } cases[] = {
        {"\"abc", "abc"}, {"\"ab\\", "ab"}, // a backslash at the end escapes nothing
        {"\"\\q\\", "q"},                   // an unknown escape stands for its character
        {"\"", ""},       {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        auto dst = std::make_unique<char[]>(std::strlen(c.src) + 1);
        const char* end = kesto_quoted::qstrcpy(dst.get(), c.src);
        EXPECT_STREQ(dst.get(), c.text);
        EXPECT_EQ(*end, '\0');
        EXPECT_EQ(end, c.src + std::strlen(c.src));
    }
}

TEST(TagLexerTest, QstrlenCountsCharactersNotBytes)
{
    const struct
    {
        const char* src;
        std::size_t length;
    } cases[] = {
        {"\"abc\" def", 3},  {"\"a\\nb\"", 3}, {"\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x99\x82\"", 3},
        {"\"\\\"\\\\\"", 2}, {"\"open", 4},    {"\"\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(kesto_quoted::qstrlen(c.src), c.length);
    }
}

TEST(TagLexerTest, SkipWsStopsAtTheFirstOtherByte)
{
    const char* text = " \t\r\n\v\f\xC2\xA0x";
    EXPECT_EQ(skip_ws(text), text + 6);
    EXPECT_EQ(*skip_ws(""), '\0');
}

// The library lies beside Qt's core library in the program, which exports a qstrcpy(char*,
// const char*) of its own: the library must not export one under that name, or the loader may
// bind Qt's own callers to the quoted strings' copy.
TEST(TagLexerTest, TheLibraryExportsNoQstrcpyOfQtsSignature)
{
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&kesto_quoted::qstrlen), &info), 0);
    void* library = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << info.dli_fname;
    EXPECT_EQ(::dlsym(library, "_Z7qstrcpyPcPKc"), nullptr) << info.dli_fname;
    ::dlclose(library);
}

} // namespace
