#include "FunctionTable.h"

#include <support/PlatformFixture.h>

namespace {

// A library function of the kind the query links call: answers from a fixture into an output
// argument, writes the file that its first two arguments name, returns its number argument.
void answer(BackendCall& call)
{
    std::string fixture;
    if (!call.read_fixture("answer.txt", fixture)) {
        call.result = -41;
        return;
    }
    call.set_output(2, fixture);
    if (!call.write_file(call.argument(0) + "/" + call.argument(1), "written"))
        call.result = -42;
    call.return_value = std::to_string(call.number(3));
}

class FunctionTableTest : public PlatformFixture
{
protected:
    FunctionTable table{{{"testlib", {{"answer", "sssn", answer}}},
                         readmenu_library(),
                         pmx_library(),
                         session_library()}};
};

TEST_F(FunctionTableTest, FailuresTellLibraryFunctionAndSyntaxApart)
{
    const struct
    {
        const char* library;
        const char* text;
        int result;
    } cases[] = {
        {"nolib", R"(answer("a","b","  ",1))", LibraryNotFound},
        {"OQZSTPEXTSTART", R"(tdnp.start.session("S1",2,""))", LibraryNotFound},
        {"testlib", R"(Answer("a","b","  ",1))", FunctionNotFound},
        {"testlib", "other()", FunctionNotFound},
        {"oqzdllreadmenu", "noSuchFunction()", FunctionNotFound},
        {"oabrtlindral", "noSuchFunction()", FunctionNotFound},
        {"testlib", R"(answer("a","b","  "))", WrongSyntax},
        {"testlib", R"(answer("a","b","  ","1"))", WrongSyntax},
        {"testlib", R"(answer("a",b,"  ",1))", WrongSyntax},
        {"testlib", R"(answer("a","b","  ",x1))", WrongSyntax},
        {"testlib", R"(answer("a","b","  ",1)", WrongSyntax},
        {"testlib", "answer", WrongSyntax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.text);
        const ExecuteOutcome outcome = table.execute(c.library, c.text, top);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.reply, c.text);
        EXPECT_EQ(outcome.return_value, "");
        EXPECT_TRUE(outcome.files.empty());
    }
}

TEST_F(FunctionTableTest, HandlerAnswersFromTheFixturesFillsOutputsAndWritesFiles)
{
    write_file(top + "/answer.txt", R"(<a>"x"</a>)");
    const std::string text =
        "answer(\"" + top + "\",\"out.txt\",\"" + std::string(20, ' ') + "\",42)";
    const ExecuteOutcome outcome = table.execute("testlib", text, top);
    EXPECT_EQ(outcome.result, ExecuteDone);
    EXPECT_EQ(outcome.reply, "answer(\"" + top + "\",\"out.txt\",\"<a>\"\"x\"\"</a>" +
                                 std::string(8, ' ') + "\",42)");
    EXPECT_EQ(outcome.return_value, "42");
    ASSERT_EQ(outcome.files.size(), 1u);
    EXPECT_EQ(outcome.files[0], top + "/out.txt");
    EXPECT_EQ(read_file(top + "/out.txt"), "written");
}

TEST_F(FunctionTableTest, ResultThatTheHandlerSetsIsTheExecuteResult)
{
    const ExecuteOutcome outcome = table.execute("testlib", R"(answer("a","b","  ",1))", top);
    EXPECT_EQ(outcome.result, -41);
}

TEST_F(FunctionTableTest, SessionStartAnswersZero)
{
    for (const char* text :
         {R"(tdnp.start.session("S1",2,"a b"))", R"(tdnp.start.session("",-1,""))"}) {
        SCOPED_TRACE(text);
        const ExecuteOutcome outcome =
            FunctionTable::standard().execute("oqzstpextstart", text, std::string());
        EXPECT_EQ(outcome.result, ExecuteDone);
        EXPECT_EQ(outcome.return_value, "0");
        EXPECT_EQ(outcome.reply, text);
    }
}

} // namespace
