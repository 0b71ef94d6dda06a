/*
 * Runs call texts through FunctionTable and checks the outcome: result, reply, return value and
 * written files. A table finds the library, then the function, then matches the arguments against
 * a signature before a handler runs. Handlers take their answers from fixture files below the
 * given directory and put them into output arguments of the reply. The first tests use a small
 * handler of their own, the later ones the libraries of the standard table.
 */
#include "FunctionTable.h"

#include <support/PlatformFixture.h>

#include <filesystem>
#include <fstream>

namespace {

// A library function of the kind the query links call: answers from a fixture into an output
// argument, writes the file that its first two arguments name, returns its number argument.
void answer(BackendCall& call)
{
    std::string fixture;
    // Without the fixture the handler stops here, so no output is filled and no file written; the
    // -41 then becomes the result of the whole call.
    if (!call.read_fixture("answer.txt", fixture)) {
        call.result = -41;
        return;
    }
    // Positions count from 0, so this fills the third argument, and the number read below is the
    // fourth.
    call.set_output(2, fixture);
    if (!call.write_file(call.argument(0) + "/" + call.argument(1), "written"))
        call.result = -42;
    call.return_value = std::to_string(call.number(3));
}

class FunctionTableTest : public PlatformFixture
{
protected:
    // In the signature, s stands for a quoted text and n for a bare number, so "sssn" wants three
    // texts and then a number.
    FunctionTable table{{{"testlib", {{"answer", "sssn", answer}}},
                         readmenu_library(),
                         pmx_library(),
                         session_library()}};
};

TEST_F(FunctionTableTest, FailuresTellLibraryFunctionAndSyntaxApart)
{
    // Names are matched by case, as the upper-case library and Answer show. A text that doesn't
    // parse still gives WrongSyntax and not FunctionNotFound when its name is known, as with a
    // missing parenthesis or the bare word answer.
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
        // A refused call gives the text back unchanged and with no return value, so a caller sees
        // no half-filled outputs.
        EXPECT_EQ(outcome.reply, c.text);
        EXPECT_EQ(outcome.return_value, "");
        EXPECT_TRUE(outcome.files.empty());
    }
}

TEST_F(FunctionTableTest, HandlerAnswersFromTheFixturesFillsOutputsAndWritesFiles)
{
    write_file(top + "/answer.txt", R"(<a>"x"</a>)");
    // The third argument is a field of 20 blanks for the answer.
    const std::string text =
        "answer(\"" + top + "\",\"out.txt\",\"" + std::string(20, ' ') + "\",42)";
    const ExecuteOutcome outcome = table.execute("testlib", text, top);
    EXPECT_EQ(outcome.result, ExecuteDone);
    // The fixture has 10 characters, 12 once its two quotes are doubled, which leaves 8 of the 20
    // blanks.
    EXPECT_EQ(outcome.reply, "answer(\"" + top + "\",\"out.txt\",\"<a>\"\"x\"\"</a>" +
                                 std::string(8, ' ') + "\",42)");
    EXPECT_EQ(outcome.return_value, "42");
    ASSERT_EQ(outcome.files.size(), 1u);
    // The outcome lists the path as the handler built it from its first two arguments.
    EXPECT_EQ(outcome.files[0], top + "/out.txt");
    EXPECT_EQ(read_file(top + "/out.txt"), "written");
}

TEST_F(FunctionTableTest, ResultThatTheHandlerSetsIsTheExecuteResult)
{
    // This test writes no answer.txt, so the handler takes its early exit.
    const ExecuteOutcome outcome = table.execute("testlib", R"(answer("a","b","  ",1))", top);
    EXPECT_EQ(outcome.result, -41);
}

