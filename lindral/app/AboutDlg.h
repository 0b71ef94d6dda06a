#pragma once

#include <QDialog>

class QLabel;

// The about box of the Help menu: the product title with its version and the versions of the
// browser, navigator and help controls that the environment check found.
class AboutDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 1000 };
    static constexpr const char* version = "2.1.14";

    explicit AboutDlg(QWidget* parent = nullptr);

    // The texts shown, by control id (1238 title, 1239 notice, 1271 browser, 1272 navigator,
    // 1274 help control, 1275 workflow); empty for another id.
    QString text_of(int control) const;

private:
    QLabel* label(int control) const;
};
