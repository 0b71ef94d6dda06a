// The record's own process-model link against the stand-in: it answers the record's date, asks
// with the record's request context, caches in the record's folders and is made lenient by a
// command-line sign-on.
#include <support/PmxRecordFixture.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLink_PMX.h>
#include <model/bus/Vocabulary.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/status/UserNotice.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class OC_DocumentPmxTest : public PmxRecordFixture<>
{
protected:
    void fixture(const std::string& name, const std::string& text) const
    {
        write_fixture(lxLink_PMX::library, name, text);
    }
    std::vector<std::string> texts() const { return call_texts(lxLink_PMX::library); }
};

TEST_F(OC_DocumentPmxTest, TheRecordsDateComesFromItsProcessModelLinkOnce)
{
    fixture("date.txt", "739100");
    EXPECT_EQ(record->get_current_date(), -1); // no automation link: nothing is asked
    record->set_tevo_link(&link);
    EXPECT_EQ(record->get_current_date(), 739100);
    EXPECT_EQ(record->get_current_date(), 739100);
    EXPECT_EQ(texts().size(), 1u);
}

TEST_F(OC_DocumentPmxTest, TheLinkAsksWithTheRecordsContextAndCachesInItsFolders)
{
    record->set_tevo_link(&link);
    fixture("getpxbnodes/R1.txt", "<role><process><atr name=\"id\">P1</atr></process></role>");
    sElement role(sType("role"));
    static_cast<void>(role.set_value(sKey("id"), sValue("R1")));
    ASSERT_EQ(record->get_pmx_link().get_pxb_nodes(&role), 0);
    EXPECT_EQ(role.get_n_members(), 1);
    const std::vector<std::string> calls = texts();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("<atr name=\"\"user\"\">jdoe</atr>"), std::string::npos);
    const std::string file = role.get_value(sKey("pxb_nodes_file")).get_string();
    EXPECT_EQ(std::filesystem::path(file).parent_path(),
              std::filesystem::path(record->get_cache_directory("pxb_nodes_directory")));
}

TEST_F(OC_DocumentPmxTest, ACommandLineSignOnMakesTheLinkLenientEvenOffline)
{
    fixture("getpxbnodes/R1.txt", "<role><process/></role>");
    fixture("errors/getpxbnodes.txt", "-41\nsigned on by command line");
    record->set_command_line_sign_on();
    EXPECT_TRUE(record->get_pmx_link().is_lenient());
    record->set_tevo_link(&link);
    sElement role(sType("role"));
    static_cast<void>(role.set_value(sKey("id"), sValue("R1")));
    EXPECT_EQ(record->get_pmx_link().get_pxb_nodes(&role), 0);
    EXPECT_TRUE(notices.empty());
    // The user is left out of the context of a command-line sign-on.
    EXPECT_EQ(texts().at(0).find("jdoe"), std::string::npos);
}

} // namespace
