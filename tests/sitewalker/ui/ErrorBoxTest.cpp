// The control's error box: the text each code builds from its arguments, the caption, the icon
// the style asks for, and arguments that are inserted, never read as formats.
#include <sitewalker/core/ErrorText.h>
#include <sitewalker/ui/ErrorBox.h>

#include <platform/Prompt.h>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

} // namespace

// Each row gives a code with its arguments and the box expected from it. Code -1000 takes its text
// from the system error number, -1045 ignores its text argument, and the unlisted code -1 still
// shows a box, with no text and no icon.
TEST(ErrorBoxTest, CodesBuildTheirTextsAndIcons)
{
    // 4 + 2996 = 3000 characters, of which the box is expected to keep the first 2047. The leading
    // percent signs would be acted on if the text were ever used as a format.
    const std::string long_text = "%s%n" + std::string(2996, 'x');
    const struct
    {
        std::int16_t code;
        unsigned style;
        std::string text;
        // Results such as 0x80004002 are negative as 32-bit values and are widened with their sign
        // where long has 64 bits. The expected text still has eight hex digits.
        long number;
        std::string want;
        Prompt::Icon icon;
    } cases[] = {
        {-1010, MB_ICONSTOP, "IWeftQuery", static_cast<std::int32_t>(0x80004002u),
         "Failed to get IWeftQuery interface (0x80004002)", Prompt::Icon::error},
        {-1010, MB_ICONSTOP, "ISiteWalkNavigate", static_cast<std::int32_t>(0x80040154u),
         "Failed to get ISiteWalkNavigate interface (0x80040154)", Prompt::Icon::error},
        {-1015, MB_ICONSTOP, "{8E64C025", 0,
         "The string universal unique identifier (UUID) '{8E64C025' is invalid.",
         Prompt::Icon::error},
        {-1025, MB_ICONSTOP, "", 0, "Cannot assign an empty name", Prompt::Icon::error},
        {-1030, MB_ICONSTOP, "", 0, "Component names cannot include the ampersand (&) character.",
         Prompt::Icon::error},
        {-1035, MB_ICONSTOP, "", 0, "Folder names cannot include the ampersand (&) character.",
         Prompt::Icon::error},
        {-1045, MB_ICONSTOP, "ignored", 0, "", Prompt::Icon::error},
        {-1050, MB_ICONSTOP, "", 0,
         "Internal Error: Failed to perform external action, because of the invalid "
         "parameters's format.",
         Prompt::Icon::error},
        {-1055, MB_ICONINFORMATION, long_text, 0, long_text.substr(0, 2047),
         Prompt::Icon::information},
        {-1055, MB_ICONINFORMATION, "%d%x", 0, "%d%x", Prompt::Icon::information},
        {-1060, MB_ICONSTOP, "Admin.Component", 0,
         "Failed to create the toolbar with ActiveX control (Admin.Component).",
         Prompt::Icon::error},
        {-1000, MB_ICONSTOP, "", ENOENT, "No such file or directory", Prompt::Icon::error},
        {-1, 0, "text", 5, "", Prompt::Icon::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A new recorder for each case, so that exactly one box is counted each time. It answers
        // with the cancel id, so no one has to press a button.
        PromptRecorder boxes{PromptRecorder::cancel_id};
        ShowSitewalkerError(nullptr, c.code, c.style, c.text, c.number);
        ASSERT_EQ(boxes.shown.size(), 1u);
        const Prompt& box = boxes.shown[0];
        EXPECT_EQ(box.caption(), "Zenlark Sitewalker Error");
        EXPECT_EQ(box.text(), c.want);
        EXPECT_EQ(box.icon(), c.icon);
        ASSERT_EQ(box.buttons().size(), 1u);
        EXPECT_EQ(box.buttons()[0].id, IDOK);
        // The single OK button is also the cancel answer, so dismissing the box gives the same id
        // as pressing it.
        EXPECT_EQ(box.cancel_id(), IDOK);
    }
}

// The lines of this text are parted by carriage returns alone, and a line feed anywhere fails the
// test.
TEST(ErrorBoxTest, SingleProgramTextKeepsItsCarriageReturns)
{
    const std::string text = SitewalkerErrorText(-1040);
    // A search from the end that may start no later than position 0 can match at the very
    // beginning or not at all.
    EXPECT_EQ(text.rfind("You are starting up the Zenlark Site Walker, but it is already running "
                         "in adifferent program.\r Sorry",
                         0),
              0u);
    EXPECT_NE(text.find("command.\r\rNote"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The expected ending is 24 characters long, so both numbers change together.
    EXPECT_EQ(text.substr(text.size() - 24), "Communicator 4.0 and up.");
}
