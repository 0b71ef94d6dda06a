#pragma once

#include <sitewalker/core/ConnectingNotice.h>

#include <QDialog>

class QLabel;

// The connecting notice: a captionless child of the control that stands where a loading
// toolbar's tree would be, its text on white and as wide as the notice.
class CMsgDlg : public QDialog, public ConnectingNotice
{
public:
    explicit CMsgDlg(QWidget* parent);

    void SetText(const std::string& text) override;
    void SetVisible(bool visible) override { setVisible(visible); }
    QLabel* TextLabel() const { return label; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label; // a child
};
