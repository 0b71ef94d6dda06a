#pragma once

#include <dialogs/OptionsHost.h>

#include <model/bus/sPublisher.h>

#include <QDialog>
#include <QWidget>

#include <string>
#include <vector>

class CPropertySheetOptions;
class OC_Document;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// A page of the options sheet and the hooks the sheet calls on it.
class OptionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit OptionsPage(CPropertySheetOptions& sheet) : sheet(sheet) {}

    // The page becomes the current one.
    virtual void OnSetActive() {}
    // The page stops being the current one, or OK or Apply is pressed: takes the controls'
    // values; false (after saying why) keeps the page.
    virtual bool OnKillActive() { return true; }
    // OK or Apply, after every page took its values.
    virtual void OnApply() {}
    // A change of the user's enables Apply.
    void SetModified(bool changed = true);

protected:
    CPropertySheetOptions& sheet; // owns the page
};

class CPropertyPageView : public OptionsPage
{
    Q_OBJECT

public:
    enum { IDD = 1007 };
    explicit CPropertyPageView(CPropertySheetOptions& sheet);

    bool OnKillActive() override;
    // Sets the controls from the fields.
    void show_fields();

    int pane[4] = {};
    int navigation_tabs = 0;  // 0 top, 1 bottom
    int information_tabs = 0; // 0 top, 1 bottom
    int standard_bar = 0;
    int worklist_bar = 0;
    int run_program_bar = 0;
    int status_bar = 0;

    QCheckBox* pane_check[4] = {};              // 1146, 1148, 1150, 1207
    QRadioButton* navigation_bottom = nullptr;  // 1153 (1151 top)
    QRadioButton* information_bottom = nullptr; // 1160 (1154 top)
    QCheckBox* standard_check = nullptr;        // 1139
    QCheckBox* worklist_check = nullptr;        // 1142
    QCheckBox* run_program_check = nullptr;     // 1141
    QCheckBox* status_check = nullptr;          // 1140

private:
    QRadioButton* navigation_top = nullptr;
    QRadioButton* information_top = nullptr;
};

class CPropertyPageZenlark : public OptionsPage
{
    Q_OBJECT

public:
    enum { IDD = 1006 };
    explicit CPropertyPageZenlark(CPropertySheetOptions& sheet);

    bool OnKillActive() override;
    void OnInitDialog();
    // Check 1197 clicked, or the page first shown: enables the controls by the rules of the
    // local and central installations.
    void update_controls();

    int enabled = 0;
    std::string host;
    std::string port;
    std::string user;
    int mode = 0; // 0 web page, 1 Tevo session
    std::string navigator_host;
    std::string navigator_port;

    QCheckBox* enable_check = nullptr;  // 1197
    QLineEdit* host_edit = nullptr;     // 1137
    QLineEdit* port_edit = nullptr;     // 1138
    QLineEdit* user_edit = nullptr;     // 1190
    QRadioButton* web_radio = nullptr;  // 1195
    QRadioButton* tevo_radio = nullptr; // 1196

private:
    bool controls_usable() const;
    bool mode_may_be_chosen() const;
    void set_mode_radios(bool choosable);
    void server_edited();
};

class CPropertyPagePXB : public OptionsPage, public sPublisher
{
    Q_OBJECT

public:
    enum { IDD = 1010 };
    explicit CPropertyPagePXB(CPropertySheetOptions& sheet);

    bool OnKillActive() override;
    void OnInitDialog();
    void apply();

    int days = 0;
    QLineEdit* days_edit = nullptr; // 1187
};

// The options sheet: the window layout of the active child frame, the Pull-and-Link settings
// of the active document and the process browser's highlighting period. OK and Apply carry the
// pages out at once; Cancel changes nothing.
class CPropertySheetOptions : public QDialog, public sPublisher
{
    Q_OBJECT

public:
    // `host` (not owned) outlives the sheet.
    CPropertySheetOptions(OptionsHost& host, const std::string& caption, QWidget* parent,
                          int selected_page = 0);
    ~CPropertySheetOptions() override;

    int DoModal();
    // Carries the pages' values out, in a fixed order: panes, bars, tab strips, Pull-and-Link,
    // the process browser's days.
    void apply();

    OptionsHost& frames() { return host; }
    OC_Document* document() { return record; }
    QTabWidget* tabs() const { return pages; }
    QPushButton* apply_button() const { return apply_now; }
    void set_modified(bool changed);

    CPropertyPageView* view_page = nullptr;
    CPropertyPageZenlark* zenlark_page = nullptr;
    CPropertyPagePXB* pxb_page = nullptr; // null without a process-browser root

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // OK and Apply: every page takes its values; false when one keeps its page.
    bool take_values();
    void load();

    OptionsHost& host;
    OC_Document* record = nullptr; // borrowed
    QTabWidget* pages = nullptr;
    QPushButton* apply_now = nullptr;
    int current = 0;
    bool switching = false;
};
