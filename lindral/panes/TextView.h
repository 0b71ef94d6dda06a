#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The web view of the information pane: shows a page in its embedded browser.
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextBrowser* browser; // Qt child
};
