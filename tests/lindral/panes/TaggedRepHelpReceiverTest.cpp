// The help page writer over real tagged help files: what the page and the printed text hold,
// which lines are taken, and how back-end text is kept from becoming markup.
#include <panes/TaggedRepHelpReceiver.h>

#include <model/places/lxPlace.h>

#include <kesto/TaggedFileReader.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Holds both texts by value, so a test can look at them after the receiver inside read_help is
// gone.
struct Result
{
    std::string html;
    std::string plain;
};

// Feeds the text through a real TaggedFileReader into a fresh receiver, so no state passes from
// one call to the next. The read result is dropped; tests judge by the two texts alone. The
// default title and bitmap reappear in the heading that the page head test expects.
Result read_help(const std::string& text, const std::string& title = "Order entry",
                 const std::string& bitmap = "/res/order32.gif")
{
    TaggedRepHelpReceiver receiver(title, bitmap);
    std::istringstream in(text);
    TaggedFileReader reader(&receiver);
    static_cast<void>(reader.read(in));
    return {receiver.get_html(), receiver.get_plain_text()};
}

// Moves on by one character after each match, so overlapping matches count too: "aa" in "aaa"
// gives 2.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(TaggedRepHelpReceiverTest, PageHeadNamesTheBackgroundIconBitmapAndTitle)
{
    const Result page = read_help("<model_help>\nx\n</model_help>\n");
    // The two fixed pictures are looked up at run time because their paths depend on where the
    // program's places lie, while the heading picture is the path given to read_help.
    const std::string back = lxPlace("back.jpg", "bitmap").get_path();
    const std::string help = lxPlace("help32.gif", "bitmap").get_path();
    const std::string head =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<title>Help</title></head><body background=\"" +
        back + "\" bgcolor=\"#FEF5E4\" bgproperties=\"fixed\"><p><img src=\"" + help +
        "\" align=\"right\" hspace=\"0\" width=\"32\" height=\"32\"></p><h1><img "
        "src=\"/res/order32.gif\" width=\"32\" height=\"32\">Order entry</h1>";
    EXPECT_EQ(page.html.substr(0, head.size()), head);
    // 14 is the length of "</BODY></HTML>", 7 characters for each tag. A page shorter than that
    // would make substr throw.
    EXPECT_EQ(page.html.substr(page.html.size() - 14), "</BODY></HTML>");
}

TEST(TaggedRepHelpReceiverTest, SectionsGetOneHeadingPerKindAndEachAdministrativeTextItsOwn)
{
    const Result page = read_help("<model_help>\nfirst\n</model_help>\n"
                                  "<bp_model_help>\nsecond\n</bp_model_help>\n"
                                  "<repos_help>\ngeneral\n</repos_help>\n"
                                  "<ao_doc_help>\nao one\n</ao_doc_help>\n"
                                  "<ao_doc_help>\nao two\n</ao_doc_help>\n");
    // model_help and bp_model_help are one kind and share this heading, whereas the two
    // ao_doc_help elements below get a heading and a rule each.
    EXPECT_EQ(occurrences(page.html, "<h3>Specific Help</h3><p>"), 1u);
    EXPECT_EQ(occurrences(page.html, "<hr><h3>General Help</h3><p>"), 1u);
    EXPECT_EQ(occurrences(page.html, "<hr><h3>Administrative Organization Help</h3><p>"), 2u);
    EXPECT_NE(page.html.find("<h3>Specific Help</h3><p>first<br></p></p><p>second<br></p>"),
              std::string::npos)
        << page.html;
    EXPECT_NE(page.html.find("<hr><h3>Administrative Organization Help</h3><p>ao two<br></p>"),
              std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(page.plain.rfind("Specific Help\n\nfirst\n\n\n</p><p>\nsecond\n\n\n", 0), 0u)
        << page.plain;
    EXPECT_NE(page.plain.find("General Help\n\ngeneral\n\n\n"), std::string::npos) << page.plain;
}

TEST(TaggedRepHelpReceiverTest, TakesOnlyTheLinesInsideHelpElements)
{
    const Result page = read_help("<object>\noutside before\n<model_help>\ninside\n"
                                  "</model_help>\noutside after\n<other>\nnested other\n</other>\n"
                                  "</object>\n");
    EXPECT_NE(page.html.find("inside<br>"), std::string::npos);
    // "outside" covers the lines before and after the help element, "nested other" those of a
    // sibling element.
    for (const char* text : {"outside", "nested other"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(page.html.find(text), std::string::npos);
        EXPECT_EQ(page.plain.find(text), std::string::npos);
    }
    // Comparing the whole printout also shows that no stray heading or blank line comes from the
    // skipped elements.
    EXPECT_EQ(page.plain, "Specific Help\n\ninside\n\n\n");
}

TEST(TaggedRepHelpReceiverTest, BackEndTextIsEscapedInThePageAndKeptInThePrintout)
{
    const struct
    {
        // The last literal is split before its "e" because a hex escape takes in every hex digit
        // that follows it.
        const char* line;
        const char* html;
    } cases[] = {
        {"a <b> c", "a &lt;b&gt; c<br>"},
        {"x < y", "x &lt; y<br>"},
        {"salt & \"pepper\"", "salt &amp; &quot;pepper&quot;<br>"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         "Gr\xc3\xbc\xc3\x9f"
         "e<br>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Result page = read_help(std::string("<model_help>\n") + c.line + "\n</model_help>\n");
        EXPECT_NE(page.html.find(c.html), std::string::npos) << page.html;
        // The line break in front ties the match to the start of a line, and the text must be the
        // raw one: "x < y", not "x &lt; y".
        EXPECT_NE(page.plain.find(std::string("\n") + c.line), std::string::npos);
    }
}

TEST(TaggedRepHelpReceiverTest, TitleAndBitmapShowAsText)
{
    // The help text is empty, yet the page still gets its head and heading.
    const Result page = read_help("", "<b>x</b> & y", "/icons/a\"b.gif");
    EXPECT_NE(page.html.find("height=\"32\">&lt;b&gt;x&lt;/b&gt; &amp; y</h1>"), std::string::npos)
        << page.html;
    // An unescaped quote in the path would end the src attribute early.
    EXPECT_NE(page.html.find("src=\"/icons/a&quot;b.gif\""), std::string::npos);
    EXPECT_EQ(page.html.find("<b>"), std::string::npos);
}

TEST(TaggedRepHelpReceiverTest, AFileThatCannotBeOpenedGivesAnEmptyPage)
{
    TaggedRepHelpReceiver receiver("Title", "/x.gif");
    TaggedFileReader reader(&receiver);
    EXPECT_EQ(reader.read("/nonexistent/help.txt"), TaggedDataReceiver::read_not_opened);
    // Not even the page head is written here, unlike for a file that opens but is empty.
    EXPECT_EQ(receiver.get_html(), "");
    EXPECT_EQ(receiver.get_plain_text(), "");
}

} // namespace
