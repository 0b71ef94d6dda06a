/*
 * Installs small string tables and checks that res_text() turns their UTF-8 bytes into a QString,
 * with the language module searched before the program's table.
 */
#include <model/text/ResText.h>
#include <model/text/cResString.h>
#include <model/text/cStringTable.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::shared_ptr<const cStringTable> table_of(const std::string& text)
{
    auto table = std::make_shared<cStringTable>();
    EXPECT_TRUE(table->parse(text));
    return table;
}

class ResTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The literal is split before the "e" because a hex escape takes in all hex digits that
        // follow, so \x9fe would be read as one number.
        cResString::program_table().install(table_of("1\tGr\xc3\xb6\xc3\x9f"
                                                     "e\n2\tWorld\n"));
    }
    void TearDown() override
    {
        cResString::language_module().install(nullptr);
        cResString::program_table().install(nullptr);
    }
};

} // namespace

TEST_F(ResTextTest, GivesTheTableTextReadAsUtf8)
{
    // The module holds only id 2, so it hides the program's "World" while id 1 still comes from
    // the program.
    cResString::language_module().install(table_of("2\t\xe2\x82\xac 5\n"));
    const struct
    {
        unsigned id;
        QString want;
    } cases[] = {
        {1, QStringView(u"Gr\u00f6\u00dfe").toString()}, // from the program's table
        {2, QStringView(u"\u20ac 5").toString()},        // from the language module first
        {3, QString()},                   // in neither
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(res_text(c.id), c.want);
    }
}
