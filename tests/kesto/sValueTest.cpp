#include <kesto/kesto.h>
#include <kesto/sValueTexts.h>

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string written(const sValue& v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

} // namespace

TEST(sValueTest, TextReadsAsIntegerOnlyWhenWhollyANumber)
{
    const struct
    {
        const char* text;
        int want_int;
        bool want_bool;
        bool equals_long_12;
    } cases[] = {
        {"12", 12, true, true},   {"12abc", 0, false, false}, {"0", 0, false, false},
        {"-7", -7, true, false},  {"yes", 0, false, false},   {"1.0", 0, false, false},
        {"12 ", 0, false, false}, {"+12", 12, true, true},   {"012", 12, true, true},
        {" 12", 12, true, true},  {"-0", 0, false, false},    {"--1", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(int(sValue(c.text)), c.want_int);
        EXPECT_EQ(bool(sValue(c.text)), c.want_bool);
        EXPECT_EQ(sValue(c.text) == sValue(12L), c.equals_long_12);
        EXPECT_EQ(sValue(12L) == sValue(c.text), c.equals_long_12);
        EXPECT_TRUE(sValue(c.text) == sValue(c.text));
        const sValue v(c.text);
        EXPECT_EQ(int(v), c.want_int);
        EXPECT_STREQ(v.get_string(), c.text) << "a reading keeps the text";
    }
}

TEST(sValueTest, AWholeNumberBeyondTheLongsReadsAsNeitherNumber)
{
    const struct
    {
        const char* text;
        bool is_long;
        bool is_double;
        long want_long;
    } cases[] = {
        {"9223372036854775807", true, false, LONG_MAX},
        {"-9223372036854775808", true, false, LONG_MIN},
        {"9223372036854775808", false, false, 0},
        {"-9223372036854775809", false, false, 0},
        {"99999999999999999999", false, false, 0},
        {"1e20", false, true, LONG_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sValue(c.text).is_long(), c.is_long);
        EXPECT_EQ(sValue(c.text).is_double(), c.is_double || c.is_long);
        EXPECT_EQ(long(sValue(c.text)), c.want_long);
        const sValue double_first(c.text);
        EXPECT_EQ(double(double_first) == 0.0, !c.is_long && !c.is_double);
        EXPECT_EQ(double_first.is_long(), c.is_long);
        EXPECT_STREQ(double_first.get_string(), c.text);
    }
}

// A long is one optional sign and decimal digits, after blanks as strtol reads it; its digits
// may be as many as the long holds, leading zeros included.
TEST(sValueTest, TextReadsAsALongWhenSignAndDigitsAreAll)
{
    const struct
    {
        const char* text;
        bool is_long;
        long want_long;
    } cases[] = {
        {"999999999999999999", true, 999999999999999999L},
        {"-1234567890123456789", true, -1234567890123456789L},
        {"000000000000000000012", true, 12},
        {"+12", true, 12},
        {" \t-12", true, -12},
        {"-0", true, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"+-1", false, 0},
        {"1-", false, 0},
        {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const sValue v(c.text);
        EXPECT_EQ(v.is_long(), c.is_long);
        EXPECT_EQ(long(v), c.want_long);
        EXPECT_EQ(sValue(c.text).is_double(), c.is_long) << "a long reads as a double too";
        EXPECT_STREQ(v.get_string(), c.text);
    }
}

TEST(sValueTest, WholeNumbersBeyondTheLongsEqualOnlyTheSameText)
{
    const struct
    {
        sValue a;
        sValue b;
        bool want;
    } cases[] = {
        {sValue("99999999999999999999"), sValue("99999999999999999998"), false},
        {sValue("99999999999999999999"), sValue("99999999999999999999"), true},
        {sValue("9223372036854775808"), sValue(LONG_MAX), false},
        {sValue("-9223372036854775809"), sValue(LONG_MIN), false},
        {sValue("99999999999999999999"), sValue(1e20), false},
        {sValue("9223372036854775807"), sValue(LONG_MAX), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a.get_string()) + " / " + c.b.get_string());
        const sValue a1(c.a), b1(c.b), a2(c.a), b2(c.b), a3(c.a), b3(c.b);
        EXPECT_EQ(a1 == b1, c.want);
        EXPECT_EQ(b2 == a2, c.want);
        // Read as doubles first: the result must not depend on the readings made before.
        static_cast<void>(double(a3));
        static_cast<void>(double(b3));
        EXPECT_EQ(a3 == b3, c.want);
    }
}

TEST(sValueTest, NilAndEmptyAreDistinct)
{
    const sValue empty_text("");
    EXPECT_FALSE(empty_text.is_nill());
    EXPECT_TRUE(empty_text.is_empty());
    EXPECT_STREQ(empty_text.get_pointer(), "");

    const sValue null_text(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null_text.is_nill());
    EXPECT_TRUE(null_text.is_empty());
    EXPECT_EQ(null_text.get_pointer(), nullptr);
    EXPECT_STREQ(null_text.get_string(), "");

    const sValue zero(0L);
    EXPECT_FALSE(zero.is_nill());
    EXPECT_FALSE(zero.is_empty());
    EXPECT_STREQ(zero.get_pointer(), "0");
    EXPECT_EQ(written(zero), "0");

    EXPECT_TRUE(sValue() == null_text);
    EXPECT_FALSE(null_text == empty_text);
    EXPECT_FALSE(empty_text == null_text);
}

// A move takes the text or number over and leaves nil behind, also onto a value that held text.
TEST(sValueTest, MoveTakesTheValueAndLeavesNil)
{
    sValue text("a text");
    sValue moved(std::move(text));
    EXPECT_TRUE(text.is_nill());
    EXPECT_STREQ(moved.get_pointer(), "a text");

    sValue number(42L);
    moved = std::move(number);
    EXPECT_TRUE(number.is_nill());
    EXPECT_EQ(long(moved), 42);
    EXPECT_STREQ(moved.get_pointer(), "42");

    sValue empty("");
    sValue target("old");
    target = std::move(empty);
    EXPECT_TRUE(target.is_empty());
    EXPECT_FALSE(target.is_nill());
    EXPECT_TRUE(empty.is_nill());
}

// A maker cuts its texts from chunks it shares among them: each value holds its own bytes,
// whatever its length, wherever a chunk ends (a chunk takes about 32 KiB of texts, each with
// its terminating null), and after the maker is gone.
TEST(sValueTest, ValuesOfOneMakerHoldTheirOwnTexts)
{
    std::vector<std::string> texts;
    for (const std::size_t length : {0, 1, 2, 7, 255, 256, 257, 1000})
        texts.emplace_back(length, 'a' + static_cast<char>(length % 26));
    // Runs of texts of a few lengths up to the longest a chunk takes, which end chunks at
    // many places.
    for (const std::size_t length : {252, 250, 127, 100, 3})
        for (int i = 0; i < 600; ++i)
            texts.push_back(std::to_string(i) + std::string(length - 3, 'x') + "end" +
                            std::string(1, 'A' + static_cast<char>(i % 26)));
    std::vector<sValue> values;
    {
        sValueTexts maker;
        for (const std::string& text : texts)
            values.push_back(maker.make(text.data(), text.size()));
    }
    ASSERT_EQ(values.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_FALSE(values[i].is_nill()) << i;
        ASSERT_EQ(std::string(values[i].get_string()), texts[i]) << i;
    }
    EXPECT_TRUE(sValueTexts().make(nullptr, 0).is_nill());
    // Freed in another order than made, the rest keep their texts.
    for (std::size_t i = 0; i < values.size(); i += 2)
        values[i] = sValue("changed");
    for (std::size_t i = 1; i < values.size(); i += 2)
        ASSERT_EQ(std::string(values[i].get_string()), texts[i]) << i;
}

TEST(sValueTest, NumbersGetTheirTextOnDemand)
{
    const struct
    {
        sValue value;
        const char* want;
    } cases[] = {
        {sValue(42), "42"},
        {sValue(-3L), "-3"},
        {sValue(true), "1"},
        {sValue(2.0), "2"},
        {sValue(2.5), "2.5"},
        {sValue(1.0 / 3), "0.333333"},
        {sValue(1234567.0), "1.23457e+06"},
        {sValue(sColour(1, 2, 3)), "66051"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_STREQ(c.value.get_pointer(), c.want);
    }
}

TEST(sValueTest, EachReadingIsTriedOnItsOwn)
{
    // A failed long reading must not stop the double reading, nor the reverse.
    const sValue long_first("3.5");
    EXPECT_EQ(long(long_first), 4);
    EXPECT_EQ(double(long_first), 3.5);
    EXPECT_EQ(long(long_first), 4);

    const sValue double_first("3.5");
    EXPECT_EQ(double(double_first), 3.5);
    EXPECT_EQ(long(double_first), 4);

    const sValue integer_text("12");
    EXPECT_EQ(double(integer_text), 12.0);
    EXPECT_EQ(int(integer_text), 12) << "a double reading must not hide the integer";

    const sValue neither("abc");
    EXPECT_EQ(long(neither), 0);
    EXPECT_EQ(double(neither), 0.0);
    EXPECT_STREQ(neither.get_pointer(), "abc");
}

TEST(sValueTest, DoubleToLongRoundsHalfUp)
{
    const struct
    {
        double in;
        long want;
    } cases[] = {
        {1.5, 2}, {-1.5, -1}, {-2.7, -3},        {2.4, 2},
        {0.5, 1}, {-0.5, 0},  {1e300, LONG_MAX}, {-1e300, LONG_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(long(sValue(c.in)), c.want);
    }
    EXPECT_EQ(long(sValue("2.5")), 3);
    EXPECT_EQ(long(sValue("nan")), 0);
    EXPECT_EQ((unsigned long)(sValue(-1.5)), static_cast<unsigned long>(-1L));
}

TEST(sValueTest, DoubleEqualsTheSameNumberAsText)
{
    EXPECT_FALSE(sValue(2.0).is_long());
    EXPECT_TRUE(sValue(2.0) == sValue("2"));
    EXPECT_TRUE(sValue("2") == sValue(2.0));
}

TEST(sValueTest, EqualityDoesNotDependOnTheSide)
{
    const struct
    {
        sValue a;
        sValue b;
        bool want;
    } cases[] = {
        {sValue("12"), sValue("12.0"), true},  {sValue("3"), sValue(3.0000001), false},
        {sValue("12abc"), sValue(12L), false}, {sValue("abc"), sValue("abc"), true},
        {sValue("abc"), sValue("abd"), false}, {sValue(), sValue(), true},
        {sValue(), sValue(""), false},         {sValue(12L), sValue(12.0), true},
        {sValue("0.5"), sValue(0.5), true},    {sValue(""), sValue(""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a.get_string()) + " / " + c.b.get_string());
        const sValue a1(c.a), b1(c.b), a2(c.a), b2(c.b);
        EXPECT_EQ(a1 == b1, c.want);
        EXPECT_EQ(b2 == a2, c.want);
    }
}

TEST(sValueTest, CopyOfANumberMakesItsTextAfresh)
{
    const sValue read("007");
    EXPECT_EQ(int(read), 7);
    const sValue copy(read);
    EXPECT_STREQ(copy.get_string(), "7");
    EXPECT_EQ(int(copy), 7);
    sValue assigned("x");
    assigned = read;
    EXPECT_STREQ(assigned.get_string(), "7");

    const sValue unread("007");
    EXPECT_STREQ(sValue(unread).get_string(), "007");
}

TEST(sValueTest, CopiesOwnTheirText)
{
    sValue copy;
    {
        const sValue original("abc");
        copy = original;
    }
    EXPECT_STREQ(copy.get_string(), "abc");
    sValue empty_copy(sValue(""));
    EXPECT_TRUE(empty_copy.is_empty());
    EXPECT_FALSE(empty_copy.is_nill());
}

TEST(sValueTest, AssignmentToItselfKeepsTheValue)
{
    const struct
    {
        sValue value;
        const char* want;
    } cases[] = {{sValue("abc"), "abc"}, {sValue(""), ""}, {sValue(5L), "5"}, {sValue(), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        sValue v(c.value);
        v.get_pointer();
        const sValue& same = v;
        v = same;
        EXPECT_STREQ(v.get_string(), c.want);
        EXPECT_EQ(v.is_nill(), c.value.is_nill());
    }
}

// Texts of every length around the sizes of the blocks short texts are kept in: each value keeps
// its own whole text while many others are made, reassigned, moved and freed beside it.
TEST(sValueTest, TextsOfEveryLengthKeepTheirBytes)
{
    const std::size_t lengths[] = {0, 1, 14, 15, 16, 17, 30, 31, 32, 33, 64, 200};
    std::vector<std::string> want;
    std::vector<sValue> values;
    for (int round = 0; round < 50; ++round)
        for (std::size_t n : lengths) {
            want.push_back(std::string(n, char('a' + (round + n) % 26)));
            values.emplace_back(want.back().c_str());
        }
    // Every other value changes its length, freeing its block for the next one made.
    for (std::size_t i = 0; i < values.size(); i += 2) {
        const std::string& other = want[(i + 5) % want.size()];
        values[i] = sValue(other.c_str());
        want[i] = other;
    }
    for (std::size_t i = 1; i < values.size(); i += 4) {
        sValue moved(std::move(values[i]));
        values[i] = moved; // a copy into a fresh block; the moved one is freed here
    }
    std::vector<sValue> fresh;
    for (std::size_t n : lengths)
        fresh.emplace_back(std::string(n, '#').c_str());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(values[i].get_string()), want[i]);
        EXPECT_EQ(values[i].is_empty(), want[i].empty());
    }
    for (std::size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(std::string(fresh[i].get_string()), std::string(lengths[i], '#'));
    // Numbers of every text length get their text in the same blocks.
    const long numbers[] = {0, 7, -123456789012345L, LONG_MIN, LONG_MAX};
    for (long n : numbers) {
        const sValue v(n);
        EXPECT_EQ(std::string(v.get_string()), std::to_string(n));
    }
}

TEST(sValueTest, WritingEscapesMarkupCharactersOnly)
{
    EXPECT_EQ(written(sValue("a<b&c>d\"e")), "a&lt;b&amp;c&gt;d\"e");
    EXPECT_EQ(written(sValue("\xC3\xA4'x")), "\xC3\xA4'x");
    EXPECT_EQ(written(sValue()), "");
}

TEST(sValueTest, ColourRoundTripsThroughTheValue)
{
    const sValue v(sColour(10, 20, 30));
    EXPECT_EQ(long(v), 0x0A141EL);
    EXPECT_EQ(long(sColour(v)), 0x0A141EL);
    EXPECT_EQ(long(sColour(sValue("rgb(1,2,3)"))), 0x010203L);
}

TEST(sValueTest, DoubleReadingIgnoresTheUsersDecimalComma)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const double got = double(sValue("3.5"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(got, 3.5);
}

// Several threads reading the same values for the first time at once (the search thread and the
// window's do): each reading answers as on one thread, and the ThreadSanitizer build sees no race.
TEST(sValueTest, ValuesReadForTheFirstTimeOnSeveralThreadsAtOnceReadAsOnOne)
{
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        const sValue long_text("12");
        const sValue double_text("1.5");
        const sValue word("abc");
        const sValue number(42L);
        const sValue real(2.25);
        std::vector<std::thread> threads;
        std::vector<int> wrong(8, 0);
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                int& bad = wrong[static_cast<std::size_t>(t)];
                bad += static_cast<long>(long_text) != 12;
                bad += !long_text.is_long();
                bad += static_cast<double>(double_text) != 1.5;
                bad += !double_text.is_double() || double_text.is_long();
                bad += word.is_long() || word.is_double() || static_cast<long>(word) != 0;
                bad += std::strcmp(number.get_string(), "42") != 0;
                bad += std::strcmp(real.get_string(), "2.25") != 0;
                bad += !(long_text == sValue(12L));
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "round " << round << ", thread " << t;
    }
}

// A value copied on one thread while another reads it for the first time (a lookup copying an
// attribute's value while the search thread converts it): the copy holds the text or the number
// that reading made, and the ThreadSanitizer build sees no race.
TEST(sValueTest, AValueCopiedWhileAnotherThreadReadsItForTheFirstTimeCopiesItWhole)
{
    const struct
    {
        const char* text;
        bool as_long; // read as a long on the other thread, else as a double
        double number;
    } cases[] = {{"12", true, 12.0}, {"1.5", false, 1.5}, {"-7", false, -7.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (int round = 0; round < 200; ++round) {
            const sValue shared(c.text);
            int wrong = 0;
            std::thread reader([&] {
                if (c.as_long)
                    wrong += static_cast<long>(shared) != static_cast<long>(c.number);
                else
                    wrong += static_cast<double>(shared) != c.number;
            });
            const sValue copy(shared);
            reader.join();
            ASSERT_EQ(wrong, 0) << "round " << round;
            EXPECT_EQ(static_cast<double>(copy), c.number) << "round " << round;
            EXPECT_STREQ(copy.get_string(), c.text) << "round " << round;
        }
    }
}

TEST(sValueTest, TextsOfEveryLengthKeepTheirBytesBesideEachOther)
{
    // Texts of up to a few hundred bytes share blocks of many sizes: each length up to past the
    // largest, many of each alive at once, made as C texts, as spans or moved, and freed in
    // another order than they were made.
    std::vector<std::string> texts;
    for (std::size_t length = 0; length <= 270; ++length)
        for (char c = 'a'; c < 'a' + 5; ++c)
            texts.emplace_back(length, c);
    std::vector<std::unique_ptr<sValue>> values;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        if (i % 3 == 0)
            values.push_back(std::make_unique<sValue>(t.c_str()));
        else if (i % 3 == 1)
            values.push_back(std::make_unique<sValue>(t.data(), t.size()));
        else
            values.push_back(std::make_unique<sValue>(sValue(t.c_str())));
    }
    for (std::size_t i = 0; i < texts.size(); i += 2)
        values[i].reset();
    std::vector<sValue> again;
    for (std::size_t i = 0; i < texts.size(); i += 2)
        again.emplace_back(texts[texts.size() - 1 - i].c_str());
    for (std::size_t i = 1; i < texts.size(); i += 2)
        EXPECT_EQ(std::string(values[i]->get_string()), texts[i]) << i;
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(std::string(again[i].get_string()), texts[texts.size() - 1 - 2 * i]) << i;
}

// Texts of a single byte are the commonest of all (flags, digits, one-letter codes): every one
// reads back as made, converts as any text does, and values holding the same byte stay apart
// when one of them is given another text.
TEST(sValueTest, EveryOneByteTextKeepsItsByteAndConvertsAsAnyText)
{
    std::vector<sValue> values;
    for (int b = 1; b < 256; ++b) {
        const char text[2] = {static_cast<char>(b), '\0'};
        values.emplace_back(text);
    }
    std::vector<sValue> copies(values.begin(), values.end());
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char text[2] = {static_cast<char>(b), '\0'};
        sValue& v = values[static_cast<std::size_t>(b - 1)];
        EXPECT_STREQ(v.get_string(), text);
        EXPECT_FALSE(v.is_empty());
        EXPECT_TRUE(v == copies[static_cast<std::size_t>(b - 1)]);
        // A digit reads as its number; any other byte reads as 0.
        const bool digit = b >= '0' && b <= '9';
        EXPECT_EQ(static_cast<int>(v), digit ? b - '0' : 0);
        EXPECT_EQ(v.is_long(), digit);
        EXPECT_STREQ(v.get_string(), text);
    }
    // Giving one value another text leaves its copy as it was, and the new text is its own.
    values[0] = sValue("longer than one byte");
    values[1] = sValue("Z");
    EXPECT_STREQ(copies[0].get_string(), "\x01");
    EXPECT_STREQ(copies[1].get_string(), "\x02");
    EXPECT_STREQ(values[0].get_string(), "longer than one byte");
    EXPECT_STREQ(values[1].get_string(), "Z");
    EXPECT_TRUE(values[1] == copies['Z' - 1]);
}
