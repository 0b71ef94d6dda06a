/*
 * Builds the options dialog and moves its settings between the host and document, plain fields on
 * the pages, and the Qt controls. On opening, the fields are loaded first and the controls are set
 * from them, except that the process browser page reads its own setting. OnKillActive brings
 * control values back into the fields when a page is left and on OK or Apply, and can refuse.
 * apply then writes the fields out, so it relies on take_values having succeeded just before.
 */
#include <dialogs/CPropertySheetOptions.h>

#include <backend/EnvironmentCheck.h>
#include <document/OC_Document.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/lxEvent.h>
#include <model/places/Installation.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <platform/AsciiText.h>
#include <platform/Prompt.h>

#include <kesto/sElement.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Missing settings read as 0, the same as a setting that is off.
int setting_int(const sElement* settings, const sKey& key)
{
    return settings ? static_cast<int>(settings->get_value(key)) : 0;
}

QCheckBox* check(const char* text, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    return box;
}

QRadioButton* radio(const char* text, QWidget* parent)
{
    return new QRadioButton(QString::fromUtf8(text), parent);
}

} // namespace

// Defined here because the header only forward-declares the sheet's class at the point where
// OptionsPage is declared.
void OptionsPage::SetModified(bool changed)
{
    sheet.set_modified(changed);
}

CPropertyPageView::CPropertyPageView(CPropertySheetOptions& sheet) : OptionsPage(sheet)
{
    auto* layout = new QVBoxLayout(this);
    auto* panes = new QGroupBox("Panes", this);
    auto* pane_layout = new QVBoxLayout(panes);
    const char* pane_texts[] = {"Shortcut &Bar", "&Navigation Pane", "&Work Pane",
                                "&Properties Pane"};
    for (int i = 0; i < 4; ++i) {
        pane_check[i] = check(pane_texts[i], panes);
        pane_layout->addWidget(pane_check[i]);
    }
    layout->addWidget(panes);

    // Each pair of radio buttons has its own group box as parent. Qt makes radio buttons with the
    // same parent exclude one another, so four buttons directly on the page would allow only one
    // choice for both strips.
    auto strip = [&](const char* title, const char* top_text, const char* bottom_text,
                     QRadioButton*& top, QRadioButton*& bottom) {
        auto* group = new QGroupBox(QString::fromUtf8(title), this);
        auto* group_layout = new QHBoxLayout(group);
        top = radio(top_text, group);
        bottom = radio(bottom_text, group);
        group_layout->addWidget(top);
        group_layout->addWidget(bottom);
        layout->addWidget(group);
    };
    strip("Navigation Pane", "&Tabs Top", "Tabs &Bottom", navigation_top, navigation_bottom);
    strip("Work Pane", "T&abs Top", "Tabs B&ottom", information_top, information_bottom);

    auto* bars = new QGroupBox("Bars", this);
    auto* bar_layout = new QVBoxLayout(bars);
    standard_check = check("&Standard", bars);
    worklist_check = check("Work&list Browser", bars);
    run_program_check = check("&Run Program", bars);
    status_check = check("Stat&us Bar", bars);
    for (QCheckBox* box : {standard_check, worklist_check, run_program_check, status_check})
        bar_layout->addWidget(box);
    layout->addWidget(bars);

    // Has to come after all the controls are built, since it searches the existing children,
    // nested ones included. clicked fires for the user's clicks but not for setChecked, so
    // show_fields does not enable Apply.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, [this] { SetModified(); });
}

void CPropertyPageView::show_fields()
{
    for (int i = 0; i < 4; ++i)
        pane_check[i]->setChecked(pane[i] != 0);
    navigation_top->setChecked(navigation_tabs == 0);
    navigation_bottom->setChecked(navigation_tabs != 0);
    information_top->setChecked(information_tabs == 0);
    information_bottom->setChecked(information_tabs != 0);
    standard_check->setChecked(standard_bar != 0);
    worklist_check->setChecked(worklist_bar != 0);
    run_program_check->setChecked(run_program_bar != 0);
    status_check->setChecked(status_bar != 0);
}

