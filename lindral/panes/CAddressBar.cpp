#include <panes/CAddressBar.h>

#include <panes/TextView.h>

#include <model/places/LogError.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The address bar's diagnostic entry: its combo box could not be made.
constexpr int combo_box_failed = 21;

} // namespace

CAddressBar::CAddressBar(QWidget* parent) : QToolBar(parent) {}

CAddressBar::~CAddressBar() = default;

QComboBox* CAddressBar::CreateComboBox()
{
    return new QComboBox(this);
}

bool CAddressBar::AttachView(TextView* web_view)
{
    view = web_view;
    if (combo)
        return true;
    combo = CreateComboBox();
    if (!combo) {
        LogError(combo_box_failed, 0);
        return false;
    }
    combo->setObjectName(QString::number(combo_id));
    combo->setEditable(true);
    // The bar itself puts the addresses into the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFixedWidth(combo_width);
    // The box has the focus after a click and hands the keys on to its edit field past that
    // field's filters: Enter is looked for at both.
    combo->installEventFilter(this);
    combo->lineEdit()->installEventFilter(this);
    connect(combo, qOverload<int>(&QComboBox::activated), this, &CAddressBar::on_chosen);
    addWidget(combo);
    combo->show();
    setFocusProxy(combo);
    setAllowedAreas(Qt::AllToolBarAreas);
    return true;
}

void CAddressBar::AddToHistory(const QString& text)
{
    if (!combo || text.isEmpty())
        return;
    combo->insertItem(0, text);
    combo->setCurrentIndex(0);
}

void CAddressBar::SetAddressText(const QString& text)
{
    if (combo)
        combo->setEditText(text);
}

void CAddressBar::Navigate(const QString& text)
{
    if (view)
        view->navigate(text);
}

bool CAddressBar::eventFilter(QObject* watched, QEvent* event)
{
    // Alt with a digit is no text for the edit field: the main window's tab shortcuts get it
    // without help.
    if (combo && (watched == combo || watched == combo->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Handled here alone: the box would also choose an item of the same text.
            on_enter();
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void CAddressBar::on_enter()
{
    const QString text = combo->currentText();
    if (text.isEmpty())
        return;
    AddToHistory(text);
    Navigate(text);
}

void CAddressBar::on_chosen(int index)
{
    if (index >= 0)
        Navigate(combo->itemText(index));
}
