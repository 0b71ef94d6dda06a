// The splash window (shown only while enabled, one at a time, centred, as large as its bitmap and
// showing it, repainted every 25 ms; none without its bitmap) and the about box's texts.
#include "AppTestKit.h"

#include <app/AboutDlg.h>
#include <app/CSplashWnd.h>
#include <app/ShellServices.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

using namespace app_test;

namespace {

// Fixture that controls whether the splash bitmap is present. put_bitmap() copies the real one to
// the place the program looks in, and TearDown() takes it away again, so no test depends on the
// order in which they run.
class CSplashWndTest : public AppFixture
{
protected:
    // The program folder is worked out once per process: the bitmap place may be one that an
    // earlier test filled.
    void TearDown() override
    {
        lxPlace place("LXsplash.bmp", "bitmap");
        // Removing a file that does not exist is no error for std::filesystem::remove(), so tests
        // that never placed the bitmap can pass through here too.
        std::filesystem::remove(place.get_path());
        AppFixture::TearDown();
    }
    void put_bitmap()
    {
        lxPlace place("LXsplash.bmp", "bitmap");
        const std::filesystem::path target = place.get_path();
        // copy_file() does not create missing folders and by default fails when the target exists,
        // hence this call and the overwrite option.
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::string(LINDRAL_BITMAPS) + "/LXsplash.bmp", target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(CSplashWndTest, DisabledShowsNothing)
{
    // The bitmap is put in place so that the disabled switch is the only thing that can keep the
    // window away.
    put_bitmap();
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::GetSplashWindow(), nullptr);
    // Hiding when no window is shown must be harmless and leave the pointer null.
    CSplashWnd::HideSplashScreen();
    EXPECT_EQ(CSplashWnd::GetSplashWindow(), nullptr);
}

TEST_F(CSplashWndTest, EnabledShowsOneCentredWindowWithItsTimer)
{
    put_bitmap();
    const QImage bitmap(QString(LINDRAL_BITMAPS) + "/LXsplash.bmp");
    ASSERT_FALSE(bitmap.isNull());
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(nullptr);
    CSplashWnd* splash = CSplashWnd::GetSplashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), bitmap.size());
    EXPECT_EQ(splash->timer_interval(), CSplashWnd::timer_ms);
    EXPECT_EQ(CSplashWnd::timer_ms, 25);
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Integer coordinates cannot centre every size exactly, so the horizontal and vertical
    // differences may add up to 2 pixels.
    EXPECT_LE((splash->geometry().center() - centre).manhattanLength(), 2);
    // It shows the bitmap's pixels as Qt's BMP reader reads them.
    EXPECT_EQ(splash->grab().toImage().convertToFormat(QImage::Format_RGB32),
              bitmap.convertToFormat(QImage::Format_RGB32));
    CSplashWnd::ShowSplashScreen(nullptr);
    // A second request while the window is up must keep the same window, and the single hide that
    // follows must be enough to remove it.
    EXPECT_EQ(CSplashWnd::GetSplashWindow(), splash);
    CSplashWnd::HideSplashScreen();
    EXPECT_EQ(CSplashWnd::GetSplashWindow(), nullptr);
}

TEST_F(CSplashWndTest, WithoutItsBitmapNoWindowIsMade)
{
    lxPlace place("LXsplash.bmp", "bitmap");
    std::filesystem::remove(place.get_path());
    // The switch is on, so the missing bitmap alone must account for the absent window.
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::GetSplashWindow(), nullptr);
}

TEST_F(CSplashWndTest, TheAboutBoxShowsTheVersionsTheCheckFound)
{
    {
        // This dialog is confined to its own block so that it is gone before the services change.
        // It shows the texts given when the test has installed no version checks of its own.
        AboutDlg about;
        EXPECT_EQ(about.text_of(1238), "Tevo Lindral 2.1.14");
        for (int control : {1271, 1272, 1274}) {
            SCOPED_TRACE(control);
            EXPECT_EQ(about.text_of(control), "Not Installed");
        }
        EXPECT_EQ(about.text_of(1275), "-");
        EXPECT_FALSE(about.text_of(1239).isEmpty());
    }
    ShellServices services;
    services.BrowserVersion = [] { return std::string("6.0.2800.1106"); };
    services.NavigatorVersion = [] { return std::string("Not Installed"); };
    services.HelpControlVersion = [] { return std::string("5.2.3790.2847"); };
    // The replacement is installed before the dialog is made and is held in a named object, so
    // that it lasts until the test ends.
    ScopedService<ShellServices> installed(shell_services(), services);
    AboutDlg about;
    EXPECT_EQ(about.text_of(1271), "6.0.2800.1106");
    // Here the text comes from the check's own result, so the dialog must show it unchanged like
    // any version number.
    EXPECT_EQ(about.text_of(1272), "Not Installed");
    EXPECT_EQ(about.text_of(1274), "5.2.3790.2847");
}

TEST_F(CSplashWndTest, TheAboutBoxNamesTheComponentsBesideTheirVersions)
{
    ShellServices services;
    // The three versions all differ, so a value shown in the wrong row is noticed.
    services.BrowserVersion = [] { return std::string("6.8.2"); };
    services.NavigatorVersion = [] { return std::string("2.5.9.9"); };
    services.HelpControlVersion = [] { return std::string("6.4.2"); };
    ScopedService<ShellServices> installed(shell_services(), services);
    AboutDlg about;
    auto* group = about.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Installed versions");
    auto* form = qobject_cast<QFormLayout*>(group->layout());
    ASSERT_NE(form, nullptr);
    const struct
    {
        int control;
        const char* label;
        const char* version;
    } rows[] = {{1271, "Web engine:", "6.8.2"},
                {1272, "Navigator control:", "2.5.9.9"},
                {1274, "Help viewer:", "6.4.2"},
                {1275, "Workflow:", "-"}};
    // The loop uses the form's row number as an index into the table, so the two must have the
    // same length before it starts.
    ASSERT_EQ(form->rowCount(), int(std::size(rows)));
    for (int row = 0; row < form->rowCount(); ++row) {
        SCOPED_TRACE(rows[row].label);
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        auto* field = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        ASSERT_NE(label, nullptr);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(label->text(), rows[row].label);
        // Each field carries its control number as its object name: the first row's must be the
        // text "1271". This ties the label beside it to the right control as well as to the right
        // version.
        EXPECT_EQ(field->objectName(), QString::number(rows[row].control));
        EXPECT_EQ(field->text(), rows[row].version);
    }
}

} // namespace