// The reverse of show_fields. Nothing here can be invalid, so the page can always be left.
bool CPropertyPageView::OnKillActive()
{
    for (int i = 0; i < 4; ++i)
        pane[i] = pane_check[i]->isChecked() ? 1 : 0;
    navigation_tabs = navigation_bottom->isChecked() ? 1 : 0;
    information_tabs = information_bottom->isChecked() ? 1 : 0;
    standard_bar = standard_check->isChecked() ? 1 : 0;
    worklist_bar = worklist_check->isChecked() ? 1 : 0;
    run_program_bar = run_program_check->isChecked() ? 1 : 0;
    status_bar = status_check->isChecked() ? 1 : 0;
    return true;
}

CPropertyPageZenlark::CPropertyPageZenlark(CPropertySheetOptions& sheet) : OptionsPage(sheet)
{
    auto* layout = new QVBoxLayout(this);
    enable_check = check("&Enable Pull-and-Link ", this);
    layout->addWidget(enable_check);
    auto* form = new QFormLayout;
    host_edit = new QLineEdit(this);
    port_edit = new QLineEdit(this);
    user_edit = new QLineEdit(this);
    form->addRow("Server:", host_edit);
    form->addRow("Port:", port_edit);
    form->addRow("User:", user_edit);
    layout->addLayout(form);
    web_radio = radio("Start as &Web Page", this);
    tevo_radio = radio("Start as &Tevo Session", this);
    layout->addWidget(web_radio);
    layout->addWidget(tevo_radio);
    layout->addStretch();

    // update_controls runs first because a click can change the server texts and the radio buttons
    // as well as the enabled states.
    connect(enable_check, &QCheckBox::clicked, this, [this] {
        update_controls();
        SetModified();
    });
    // textEdited reports typing only, so the setText calls in update_controls and OnInitDialog do
    // not come back here.
    for (QLineEdit* edit : {host_edit, port_edit})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            server_edited();
            SetModified();
        });
    // The user name plays no part in whether the mode may be chosen, so the radio buttons are left
    // alone.
    connect(user_edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    for (QRadioButton* button : {web_radio, tevo_radio})
        connect(button, &QRadioButton::clicked, this, [this] { SetModified(); });
}

// Both controls are needed; one of them alone counts as unusable.
bool CPropertyPageZenlark::controls_usable() const
{
    const InstalledControls& controls = installed_controls().get();
    return controls.navigator_usable && controls.browser_usable;
}

// The mode is open only while the typed server is exactly the navigator's own. With navigator_port
// "8000", deleting the last digit closes the choice and typing it again opens it. The comparison
// is case-sensitive, unlike the one in CPropertySheetOptions::apply.
bool CPropertyPageZenlark::mode_may_be_chosen() const
{
    return enable_check->isChecked() && !navigator_host.empty() && !navigator_port.empty() &&
           controls_usable() && host_edit->text().toStdString() == navigator_host &&
           port_edit->text().toStdString() == navigator_port;
}

// Closing the choice also falls back to the web page. Opening it again only enables the buttons: a
// Tevo choice made earlier does not come back by itself.
void CPropertyPageZenlark::set_mode_radios(bool choosable)
{
    if (!choosable) {
        web_radio->setChecked(true);
        tevo_radio->setChecked(false);
    }
    web_radio->setEnabled(choosable);
    tevo_radio->setEnabled(choosable);
}

void CPropertyPageZenlark::update_controls()
{
    const bool local = is_local_installation();
    OC_Document* record = sheet.document();
    // With the box off on a local installation, the document's navigator server replaces whatever
    // was typed. The refreshed copies are also what mode_may_be_chosen compares with later.
    if (!enable_check->isChecked() && local && record) {
        record->update_navigator_server();
        navigator_host = record->get_navigator_host();
        navigator_port = record->get_navigator_port();
        host_edit->setText(QString::fromStdString(navigator_host));
        port_edit->setText(QString::fromStdString(navigator_port));
    }
    // Unusable controls override the stored setting: the box is cleared and locked, and the next
    // OnKillActive takes enabled as 0.
    if (!controls_usable()) {
        enable_check->setChecked(false);
        enable_check->setEnabled(false);
        web_radio->setEnabled(false);
        tevo_radio->setEnabled(false);
    }
    // Read only now, because the block above may have cleared the box.
    const bool on = enable_check->isChecked();
    host_edit->setEnabled(on && local);
    port_edit->setEnabled(on && local);
    user_edit->setEnabled(on);
    if (on)
        set_mode_radios(mode_may_be_chosen());
    else {
        web_radio->setEnabled(false);
        tevo_radio->setEnabled(false);
    }
}

