// The web view's address bar: Enter and chosen items navigate the view, the list keeps the
// addresses newest first, the main window's tab shortcuts work from the box, and a box that
// cannot be made is logged.

#include <panes/CAddressBar.h>

#include <panes/HtmlControl.h>
#include <panes/TextView.h>

#include <model/places/LogError.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads the list from top to bottom, so comparing the result checks the order as well as the
// contents.
QStringList items_of(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Sends the keys straight to the edit field, and clears it first because the box still shows the
// previous address.
void enter(QComboBox* combo, const QString& text)
{
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), text);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
}

// Typed as the user types after a click into the box: the keys go to the box, which has the
// focus and hands them on to its edit field.
void enter_at_the_box(QComboBox* combo, const QString& text)
{
    combo->lineEdit()->clear();
    QTest::keyClicks(combo, text);
    QTest::keyClick(combo, Qt::Key_Return);
}

// Makes box creation fail by overriding the hook that supplies the combo box.
class NoBoxBar : public CAddressBar
{
protected:
    QComboBox* CreateComboBox() override { return nullptr; }
};

} // namespace

TEST(CAddressBarTest, EnterTypedAtTheFocusedBoxNavigatesAndPutsTheAddressFirst)
{
    // Installed before create(), so that the view gets the text browser control as its browser.
    ScopedService<HtmlControlFactory> text_control(html_control_factory(), MakeTextBrowserControl);
    TextView view;
    ASSERT_EQ(view.create(QRect(0, 0, 500, 300), nullptr, nullptr), 1);
    static_cast<QWidget&>(view).show();
    QComboBox* combo = view.GetAddressBar()->GetComboBox();
    ASSERT_NE(combo, nullptr);
    enter_at_the_box(combo, QStringLiteral("h/a"));
    EXPECT_EQ(items_of(combo), QStringList({"h/a"}));
    EXPECT_EQ(view.get_address(), QStringLiteral("http://h/a"));
    enter_at_the_box(combo, QStringLiteral("http://h/b"));
    EXPECT_EQ(items_of(combo), QStringList({"http://h/b", "h/a"}));
    EXPECT_EQ(view.get_address(), QStringLiteral("http://h/b"));
}

TEST(CAddressBarTest, EnterNavigatesAndPutsTheAddressFirstAChosenItemOnlyNavigates)
{
    ScopedService<HtmlControlFactory> text_control(html_control_factory(), MakeTextBrowserControl);
    TextView view;
    ASSERT_EQ(view.create(QRect(0, 0, 500, 300), nullptr, nullptr), 1);
    static_cast<QWidget&>(view).show(); // without the start page
    CAddressBar* bar = view.GetAddressBar();
    QComboBox* combo = bar->GetComboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->objectName(), QStringLiteral("39030"));
    EXPECT_EQ(combo->width(), 325);
    EXPECT_TRUE(combo->isEditable());
    // The bar lies above the browser.
    EXPECT_EQ(bar->geometry().top(), 0);

    // Enter in an empty box neither adds a blank entry to the list nor navigates.
    enter(combo, QString());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(view.get_address(), QString());

    enter(combo, QStringLiteral("http://h/a"));
    EXPECT_EQ(items_of(combo), QStringList({"http://h/a"}));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(view.get_address(), QStringLiteral("http://h/a"));

    enter(combo, QStringLiteral("http://h/b"));
    EXPECT_EQ(items_of(combo), QStringList({"http://h/b", "http://h/a"}));
    EXPECT_EQ(view.get_address(), QStringLiteral("http://h/b"));

    // Choosing the older address from the list.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    list->setCurrentIndex(combo->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(view.get_address(), QStringLiteral("http://h/a"));
    // Choosing an entry doesn't move it to the front; only an address entered with Return is put
    // first.
    EXPECT_EQ(items_of(combo), QStringList({"http://h/b", "http://h/a"}));

    // The view's address shows in the box.
    view.navigate(QStringLiteral("http://h/c"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("http://h/c"));
}

TEST(CAddressBarTest, TheTabShortcutsOfTheMainWindowWorkFromTheBox)
{
    ScopedService<HtmlControlFactory> text_control(html_control_factory(), MakeTextBrowserControl);
    QMainWindow window;
    auto* view = new TextView(&window);
    ASSERT_EQ(view->create(QRect(0, 0, 500, 300), &window, nullptr), 1);
    window.setCentralWidget(view);
    // Six counters for five shortcuts: index 0 stays unused so that the index equals the digit on
    // the key.
    int triggered[6] = {};
    for (int n = 1; n <= 5; ++n) {
        auto* tab = new QAction(&window);
        // The digit keys have consecutive codes in Qt, so Key_0 + 3 is Key_3 and the third action
        // answers to Alt+3.
        tab->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + n)));
        QObject::connect(tab, &QAction::triggered, [&triggered, n] { ++triggered[n]; });
        window.addAction(tab);
    }
    window.show();
    window.activateWindow();
    // Qt matches these shortcuts only in the active window, and the edit field can't have the
    // focus before that either, so the test waits here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* edit = view->GetAddressBar()->GetComboBox()->lineEdit();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_3, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_5, Qt::AltModifier);
    EXPECT_EQ(triggered[3], 1);
    EXPECT_EQ(triggered[5], 1);
    // The other three counters stay at zero, so a key triggers its own action alone.
    EXPECT_EQ(triggered[1] + triggered[2] + triggered[4], 0);
    // The field is still empty: the digits went to the shortcuts and were not typed into the
    // address.
    EXPECT_EQ(edit->text(), QString());
}

TEST(CAddressBarTest, ABoxThatCannotBeMadeIsLoggedAndTheBarStaysWithoutIt)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const std::string folder = logs.path().toStdString();
    // Sends the log to the temporary folder for this test. It has to be in place before
    // AttachView(), which writes the entry that is read back below.
    ScopedService<std::function<std::string()>> in_folder(log_folder_source(),
                                                          [folder] { return folder; });
    TextView view;
    NoBoxBar bar;
    // The missing box makes AttachView() return false, but the bar object stays usable.
    EXPECT_FALSE(bar.AttachView(&view));
    EXPECT_EQ(bar.GetComboBox(), nullptr);
    // These two calls work on the box, so they must cope with there being none; the test passes
    // this point only if they return normally.
    bar.AddToHistory(QStringLiteral("http://h/a"));
    bar.SetAddressText(QStringLiteral("http://h/a"));

    std::ostringstream text;
    text << std::ifstream(folder + "/" + LogFileName).rdbuf();
    // Searches for the error number with its trailing blank, so a longer number that starts with
    // the same digits doesn't match. On failure the whole log is printed.
    EXPECT_NE(text.str().find("Error 021 "), std::string::npos) << text.str();
}
