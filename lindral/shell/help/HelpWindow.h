#pragma once

#include <QWidget>

#include <string>

class QTextBrowser;

// The program's one help window: a top-level browser of the help folder's pages, made on first
// use and deleted when closed or when the program quits. Links inside the pages are followed in
// the same window.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // The window, made when it does not exist yet.
    static HelpWindow& instance();
    // The window when it was made; null before.
    static HelpWindow* existing();

    // Shows the page at `path` (a local HTML file) and brings the window to the front.
    void show_page(const std::string& path);
    // The local path of the page shown; empty before the first.
    std::string current_page() const;

private:
    explicit HelpWindow(QWidget* parent = nullptr);

    QTextBrowser* browser = nullptr; // a child
};