TEST_F(FunctionTableTest, SessionStartAnswersZero)
{
    // An empty text and a negative number are valid arguments too. The fixture directory is empty
    // because this function answers without one.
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

namespace {

class PmxLibraryTest : public PlatformFixture
{
protected:
    void fixture(const std::string& name, const std::string& text) const
    {
        // Fixtures of this library lie in a directory with its name. A name may contain a
        // directory of its own, such as getpxbnodes/P1.txt, so the parents are created first.
        const std::filesystem::path path = top + "/oabrtlindral/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    ExecuteOutcome run(const std::string& text) const
    {
        return FunctionTable::standard().execute("oabrtlindral", text, top);
    }
};

// Output fields as a caller sends them, quotes included: 40 blanks for the answer and 10 for the
// error text. The replies below are computed from these widths.
const std::string blank_answer = "\"" + std::string(40, ' ') + "\"";
const std::string blank_error = "\"" + std::string(10, ' ') + "\"";

TEST_F(PmxLibraryTest, AnswersAreWrittenIntoTheAnswerOutputWithTheInputsEchoed)
{
    // The line break at the end of user.txt and date.txt must not reach the reply.
    fixture("user.txt", "anna\n");
    fixture("companies.txt", "<c n=\"1\"/>");
    fixture("getpxbnodes/P1.txt", "<p/>");
    fixture("getpxbnodes/default.txt", "<d/>");
    fixture("date.txt", "739000\n");
    // Quotes are doubled because the XML stands inside a quoted argument. The three blanks at the
    // end show that getcompanies puts anna into the user element and keeps the blanks, so this
    // argument grows by four characters.
    const std::string D = "\"<dataset><atr name=\"\"user\"\"></atr></dataset>   \"";
    const std::string R1 = "\"<process><atr name=\"\"id\"\">P1</atr></process>\"";
    // There is no fixture for P2, so its request gets default.txt, while P1 gets the file named
    // after its id.
    const std::string R2 = "\"<process><atr name=\"\"id\"\">P2</atr></process>\"";
    const struct
    {
        std::string text;
        std::string reply;
        std::string value;
    } cases[] = {
        {"getcompanies(" + D + "," + blank_answer + "," + blank_error + ")",
         std::string("getcompanies(\"<dataset><atr name=\"\"user\"\">anna</atr></dataset>   \",") +
             "\"<c n=\"\"1\"\"/>" + std::string(28, ' ') + "\"," + blank_error + ")",
         "0"},
        {"getpxbnodes(" + D + "," + R1 + "," + blank_answer + "," + blank_error + ")",
         "getpxbnodes(" + D + "," + R1 + ",\"<p/>" + std::string(36, ' ') + "\"," + blank_error +
             ")",
         "0"},
        {"getpxbnodes(" + D + "," + R2 + "," + blank_answer + "," + blank_error + ")",
         "getpxbnodes(" + D + "," + R2 + ",\"<d/>" + std::string(36, ' ') + "\"," + blank_error +
             ")",
         "0"},
        {"GetCurrentDate(" + blank_answer + "," + blank_error + ")",
         "GetCurrentDate(\"739000" + std::string(34, ' ') + "\"," + blank_error + ")", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ExecuteOutcome outcome = run(c.text);
        EXPECT_EQ(outcome.result, ExecuteDone);
        // The padding makes up 40 characters: <c n="1"/> takes 12 with its quotes doubled and
        // leaves 28, <p/> leaves 36 and the date 34.
        EXPECT_EQ(outcome.reply, c.reply);
        EXPECT_EQ(outcome.return_value, c.value);
    }
}

TEST_F(PmxLibraryTest, FixturesMakeFailuresAndAnswersKeepToTheirWidth)
{
    // The first line of an error fixture becomes the return value, the rest the error text.
    fixture("errors/GetRoles.txt", "-42\nrole \"R\" unknown\n");
    fixture("getmodels/x", "");
    // One character more than the 15000 blanks that the request below offers.
    fixture("models.txt", std::string(15001, 'm'));
    const std::string D = "\"<dataset></dataset>\"";
    const std::string R = "\"<role><atr name=\"\"id\"\">R</atr></role>\"";
    ExecuteOutcome roles = run("GetRoles(" + D + "," + R + "," + blank_answer + "," +
                               std::string("\"") + std::string(30, ' ') + "\")");
    EXPECT_EQ(roles.return_value, "-42");
    // The answer field stays blank on failure. The error text takes 18 characters with its quotes
    // doubled, so 12 blanks fill the field of 30.
    EXPECT_EQ(roles.reply, "GetRoles(" + D + "," + R + "," + blank_answer +
                               ",\"role \"\"R\"\" unknown" + std::string(12, ' ') + "\")");
    ExecuteOutcome models = run("getmodels(" + D + ",\"" + std::string(15000, ' ') + "\"," + "\"" +
                                std::string(20, ' ') + "\")");
    // Too long an answer is reported as a failure with -1 and an error text; it is neither cut nor
    // allowed to widen the field.
    EXPECT_EQ(models.return_value, "-1");
    EXPECT_NE(models.reply.find("answer too long"), std::string::npos);
}

TEST_F(PmxLibraryTest, FileFunctionsWriteTheFilesTheRequestNames)
{
    fixture("GetProcessDiagram/P1.tpd", "<tpd/>");
    fixture("GetIcons/FIN16.gif", "G16");
    const std::string out = top + "/out";
    std::filesystem::create_directories(out);
    const std::string D = "\"<dataset></dataset>\"";
    // The id picks the fixture P1.tpd, while directory and filename say where its copy goes, so
    // the two names may differ.
    ExecuteOutcome diagram =
        run("GetProcessDiagram(" + D + ",\"<process><atr name=\"\"directory\"\">" + out +
            "</atr><atr name=\"\"filename\"\">P1_1.tpd</atr><atr "
            "name=\"\"id\"\">P1</atr></process>\"," +
            blank_error + ")");
    EXPECT_EQ(diagram.return_value, "0");
    EXPECT_EQ(diagram.files, std::vector<std::string>{out + "/P1_1.tpd"});
    ExecuteOutcome missing =
        run("GetProcessDiagram(" + D + ",\"<process><atr name=\"\"directory\"\">" + out +
            "</atr><atr name=\"\"filename\"\">P2_1.tpd</atr><atr "
            "name=\"\"id\"\">P2</atr></process>\"," +
            blank_error + ")");
    // A diagram without a fixture still returns 0; the empty file list is what shows that nothing
    // was written.
    EXPECT_EQ(missing.return_value, "0");
    EXPECT_TRUE(missing.files.empty());
    // The component picks FIN16.gif, and the copy keeps the 16.gif ending after the requested
    // name. The name is unescaped first: F&amp;1 becomes F&1, giving F&116.gif.
    ExecuteOutcome icons = run("GetIcons(" + D +
                               ",\"<icon><atr name=\"\"component\"\">FIN</atr><atr "
                               "name=\"\"filename\"\">F&amp;1</atr><atr name=\"\"directory\"\">" +
                               out + "</atr></icon>\"," + blank_error + ")");
    EXPECT_EQ(icons.return_value, "0");
    EXPECT_EQ(icons.files, std::vector<std::string>{out + "/F&116.gif"});
}

TEST_F(FunctionTableTest, NodeStartTakesOneTextAndAnswersZero)
{
    // The 3800 blanks after the node show that a long padded argument is taken and echoed in full.
    const std::string node = "abrtlnkdsp.start.node(\"<node><atr name=\"\"type\"\">session</atr>"
                             "<atr name=\"\"id\"\">ab1234</atr></node>" +
                             std::string(3800, ' ') + "\")";
    // Exactly one quoted text is accepted, even an empty one; a second argument, a bare number or
    // anything after the closing parenthesis is a syntax error.
    const struct
    {
        std::string text;
        int result;
    } cases[] = {
        {node, ExecuteDone},
        {R"(abrtlnkdsp.start.node(""))", ExecuteDone},
        {R"(abrtlnkdsp.start.node("a","b"))", WrongSyntax},
        {R"(abrtlnkdsp.start.node(12))", WrongSyntax},
        {R"(abrtlnkdsp.start.node("a")x)", WrongSyntax},
        {R"(abrtlnkdsp.stop.node("a"))", FunctionNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const ExecuteOutcome outcome =
            FunctionTable::standard().execute("oabrtlnkdsp", c.text, std::string());
        EXPECT_EQ(outcome.result, c.result);
        // Success answers "0", whereas a refused call has an empty return value, so the two can be
        // told apart by it.
        EXPECT_EQ(outcome.return_value, c.result == ExecuteDone ? "0" : "");
        EXPECT_EQ(outcome.reply, c.text);
    }
}

} // namespace
