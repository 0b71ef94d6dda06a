/*
 * Checks that BackEndAnswers asks for company, date, description, navigator server and release,
 * keeps what it is told, and copes with having no back end. CountingLinks gives the answers and
 * counts the questions. The fixture passes in two callbacks that read `online` and `version` when
 * they are called, so a test changes those fields between calls and goes on with the same object.
 * A null link stands for being offline.
 */
#include <document/BackEndAnswers.h>
#include <document/DocumentLinks.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A back end that answers as told and counts what it was asked.
class CountingLinks : public DocumentLinks
{
public:
    int get_company() override
    {
        ++company_asked;
        return company;
    }
    // Ignores the number it is given and returns what the test has set; -1 stands for a change
    // that did not complete.
    int change_company(int) override { return changed_to; }
    std::string get_company_description(int number) override
    {
        ++description_asked;
        // Only company 9 has a description of its own, so a text for it shows that the new number
        // was used.
        return number == 9 ? "Main company" : description;
    }
    std::string get_tdnp_server() override
    {
        ++server_asked;
        return server;
    }
    std::string get_user_name(const std::string&) override { return {}; }
    int get_current_date() override
    {
        ++date_asked;
        return 730000;
    }
    void set_lenient() override {}

    int company = 7;
    int changed_to = 7;
    std::string description;
    std::string server = "nav.example:8080";
    int company_asked = 0, description_asked = 0, server_asked = 0, date_asked = 0;
};

class BackEndAnswersTest : public ::testing::Test
{
protected:
    CountingLinks links;
    bool online = true;
    std::string version = "R5.1";
    // Declared after the fields that its callbacks read, so that these exist before it and outlive
    // it.
    BackEndAnswers answers{[this] { return online ? &links : nullptr; },
                           [this] { return version; }};
};

TEST_F(BackEndAnswersTest, EachAnswerIsAskedOnceWhileOnline)
{
    online = false;
    EXPECT_EQ(answers.get_company(), -1);
    EXPECT_EQ(answers.get_current_date(), -1);
    EXPECT_EQ(answers.get_company_description(), " "); // offline: shown, not kept
    EXPECT_EQ(answers.get_kept_date(), -1);
    // A sum of 0 proves that none of the three was asked while offline. The -1 answers are not
    // kept either, as the real ones follow below.
    EXPECT_EQ(links.company_asked + links.date_asked + links.description_asked, 0);

    online = true;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(answers.get_company(), 7);
        EXPECT_EQ(answers.get_current_date(), 730000);
        // No description is kept as a blank, so that the back end is not asked again.
        EXPECT_EQ(answers.get_company_description(), " ");
    }
    EXPECT_EQ(answers.get_kept_date(), 730000);
    EXPECT_EQ(links.company_asked, 1);
    EXPECT_EQ(links.date_asked, 1);
    EXPECT_EQ(links.description_asked, 1);
}

TEST_F(BackEndAnswersTest, UpdatingTheCompanyKeepsTheOneNowInEffect)
{
    // The result tells whether the number changed: 7 to 7 and a failed -1 give false and leave 7
    // in place, while 9 gives true.
    EXPECT_FALSE(answers.update_company()); // the same company
    EXPECT_EQ(answers.get_company(), 7);
    links.changed_to = -1; // the call did not complete
    EXPECT_FALSE(answers.update_company());
    EXPECT_EQ(answers.get_company(), 7);
    links.changed_to = 9;
    EXPECT_TRUE(answers.update_company());
    EXPECT_EQ(answers.get_company(), 9);
    EXPECT_EQ(answers.get_company_description(), "Main company");
    online = false;
    EXPECT_FALSE(answers.update_company());
    EXPECT_EQ(answers.get_company(), 9);
}

TEST_F(BackEndAnswersTest, TheNavigatorServerSplitsAtItsColon)
{
    const struct
    {
        const char* server;
        const char* host;
        const char* port;
    } cases[] = {
        {"nav.example:8080", "nav.example", "8080"},
        {"nav.example", "", ""}, // no colon, no port
        {":8080", "", "8080"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Each case needs a new object, since one that has asked before would keep its first
        // answer.
        CountingLinks back_end;
        back_end.server = c.server;
        BackEndAnswers fresh([&back_end] { return &back_end; }, [] { return std::string("R5"); });
        EXPECT_EQ(fresh.get_navigator_host(), c.host) << c.server;
        EXPECT_EQ(fresh.get_navigator_port(), c.port) << c.server;
    }
    // A release-4 client has no desktop-link server to ask.
    version = "T4.2";
    EXPECT_EQ(answers.get_navigator_host(), "");
    // The links do have a server to give, so the empty host comes from the release and not from a
    // missing answer.
    EXPECT_EQ(links.server_asked, 0);
}

TEST_F(BackEndAnswersTest, UpdatingTheNavigatorServerWritesItOrReadsTheSettings)
{
    sElement tdn(types::tdn);
    answers.update_navigator_server(&tdn);
    EXPECT_EQ(text_of(&tdn, keys::server), "nav.example");
    EXPECT_EQ(text_of(&tdn, keys::port), "8080");

    // Without a server from the back end the settings' one holds.
    links.server.clear();
    set_attribute(&tdn, keys::server, "saved.example");
    set_attribute(&tdn, keys::port, "99");
    // The update asks again and does not reuse the kept nav.example. As the answer is now empty,
    // the settings are read and not overwritten.
    answers.update_navigator_server(&tdn);
    EXPECT_EQ(answers.get_navigator_host(), "saved.example");
    EXPECT_EQ(answers.get_navigator_port(), "99");
}

TEST_F(BackEndAnswersTest, TheReleaseIsReadFromTheClientVersionUntilReset)
{
    // An empty version counts as not release 4, but that result is not kept.
    version.clear();
    EXPECT_FALSE(answers.is_release4());
    version = "T4.0"; // an empty text is read again
    EXPECT_TRUE(answers.is_release4());
    version = "R5";
    EXPECT_TRUE(answers.is_release4()); // kept
    answers.reset_release();
    EXPECT_FALSE(answers.is_release4());
}

} // namespace