// While the box is off the radio buttons stay disabled, whatever the server texts say.
void CPropertyPageZenlark::server_edited()
{
    if (enable_check->isChecked())
        set_mode_radios(mode_may_be_chosen());
}

void CPropertyPageZenlark::OnInitDialog()
{
    enable_check->setChecked(enabled != 0);
    host_edit->setText(QString::fromStdString(host));
    port_edit->setText(QString::fromStdString(port));
    user_edit->setText(QString::fromStdString(user));
    // Needs the check box and the texts set above, and may replace the server texts. It can also
    // force the web page, so the stored mode is put into the radio buttons after it.
    update_controls();
    tevo_radio->setChecked(mode == 1);
    web_radio->setChecked(mode != 1);
    const bool choosable = mode_may_be_chosen();
    // Checked once more after the stored mode is shown: if the mode may not be chosen, a stored
    // Tevo session turns back into the web page.
    set_mode_radios(choosable);
    if (!is_local_installation()) {
        host_edit->setEnabled(false);
        port_edit->setEnabled(false);
    }
}

bool CPropertyPageZenlark::OnKillActive()
{
    enabled = enable_check->isChecked() ? 1 : 0;
    host = host_edit->text().toStdString();
    port = port_edit->text().toStdString();
    user = user_edit->text().toStdString();
    mode = tevo_radio->isChecked() ? 1 : 0;
    return true;
}

