// The text rules of the URLs and parameter texts the portal server reads back: whole-item key
// lookup, the exact escaping sets, credentials and colours.
#include <sitewalker/core/PasswordScrambler.h>
#include <sitewalker/core/UrlHelpers.h>

#include <gtest/gtest.h>

#include <cstdio>

// Fixes, table by table, how the helpers read and change URL texts, down to the single character.
// Most rows start from a fresh copy of the input, call one helper and compare the whole text, so a
// change in the wrong place shows too. The lookup, the split and the unscrambling must leave their
// strings as they were when they fail. The password rows build their input with ScramblePassword,
// so the scrambled form can change as long as both directions still fit together.
TEST(UrlHelpersTest, GetQueryParamFindsWholeItemsOnly)
{
    // An item starts at the beginning of the text or after ? or &, and its name must match whole
    // and with its case. The value runs to the next &, so "A=x=y&B" gives "x=y". A bare name
    // without = is not found, whereas "A=" is found with an empty value.
    const struct
    {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"MODES=1&MODE=2", "MODE", true, "2"},
        {"MODES=1&MODE=2", "MODES", true, "1"},
        {"WebCompAction=1&Action=go", "Action", true, "go"},
        {"WebCompAction=1", "Action", false, ""},
        {"http://h/p?USER=u1&X=2", "USER", true, "u1"},
        {"http://h/p?USER=u1&X=2", "X", true, "2"},
        {"http://h/p?USERNAME=u1", "USER", false, ""},
        {"A=1&PASS_PARAMS&B=2", "PASS_PARAMS", false, ""},
        {"A=&B=2", "A", true, ""},
        {"A=1", "", false, ""},
        {"a=1", "A", false, ""},
        {"A=x=y&B", "A", true, "x=y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.key);
        // Preset so that a lookup which fails but still clears or writes the output is noticed.
        std::string out = "untouched";
        EXPECT_EQ(GetQueryParam(c.text, c.key, out), c.found);
        EXPECT_EQ(out, c.found ? c.value : "untouched");
    }
}

