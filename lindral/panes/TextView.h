#pragma once

#include <QString>
#include <QWidget>

class CAddressBar;
class QTextBrowser;

// The web view of the information pane: shows a page in its embedded browser, with the address
// bar above it.
class TextView : public QWidget
{
    Q_OBJECT

public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // Navigates the embedded browser to the URL text.
    void navigate(const QString& text);
    // The address shown now; empty before the first navigation.
    QString get_address() const;
    // The address bar above the browser (a Qt child).
    CAddressBar* GetAddressBar() const { return address_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextBrowser* browser;    // Qt child
    CAddressBar* address_bar; // Qt child, above the browser
};
