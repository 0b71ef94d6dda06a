/*
 * Puts a hosted control into a tab page and points it at the server named in a document's
 * settings. create builds the control and adds the tab to the view; connect, called afterwards,
 * reads the settings, hands them to the control and starts it. Both rest on the control pointer:
 * while it is null, showing, hiding, reparenting, moving and focusing do nothing.
 */
#include <panes/ZenlarkTab.h>

#include <model/core/Attributes.h>
#include <panes/NavigationView.h>
#include <panes/TabView.h>
#include <shell/servers/CSitewalker.h>

#include <model/bus/Vocabulary.h>
#include <model/core/DocumentCore.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <platform/Prompt.h>

#include <kesto/sElement.h>

#include <QFrame>

namespace {

// The callback class through which the control hands URLs back to this program, without braces
// as the control parses it.
constexpr const char* callback_class = "A85CAE89-910D-11d3-9930-00805FC1C6BC";

void tell_failure(QWidget* parent)
{
    static_cast<void>(Prompt::Message("Lindral",
                                      cResString(string_ids::ZenlarkTabFailed).get_text(),
                                      Prompt::Icon::warning)
                          .DoModal(parent));
}

} // namespace

ZenlarkTab::ZenlarkTab(QWidget* parent) : Tab(QString(), parent) {}

ZenlarkTab::~ZenlarkTab()
{
    control.reset();
}

int ZenlarkTab::create(const QString& bitmap_name, const QString& caption, int control_id,
                       int /*reserved*/, TabView* view, QWidget* parent)
{
    // A second call is refused as a failure too, and leaves the existing control as it was.
    if (!parent || control) {
        tell_failure(parent);
        return -1;
    }
    setParent(parent);
    // Both corners belong to the rectangle, so it is 301 wide and 200 high until set_window_pos
    // places the tab.
    const QRect area(QPoint(0, 201), QPoint(300, 400));
    setGeometry(area);
    auto made = std::make_unique<CSitewalker>();
    // The wrapper is stored only once Create succeeds; otherwise it is deleted on return and
    // create can be tried again.
    if (!made->Create(QRect(area.topLeft(), area.size()), this, control_id)) {
        tell_failure(parent);
        return -1;
    }
    control = std::move(made);
    // setParent hid the widget, so it must be shown again.
    QWidget::show();
    own_item = new TabItem(this, new TabLabel(caption, bitmap_name));
    if (view)
        view->add_tab(own_item);
    // A null view still counts as success, but connect then returns at once.
    pane = view;
    return 0;
}

void ZenlarkTab::connect()
{
    if (!pane || !control)
        return;
    DocumentCore* core = document_core().get();
    // The settings of the navigation pane's document, which need not be the active one yet.
    auto* navigation = dynamic_cast<NavigationView*>(pane);
    OC_Document* record = !core        ? nullptr
                          : navigation ? navigation->get_portal_record()
                                       : core->get_active_record();
    const sElement* server_side =
        core && record ? core->get_record_settings(record, types::sct, {types::tdn}) : nullptr;
    const sElement* user_side =
        core && record ? core->get_record_settings(record, types::gct, {types::tdn}) : nullptr;
    const std::string url = "http://" + text_of(server_side, keys::server) + ":" +
                            text_of(server_side, keys::port) + "/toolbar.kvdc";
    control->SetSrc(url);
    control->SetTarget("Desktop");
    control->SetUsername(text_of(user_side, keys::user));
    set_active_mode(user_side ? int(user_side->get_value(keys::mode)) : 0);
    control->SetRequestSenderCLSID(callback_class);
    // Comes last, when source, target, user, mode and callback class are set.
    control->Connect();
}

void ZenlarkTab::set_active_mode(int mode)
{
    if (control)
        control->SetActiveMode(std::int16_t(mode));
}

void ZenlarkTab::release_tab_item()
{
    // Cleared before the release, so a second call finds null and does nothing.
    TabItem* item = std::exchange(own_item, nullptr);
    if (item)
        item->release();
}

bool ZenlarkTab::has_control_window() const
{
    return control != nullptr;
}

void ZenlarkTab::show()
{
    if (!has_control_window())
        return;
    QWidget::show();
    control->show();
}

void ZenlarkTab::hide()
{
    if (!has_control_window())
        return;
    QWidget::hide();
    control->hide();
}

void ZenlarkTab::set_parent(QWidget* parent)
{
    if (has_control_window())
        Tab::set_parent(parent);
}

void ZenlarkTab::set_window_pos(const QRect& area)
{
    if (!has_control_window())
        return;
    setGeometry(area);
    // Measured after the tab's own resize, so the control fills the new area.
    control->setGeometry(0, 0, contentsRect().width(), contentsRect().height());
    control->show();
    QWidget::show();
}

void ZenlarkTab::set_focus()
{
    if (!has_control_window())
        return;
    setFocus();
    control->setFocus();
}