TEST(UrlHelpersTest, SetAndRemoveQueryParamChangeOneWholeItem)
{
    // A new item is joined with & even if the text has no ?. Removing the first of several items
    // keeps the ?, as in "u?B=2", but removing the only one takes the ? along, so "u?A=1" becomes
    // "u".
    const struct
    {
        const char* text;
        const char* key;
        // An empty value is not a removal: "u?A=1&B=2" becomes "u?A=&B=2".
        const char* value; // null: remove
        const char* want;
    } cases[] = {
        {"A=1", "B", "2", "A=1&B=2"},
        {"http://h/p", "B", "2", "http://h/p&B=2"},
        {"MODES=1", "MODE", "2", "MODES=1&MODE=2"},
        {"MODES=1&MODE=2&C=3", "MODE", "9", "MODES=1&MODE=9&C=3"},
        {"u?A=1&B=2", "B", "long value", "u?A=1&B=long value"},
        {"u?A=1&B=2", "A", "", "u?A=&B=2"},
        {"u?A=1&B=2", "B", nullptr, "u?A=1"},
        {"u?A=1", "A", nullptr, "u"},
        {"u?A=1&B=2", "A", nullptr, "u?B=2"},
        {"A=1&PASS_PARAMS&B=2", "PASS_PARAMS", nullptr, "A=1&B=2"},
        {"A=1&PASS_PARAMS", "PASS_PARAMS", nullptr, "A=1"},
        {"MODE=1", "MODE", nullptr, ""},
        {"MODES=1&MODE=2", "MODE", nullptr, "MODES=1"},
        {"XA=1&B=2", "A", nullptr, "XA=1&B=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.key);
        std::string text = c.text;
        if (c.value)
            SetQueryParam(text, c.key, c.value);
        else
            RemoveQueryParam(text, c.key);
        EXPECT_EQ(text, c.want);
    }
    std::string text = "u?N=1";
    // The old number is replaced in its place and the sign is kept.
    SetQueryParamNumber(text, "N", -42);
    EXPECT_EQ(text, "u?N=-42");
}

TEST(UrlHelpersTest, SplitAtQueryCutsAtTheFirstMark)
{
    // The second ? belongs to the query. The first one, the cut itself, appears in neither half.
    std::string url = "http://h/p?a=1?b";
    std::string query;
    ASSERT_TRUE(SplitAtQuery(url, query));
    EXPECT_EQ(url, "http://h/p");
    EXPECT_EQ(query, "a=1?b");
    url = "http://h/p";
    // Without a ? the query must not be cleared, so a caller can keep a default in it.
    query = "kept";
    EXPECT_FALSE(SplitAtQuery(url, query));
    EXPECT_EQ(url, "http://h/p");
    EXPECT_EQ(query, "kept");
}

TEST(UrlHelpersTest, PercentEncodeKeepsItsSetAndEncodesTheRest)
{
    // Since % itself is kept, a text that holds escapes passes unchanged: %20 does not become
    // %2520. Other bytes are encoded one by one with capital digits, so a two-byte UTF-8 letter
    // gives two escapes.
    const struct
    {
        // A std::string and not a literal, because one row holds a zero byte in front of its line
        // feed.
        std::string in;
        const char* want;
    } cases[] = {
        {"aZ09$-_.+:/%|&*?<[]();", "aZ09$-_.+:/%|&*?<[]();"},
        {">", "%3E"},
        {"=", "%3D"},
        {"#", "%23"},
        {"a b", "a%20b"},
        {"\xc3\xa4", "%C3%A4"},
        {std::string("\0\n", 2), "%00%0A"},
        {"@,'\"", "%40%2C%27%22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PercentEncode(c.in), c.want);
    }
    // <BR> in capitals turns into a line break before the encoding. The small <br> is ordinary
    // text: its < is in the kept set and only its > becomes %3E.
    EXPECT_EQ(PrepareUrlText("one<BR>two <br>"), "one%0D%0Atwo%20<br%3E");
}

TEST(UrlHelpersTest, PercentDecodeTakesOnlyWholeEscapesAndKeepsRoomForTheTerminator)
{
    const struct
    {
        const char* in;
        // Counts the terminator as well: "abcd" fits into 5, but "abcde" gives -1 and leaves the
        // first 4 characters. With 0 there is no room even for the terminator.
        std::size_t capacity;
        // The length of the decoded text, or -1 if it did not fit. In "%%41" the first % has no
        // two hexadecimal digits behind it and stays, then %41 becomes A, which makes 2.
        int result;
        const char* want;
    } cases[] = {
        {"%41", 10, 1, "A"},    {"%4G", 10, 3, "%4G"},       {"%4", 10, 2, "%4"},
        {"%", 10, 1, "%"},      {"a%2fb%2F", 10, 4, "a/b/"}, {"%%41", 10, 2, "%A"},
        {"abcd", 5, 4, "abcd"}, {"abcde", 5, -1, "abcd"},    {"", 1, 0, ""},
        {"a", 0, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        EXPECT_EQ(PercentDecode(c.in, out, c.capacity), c.result);
        EXPECT_EQ(out, c.want);
    }
}

TEST(UrlHelpersTest, SetUrlCredentialsReplacesThoseBeforeTheQuery)
{
    // An @ behind the ? is part of a value and must survive. An empty name removes the
    // credentials, an empty password still leaves the colon, and a text without a scheme is not
    // touched.
    const struct
    {
        const char* url;
        const char* name;
        const char* password;
        const char* want;
    } cases[] = {
        {"http://h/p", "", "", "http://h/p"},
        {"http://h/p", "u", "pw", "http://u:pw@h/p"},
        {"http://old:x@h/p", "u", "pw", "http://u:pw@h/p"},
        {"http://old:x@h/p", "", "", "http://h/p"},
        {"http://h/p?mail=a@b", "", "", "http://h/p?mail=a@b"},
        {"http://h/p?mail=a@b", "u", "", "http://u:@h/p?mail=a@b"},
        {"h/p", "u", "pw", "h/p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string url = c.url;
        SetUrlCredentials(url, c.name, c.password);
        EXPECT_EQ(url, c.want);
    }
}

TEST(UrlHelpersTest, ScrambledPasswordComesBackOnlyWhenTheUrlAsksForIt)
{
    // Contains @, a space and ?, which would break the URL if they came back bare; an unescaped @
    // could pass for the end of the credentials.
    const std::string scrambled = ScramblePassword("p@ss w?rd");
    // The request must be a whole item, so XDECODE_PWD does not count, while its YES may be
    // written in either case.
    const struct
    {
        std::string url;
        std::string want;
    } cases[] = {
        {"http://u:" + scrambled + "@h/t.kvdc?DECODE_PWD=YES",
         "http://u:p%40ss%20w%3Frd@h/t.kvdc?DECODE_PWD=YES"},
        {"http://u:" + scrambled + "@h/t.kvdc?a=1&DECODE_PWD=yes",
         "http://u:p%40ss%20w%3Frd@h/t.kvdc?a=1&DECODE_PWD=yes"},
        {"http://u:" + scrambled + "@h/t.kvdc?DECODE_PWD=NO",
         "http://u:" + scrambled + "@h/t.kvdc?DECODE_PWD=NO"},
        {"http://u:" + scrambled + "@h/t.kvdc?XDECODE_PWD=YES",
         "http://u:" + scrambled + "@h/t.kvdc?XDECODE_PWD=YES"},
        {"http://h/t.kvdc?DECODE_PWD=YES", "http://h/t.kvdc?DECODE_PWD=YES"},
        // Not a scrambled text: left as it came.
        {"http://u:plain@h/t.kvdc?DECODE_PWD=YES", "http://u:plain@h/t.kvdc?DECODE_PWD=YES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string url = c.url;
        UnscrambleUrlPassword(url);
        EXPECT_EQ(url, c.want);
    }
    // The portal may percent-encode the scrambled text itself.
    std::string encoded;
    for (const char c : scrambled) {
        // Room for the %, two digits and the terminator. The cast to unsigned char keeps a byte
        // from 0x80 up from being widened to more than two digits.
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
        encoded += escape;
    }
    std::string url = "http://u:" + encoded + "@h/?DECODE_PWD=YES";
    // The escapes have to be resolved before the text is unscrambled, and the plain password is
    // then encoded again for the URL.
    UnscrambleUrlPassword(url);
    EXPECT_EQ(url, "http://u:p%40ss%20w%3Frd@h/?DECODE_PWD=YES");
}

TEST(UrlHelpersTest, ScramblingRoundTripsEveryByte)
{
    std::string all;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    std::string text = ScramblePassword(all);
    // Only digits and capital letters come out, so the scrambled form passes through a URL without
    // any escaping.
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(ScramblePassword("secret"), "736563726574") << "more than hexadecimal";
    ASSERT_TRUE(UnscramblePassword(text));
    EXPECT_EQ(text, all);
    // One text of odd length and two with characters that are not hexadecimal. The string is
    // changed in place on success, so a refusal must leave it whole.
    for (std::string bad : {"A", "ZZ", "0G"}) {
        SCOPED_TRACE(bad);
        const std::string before = bad;
        EXPECT_FALSE(UnscramblePassword(bad));
        EXPECT_EQ(bad, before);
    }
}

TEST(UrlHelpersTest, ParseColourReadsSevenCharactersAsRedGreenBlue)
{
    const struct
    {
        const char* in;
        // Red is the lowest byte and blue the highest: #102030 gives 0x302010. Seven characters
        // are needed but the first is not checked, so x00ff00 is accepted. -1 cannot be mistaken
        // for a colour, as these lie between 0 and 0xffffff.
        long want;
    } cases[] = {
        {"#FF0000", 255},      {"#102030", 0x302010},
        {"x00ff00", 0xff00},   {"#0000FF", 0xff0000},
        {"#FFFFFF", 0xffffff}, {"FF0000", -1},
        {"#FF00000", -1},      {"#GG0000", -1},
        {"#FF 000", -1},       {"", -1},
        {"blue", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ParseColour(c.in), c.want);
    }
}