CPropertyPagePXB::CPropertyPagePXB(CPropertySheetOptions& sheet) : OptionsPage(sheet)
{
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel("Number of days changed business process will be displayed in bold", this);
    label->setWordWrap(true);
    days_edit = new QLineEdit(this);
    label->setBuddy(days_edit);
    layout->addWidget(label);
    layout->addWidget(days_edit);
    layout->addStretch();
    connect(days_edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

// Reads the setting itself instead of relying on load, and shows 0 when the text is not a number.
// A stored 1500 is shown as 999.
void CPropertyPagePXB::OnInitDialog()
{
    OC_Document* record = sheet.document();
    const sElement* pmx = record ? record->get_settings(types::gct, {types::pmx}) : nullptr;
    days = std::clamp(std::atoi(text_of(pmx, keys::days).c_str()), 0, 999);
    days_edit->setText(QString::number(days));
}

// Accepts whole numbers from 0 to 999 with blanks around them, so " 14 " gives 14, while an empty
// text, "1.5" and "1000" are refused. A refusal leaves days at its last good value.
bool CPropertyPagePXB::OnKillActive()
{
    bool number = false;
    const int typed = days_edit->text().trimmed().toInt(&number);
    if (!number || typed < 0 || typed > 999) {
        static_cast<void>(Prompt::Message(cResString(string_ids::ProgramTitle).get_text(),
                                          "Please enter an integer between 0 and 999.",
                                          Prompt::Icon::warning)
                              .DoModal(this));
        // The whole text is selected, so the next key typed replaces it.
        days_edit->setFocus();
        days_edit->selectAll();
        return false;
    }
    days = typed;
    return true;
}

// Does nothing without a document or its settings, or when the number is the stored one, so the
// event goes out for real changes only.
void CPropertyPagePXB::apply()
{
    OC_Document* record = sheet.document();
    sElement* pmx = record ? record->get_settings(types::gct, {types::pmx}) : nullptr;
    if (!pmx || setting_int(pmx, keys::days) == days)
        return;
    // Stored as text, and before the event, so that a receiver reading the setting finds the new
    // number.
    set_attribute(pmx, keys::days, sValue(std::to_string(days).c_str()));
    lxEvent event(types::change_pxb_days_event);
    publish(event);
}

// The order matters: pages and buttons first, then load, then the controls from the loaded fields,
// and the page-change handler last. The active document is taken once here and may be null; the
// sheet keeps working with that one even if another becomes active.
CPropertySheetOptions::CPropertySheetOptions(OptionsHost& host, const std::string& caption,
                                             QWidget* parent, int selected_page)
    : QDialog(parent), host(host), record(host.active_record())
{
    setWindowTitle(QString::fromStdString(caption));
    pages = new QTabWidget(this);
    // Created without a parent widget; addTab hands each page to the tab widget, which then owns
    // it.
    view_page = new CPropertyPageView(*this);
    zenlark_page = new CPropertyPageZenlark(*this);
    pages->addTab(view_page, "View");
    pages->addTab(zenlark_page, "Pull-and-Link");
    if (record && record->get_pxb_root()) {
        pxb_page = new CPropertyPagePXB(*this);
        pages->addTab(pxb_page, "Process Browser");
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply | QDialogButtonBox::Help,
                                     this);
    apply_now = box->button(QDialogButtonBox::Apply);
    apply_now->setEnabled(false);
    // If a page refuses its values the dialog stays open and nothing is applied. Apply below
    // follows the same rule but keeps the sheet open after success.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (take_values()) {
            apply();
            accept();
        }
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(apply_now, &QPushButton::clicked, this, [this] {
        if (take_values()) {
            apply();
            set_modified(false);
        }
    });
    // this->host is the member. A plain host would name the constructor's parameter, which the
    // lambda does not capture.
    connect(box, &QDialogButtonBox::helpRequested, this, [this] { this->host.ShowHelpTopic(24); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(box);

    load();
    // The disabled box still holds the state that load read, so apply passes that state back
    // unchanged.
    view_page->show_fields();
    // Always disabled: the worklist browser has no bar of its own here.
    view_page->worklist_check->setEnabled(false);
    if (!record || !record->get_erp_root())
        view_page->run_program_check->setEnabled(false);
    zenlark_page->OnInitDialog();
    if (pxb_page)
        pxb_page->OnInitDialog();
    set_modified(false);

    // With two pages, a request for page 5 opens page 1 and a negative one opens page 0. The page
    // is chosen before the handler is connected, so opening the sheet does not count as leaving a
    // page.
    current = std::clamp(selected_page, 0, pages->count() - 1);
    pages->setCurrentIndex(current);
    // Qt sends this signal after the switch, so current still holds the index of the page being
    // left. If that page refuses, the sheet goes back to it.
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (switching)
            return;
        auto* leaving = qobject_cast<OptionsPage*>(pages->widget(current));
        if (leaving && !leaving->OnKillActive()) {
            // Going back sends the signal again; the flag stops that nested call from asking the
            // refusing page a second time and repeating its message.
            switching = true;
            pages->setCurrentIndex(current);
            switching = false;
            return;
        }
        current = index;
        if (auto* page = qobject_cast<OptionsPage*>(pages->widget(index)))
            page->OnSetActive();
    });
}

CPropertySheetOptions::~CPropertySheetOptions() = default;

// Without a document the Pull-and-Link fields keep their defaults, while the window layout comes
// from the host in either case. Server and port are kept under sct; enabled, user and mode under
// gct. apply must write to the same places.
void CPropertySheetOptions::load()
{
    if (record) {
        const sElement* gct = record->get_settings(types::gct, {types::tdn});
        const sElement* sct = record->get_settings(types::sct, {types::tdn});
        zenlark_page->enabled = setting_int(gct, keys::enabled);
        zenlark_page->host = text_of(sct, keys::server);
        zenlark_page->port = text_of(sct, keys::port);
        zenlark_page->user = text_of(gct, keys::user);
        zenlark_page->mode = setting_int(gct, keys::mode);
        zenlark_page->navigator_host = record->get_navigator_host();
        zenlark_page->navigator_port = record->get_navigator_port();
    }
    for (int i = 0; i < 4; ++i)
        view_page->pane[i] = host.IsPaneVisible(i) ? 1 : 0;
    view_page->standard_bar = host.IsBarVisible(bar_number::standard) ? 1 : 0;
    view_page->worklist_bar = host.IsBarVisible(bar_number::worklist) ? 1 : 0;
    view_page->run_program_bar = host.IsBarVisible(bar_number::run_program) ? 1 : 0;
    view_page->status_bar = host.IsBarVisible(bar_number::status) ? 1 : 0;
    // Turned round on purpose of the fields: tabs on top give 0, tabs at the bottom give 1.
    view_page->navigation_tabs = host.has_tabs_on_top(OptionsHost::navigation_tabs) ? 0 : 1;
    view_page->information_tabs = host.has_tabs_on_top(OptionsHost::information_tabs) ? 0 : 1;
}

// Any way of closing other than OK gives IDCANCEL, even if Apply has already carried changes out.
int CPropertySheetOptions::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPropertySheetOptions::set_modified(bool changed)
{
    apply_now->setEnabled(changed);
}

// Stops at the first page that refuses. Pages read before it have already updated their fields,
// but nothing reaches the host or the document until apply.
bool CPropertySheetOptions::take_values()
{
    // The page in front first, so that its message shows over it.
    auto* front = qobject_cast<OptionsPage*>(pages->currentWidget());
    if (front && !front->OnKillActive())
        return false;
    for (int i = 0; i < pages->count(); ++i) {
        auto* page = qobject_cast<OptionsPage*>(pages->widget(i));
        if (page && page != front && !page->OnKillActive()) {
            // Brings the refusing page forward. The page-change handler runs here and reads the
            // front page once more, which has just accepted its values.
            pages->setCurrentIndex(i);
            return false;
        }
    }
    return true;
}

// Works from the page fields, not the controls. The old settings are read before they are
// overwritten, because the tab and mode steps below depend on what changed.
void CPropertySheetOptions::apply()
{
    for (int i = 0; i < 4; ++i) {
        if (view_page->pane[i])
            host.ShowPane(i);
        else
            host.HidePane(i);
    }
    host.SetBarVisible(bar_number::status, view_page->status_bar != 0, 0);
    host.SetBarVisible(bar_number::standard, view_page->standard_bar != 0, 0);
    host.SetBarVisible(bar_number::worklist, view_page->worklist_bar != 0, 0);
    host.SetBarVisible(bar_number::run_program, view_page->run_program_bar != 0, 0);
    for (int strip : {OptionsHost::navigation_tabs, OptionsHost::information_tabs}) {
        const int bottom = strip == OptionsHost::navigation_tabs ? view_page->navigation_tabs
                                                                 : view_page->information_tabs;
        if (bottom == 1)
            host.set_tabs_bottom(strip);
        else
            host.set_tabs_top(strip);
    }
    // Without a document only the window layout can be applied.
    if (!record)
        return;

    sElement* gct = record->get_settings(types::gct, {types::tdn});
    sElement* sct = record->get_settings(types::sct, {types::tdn});
    const bool was_enabled = setting_int(gct, keys::enabled) != 0;
    const CPropertyPageZenlark& page = *zenlark_page;
    // Case is ignored, so retyping a server name in capitals alone is no change and is not stored.
    const bool changed = !ascii_equal_ignoring_case(page.host, text_of(sct, keys::server)) ||
                         !ascii_equal_ignoring_case(page.port, text_of(sct, keys::port)) ||
                         !ascii_equal_ignoring_case(page.user, text_of(gct, keys::user));
    const int old_mode = setting_int(gct, keys::mode);
    if (changed) {
        set_attribute(sct, keys::server, page.host);
        set_attribute(sct, keys::port, page.port);
        set_attribute(gct, keys::user, page.user);
    }
    set_attribute(gct, keys::enabled, sValue(page.enabled));
    const InstalledControls& controls = installed_controls().get();
    // One case at most applies: switched off, switched on, or left on with another server or user.
    // Going from 0 to 1 with a new server as well only adds the tab; it is not rebuilt a second
    // time.
    if (controls.navigator_usable && controls.browser_usable && was_enabled && !page.enabled) {
        host.show_tree_tab();
        host.repaint();
        host.remove_navigator_tab();
    } else if (!was_enabled && page.enabled) {
        host.add_navigator_tab();
        host.repaint();
    } else if (page.enabled && changed) {
        // The navigator tab is removed and added again for the new server. The selected tab is
        // noted first and restored afterwards, with view updates locked in between.
        host.lock_view_updates(true);
        const int selected = host.selected_tab();
        host.remove_navigator_tab();
        host.add_navigator_tab();
        host.select_tab(selected);
        host.lock_view_updates(false);
        host.repaint();
    }
    // Published only when the mode differs from the stored one, after the new value is written,
    // and the event carries that value too.
    if (page.mode != old_mode) {
        set_attribute(gct, keys::mode, sValue(page.mode));
        lxEvent event(types::set_active_mode_event);
        set_attribute(&event, keys::mode, sValue(page.mode));
        publish(event);
    }
    // The page publishes its own event, while the mode event above comes from the sheet, so the
    // two have different publishers.
    if (pxb_page)
        pxb_page->apply();
}

// F1 opens the same topic as the Help button and goes no further; other keys keep QDialog's
// handling, such as Esc to cancel.
void CPropertySheetOptions::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        host.ShowHelpTopic(24);
        return;
    }
    QDialog::keyPressEvent(event);
}
