// The cursor descriptor's text form, as the portal, the control and the linking server pass it.
#include <sitewalker/core/CursorDescriptor.h>

#include <gtest/gtest.h>

namespace {

// Checks the descriptor's text of key=value pairs joined by "&", in both directions: fields set
// and written out, given text read in, and a written text read back into a second object. The
// writer's order of pairs is fixed, while the reader looks each key up by itself and keeps a
// default where it finds none. A value ends at the next "&" or at a length limit, so not every
// statement survives the way there and back.
TEST(CursorDescriptorTest, ResetDescriptorWritesItsPairsInOrder)
{
    // Everything set before Reset must be gone from the text except the HDQ flag, which keeps the
    // value it had; that is why both values are tried. The block size is set afterwards and so
    // appears as 50.
    for (bool hdq : {false, true}) {
        CursorDescriptor descriptor;
        descriptor.SetUseHDQ(hdq);
        descriptor.SetUseCache(true);
        descriptor.SetQueryStatement("select");
        descriptor.Reset();
        descriptor.SetBlockSize(50);
        const std::string flag = hdq ? "TRUE" : "FALSE";
        EXPECT_EQ(descriptor.WriteText(),
                  "CRLTN.UseCache=FALSE&CRLTN.QueryNumber=-1&CRLTN.UseHDQ=" + flag +
                      "&CRLTN.QueryStatement=&CRLTN.CurrentPosition=-1&CRLTN.BlockSize=50");
    }
}

TEST(CursorDescriptorTest, KeysAreFoundWholeAndWithoutRegardToCase)
{
    // A key counts only if it does not run on into more letters: "BlockSizeX" is another key,
    // whereas a blank or a dot after the key separates it from its value just as "=" does. A key
    // that is missing or has no value leaves 0.
    const struct
    {
        const char* text;
        std::int32_t block_size;
    } cases[] = {
        {"crltn.blocksize=7", 7},
        {"CRLTN.BlockSizeX=7", 0},
        {"CRLTN.UseCache=TRUE&CRLTN.BlockSize=12", 12},
        {"CRLTN.BlockSize 9", 9},
        {"CRLTN.BlockSize.8", 8},
        {"XCRLTN.BlockSize=7", 0}, // only at the start or behind "&"
        {"CRLTN.QueryStatement=a CRLTN.BlockSize=3", 0},
        {"CRLTN.BlockSizeX=1&CRLTN.BlockSize=4", 4},
        {"CRLTN.BlockSize=", 0},
        {"CRLTN.BlockSize", 0},
    };
    for (const auto& c : cases) {
        CursorDescriptor descriptor;
        descriptor.ReadText(c.text);
        EXPECT_EQ(descriptor.GetBlockSize(), c.block_size) << c.text;
    }
}

TEST(CursorDescriptorTest, WrittenTextReadsBackTheSameFields)
{
    CursorDescriptor written;
    written.SetUseCache(true);
    written.SetUseHDQ(true);
    written.SetBlockSize(-20);
    written.SetCurrentPosition(300);
    written.SetQueryNumber(4);
    // The "=" inside the statement must not end the value; only "&" does.
    written.SetQueryStatement("SELECT * FROM T WHERE A=1");
    written.SetComponentId("srv/ExternalData[Tevo]/7");
    CursorDescriptor read;
    ASSERT_TRUE(read.ReadTextWithComponent(written.WriteTextWithComponent()));
    EXPECT_TRUE(read.GetUseCache());
    EXPECT_TRUE(read.GetUseHDQ());
    EXPECT_EQ(read.GetBlockSize(), -20);
    EXPECT_EQ(read.GetCurrentPosition(), 300);
    EXPECT_EQ(read.GetQueryNumber(), 4);
    EXPECT_EQ(read.GetQueryStatement(), "SELECT * FROM T WHERE A=1");
    EXPECT_EQ(read.GetComponentId(), "srv/ExternalData[Tevo]/7");

    // The short form leaves the component id out; its reader leaves it as it was.
    CursorDescriptor plain;
    plain.ReadText(written.WriteTextWithComponent());
    EXPECT_EQ(plain.GetComponentId(), "");
    EXPECT_EQ(written.WriteText().find("CMPID"), std::string::npos);
}

TEST(CursorDescriptorTest, StatementWithAmpersandIsCutWhenReadBack)
{
    CursorDescriptor written;
    written.SetQueryStatement("A=1&B=2");
    // A null pointer leaves the statement as it is: the text read back below still comes from the
    // line above.
    written.SetQueryStatement(nullptr);
    CursorDescriptor read;
    read.ReadText(written.WriteText());
    // "A=1&B=2" is written without escaping, so the reader takes "B=2" for a further pair and
    // drops it as unknown.
    EXPECT_EQ(read.GetQueryStatement(), "A=1");
    EXPECT_EQ(read.GetBlockSize(), 0);
    EXPECT_EQ(read.GetCurrentPosition(), -1);
}

TEST(CursorDescriptorTest, ValuesAreCutAtTheLimit)
{
    CursorDescriptor descriptor;
    descriptor.ReadText("CRLTN.QueryStatement=" + std::string(3000, 'q'));
    // 3000 characters go in and exactly `value_limit` come out, without an error.
    EXPECT_EQ(descriptor.GetQueryStatement(), std::string(CursorDescriptor::value_limit, 'q'));
}

} // namespace
