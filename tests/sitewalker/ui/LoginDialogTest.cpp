// The login question and the process's list of logged-in linking servers.
#include <sitewalker/core/LoginManager.h>
#include <sitewalker/ui/CLoginDialog.h>

#include <platform/Prompt.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

namespace {

// Answers the dialog as a user would: `act` types into it, then it is accepted or rejected.
class ScriptedLogin : public LoginPresenter
{
public:
    std::function<void(CLoginDialog&)> act;
    bool accept = true;
    std::string shown_host;
    int shown = 0;

    int present(CLoginDialog& dialog) override
    {
        ++shown;
        shown_host = dialog.HostLabel()->text().toStdString();
        if (act)
            act(dialog);
        return accept ? QDialog::Accepted : QDialog::Rejected;
    }
};

TEST(CLoginDialogTest, OkGivesWhatWasTypedAndCancelGivesNothing)
{
    ScriptedLogin login;
    ScopedService<LoginPresenter*> installed(login_presenter(), &login);
    login.act = [](CLoginDialog& dialog) {
        QTest::keyClicks(dialog.UserNameEdit(), "u1");
        QTest::keyClicks(dialog.PasswordEdit(), "pw");
    };
    {
        CLoginDialog dialog;
        dialog.m_strHost = "127.0.0.1:8080";
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(login.shown_host, "127.0.0.1:8080");
        EXPECT_EQ(dialog.m_strUserName, "u1");
        EXPECT_EQ(dialog.m_strPassword, "pw");
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Enter Password");
    }
    login.accept = false;
    CLoginDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_strUserName, "");
    EXPECT_EQ(dialog.m_strPassword, "");
}

TEST(CLoginDialogTest, TheRenderedPasswordShowsNoTypedCharacter)
{
    CLoginDialog dialog;
    dialog.resize(320, 140);
    dialog.show();
    QLineEdit* password = dialog.PasswordEdit();
    const auto rendered = [&](const char* typed) {
        password->clear();
        QTest::keyClicks(password, typed);
        password->setCursorPosition(0);
        password->deselect();
        return password->grab().toImage();
    };
    // Same length, different letters: a masked edit renders them alike.
    const QImage wide = rendered("WWWWMM");
    const QImage narrow = rendered("iiiill");
    EXPECT_EQ(wide, narrow);
    EXPECT_EQ(password->text(), "iiiill");
    EXPECT_FALSE(password->displayText().contains(QLatin1Char('i')));
    // And an edit that shows its text renders those letters differently.
    QLineEdit plain;
    plain.resize(password->size());
    plain.setText(QStringLiteral("WWWWMM"));
    plain.setCursorPosition(0);
    const QImage shown_wide = plain.grab().toImage();
    plain.setText(QStringLiteral("iiiill"));
    plain.setCursorPosition(0);
    EXPECT_NE(shown_wide, plain.grab().toImage());
}

TEST(LoginManagerTest, AClassIdIsFoundWhateverTheCaseOfItsHexDigits)
{
    // The list lives as long as the process: each run takes class ids of its own.
    char first[9];
    std::snprintf(first, sizeof first, "%08x", static_cast<unsigned>(std::random_device{}()));
    const std::string lower = std::string("{") + first + "-4b7d-4e1a-9c3b-0d5e8f7a6bcd}";
    const std::string upper = QString::fromStdString(lower).toUpper().toStdString();
    GUID added{}, same{}, other{};
    ASSERT_EQ(CLSIDFromString(lower, added), S_OK);
    ASSERT_EQ(CLSIDFromString(upper, same), S_OK);
    ASSERT_EQ(CLSIDFromString(upper.substr(0, 35) + "CE}", other), S_OK);
    EXPECT_FALSE(LoginManager::IsLoggedIn(same));
    LoginManager::Add(added);
    EXPECT_TRUE(LoginManager::IsLoggedIn(same));
    EXPECT_FALSE(LoginManager::IsLoggedIn(other));
}

} // namespace
