/*
 * Checks that fault switches survive the way through their ini file and that absent ones mean no
 * fault. Write, read and spend_transport_failure meet in a file below top, so each test sees the
 * effect of one call by reading the file again.
 */
#include <support/PlatformFixture.h>

#include <standins/BackendSwitches.h>

namespace {

class BackendSwitchesTest : public PlatformFixture
{
};

TEST_F(BackendSwitchesTest, WrittenSwitchesReadBackAsTheyWere)
{
    // Picks values that are easily lost: error_code 0 and die_after 0 are set, not absent, and
    // return_value has outer blanks and quotes that plain ini reading would strip.
    BackendSwitches all;
    all.result = -10;
    all.error_code = 0;
    all.return_value = " \"x\" ";
    all.transport_failure = BackendSwitches::Transport::Always;
    all.delay_ms = 2000;
    all.answer_delay_ms = 300;
    all.die_after = 0;
    all.refuse_creation = true;
    // An empty return value must come back as set and empty, not as unset.
    BackendSwitches empty_text;
    empty_text.return_value = "";
    const BackendSwitches none;
    // The three share one file and the fullest comes first, so a write that left old keys behind
    // would show up when empty_text or none is read back.
    for (const BackendSwitches* switches :
         std::initializer_list<const BackendSwitches*>{&all, &empty_text, &none}) {
        SCOPED_TRACE(switches == &all ? "all" : switches == &none ? "none" : "empty text");
        const std::string file = top + "/switches.ini";
        ASSERT_TRUE(switches->write(file));
        const BackendSwitches read = BackendSwitches::read(file);
        EXPECT_EQ(read.result, switches->result);
        EXPECT_EQ(read.error_code, switches->error_code);
        EXPECT_EQ(read.return_value, switches->return_value);
        EXPECT_EQ(read.transport_failure, switches->transport_failure);
        EXPECT_EQ(read.delay_ms, switches->delay_ms);
        EXPECT_EQ(read.answer_delay_ms, switches->answer_delay_ms);
        EXPECT_EQ(read.die_after, switches->die_after);
        EXPECT_EQ(read.refuse_creation, switches->refuse_creation);
    }
}

TEST_F(BackendSwitchesTest, MissingFileOrPathMeansNoFault)
{
    // An empty path and a path without a file both read as the defaults.
    for (const std::string& file : {std::string(), top + "/none.ini"}) {
        const BackendSwitches read = BackendSwitches::read(file);
        EXPECT_FALSE(read.result);
        EXPECT_FALSE(read.return_value);
        EXPECT_EQ(read.transport_failure, BackendSwitches::Transport::None);
        // Here -1 means that the switch is off, since 0 is a value of its own.
        EXPECT_EQ(read.die_after, -1);
        EXPECT_FALSE(read.refuse_creation);
    }
}

TEST_F(BackendSwitchesTest, SpendingAOnceFailureKeepsTheOtherSwitches)
{
    BackendSwitches switches;
    switches.transport_failure = BackendSwitches::Transport::Once;
    switches.delay_ms = 50;
    const std::string file = top + "/switches.ini";
    ASSERT_TRUE(switches.write(file));
    // Turns Once into None in the file itself, so the next read finds no transport failure left,
    // while the delay of 50 stays.
    ASSERT_TRUE(BackendSwitches::spend_transport_failure(file));
    const BackendSwitches read = BackendSwitches::read(file);
    EXPECT_EQ(read.transport_failure, BackendSwitches::Transport::None);
    EXPECT_EQ(read.delay_ms, 50);
}

TEST_F(BackendSwitchesTest, ReturnValueWithALineBreakIsNotWritten)
{
    BackendSwitches switches;
    // Written as it is, this text would add a second line that reads back as result=5, so write
    // refuses it.
    switches.return_value = "a\nresult=5";
    EXPECT_FALSE(switches.write(top + "/switches.ini"));
}

} // namespace
