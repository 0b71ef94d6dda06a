#pragma once

#include <backend/TevoConfig.h>

#include <QImage>
#include <QWizard>
#include <QWizardPage>

#include <map>
#include <memory>
#include <string>

class OC_Document;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class SignOnDocument;
class SignOnPropertySheet;
class sElement;

// The pages of the sign-on wizard. Each is known to the wizard by the number of its template;
// what a page writes goes into the settings of the sheet's record.
class SignOnPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit SignOnPage(SignOnPropertySheet& sheet) : sheet(sheet) {}

    // Every time the page becomes the current one, going forward or back.
    virtual void OnSetActive() {}
    // Next (or Finish on the last page): 0 goes on in page order, -1 stays, a template number
    // jumps to that page.
    virtual int OnWizardNext() { return 0; }
    // Back, before the wizard goes to the page it came from.
    virtual void OnWizardBack() {}

    bool isComplete() const override;
    bool validatePage() override;
    int nextId() const override;
    void cleanupPage() override;

protected:
    SignOnPropertySheet& sheet; // owns the page

private:
    int jump = 0; // the page the last Next chose; 0 for page order
};

class SignOnWelcomePage : public SignOnPage
{
    Q_OBJECT

public:
    enum { IDD = 1013 };
    explicit SignOnWelcomePage(SignOnPropertySheet& sheet);
    void OnSetActive() override;
    int OnWizardNext() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image;           // the "signon" bitmap; null when it cannot be read
    QLabel* text = nullptr; // static 1186
};

class SignOnConfigPage : public SignOnPage
{
    Q_OBJECT

public:
    enum { IDD = 1011 };
    explicit SignOnConfigPage(SignOnPropertySheet& sheet);
    void OnSetActive() override;
    int OnWizardNext() override;

    TevoConfig& reader() { return config; }

private:
    void selection_changed();
    void forget_row() { row_to_select = -1; }

    QTreeWidget* list = nullptr; // list view 1177
    TevoConfig config;
    bool columns_made = false;
    int row_to_select = -1;
};

class SignOnPMXPage : public SignOnPage
{
    Q_OBJECT

public:
    enum { IDD = 1003 };
    explicit SignOnPMXPage(SignOnPropertySheet& sheet);
    ~SignOnPMXPage() override;
    void OnSetActive() override;
    int OnWizardNext() override;
    void OnWizardBack() override;

private:
    void company_changed();
    void model_changed();
    void not_available(QTreeWidget* list, QLabel* label, unsigned title);

    QTreeWidget* models = nullptr;               // 1161
    QTreeWidget* companies = nullptr;            // 1159
    QLabel* company_label = nullptr;             // 1236
    QLabel* model_label = nullptr;               // 1237
    sElement* selected_model = nullptr;          // not owned; a member of a models element
    std::unique_ptr<sElement> companies_element; // owned; inserted under sct/pmx meanwhile
    sElement* selected_company = nullptr;        // not owned; a member of companies_element
    sElement* company_models = nullptr;          // not owned; a value of the cache
    bool lists_made = false;
    std::map<sElement*, std::unique_ptr<sElement>>
        cache; // company to its models (owned; may be null)
};

class SignOnWFPage : public SignOnPage
{
    Q_OBJECT

public:
    enum { IDD = 1022 };
    explicit SignOnWFPage(SignOnPropertySheet& sheet);
    void OnSetActive() override;
    int OnWizardNext() override;
    void OnWizardBack() override;

private:
    void edits_changed();

    QLineEdit* user = nullptr;   // 1233
    QLineEdit* server = nullptr; // 1231
    bool warn = true;
};

class SignOnZLPage : public SignOnPage
{
    Q_OBJECT

public:
    enum { IDD = 1012 };
    explicit SignOnZLPage(SignOnPropertySheet& sheet);
    void OnSetActive() override;
    int OnWizardNext() override; // the finish

private:
    void update_controls();
    void address_changed();
    bool may_choose_mode() const;

    QLineEdit* port = nullptr;            // 1138
    QLineEdit* host = nullptr;            // 1137
    QLineEdit* user = nullptr;            // 1190
    QCheckBox* enable = nullptr;          // 1197
    QRadioButton* web_page = nullptr;     // 1195
    QRadioButton* tevo_session = nullptr; // 1196
    std::string navigator_host;
    std::string navigator_port;
};

// The sign-on wizard of a new workplace document: which client configuration to connect with,
// which process-model company and model to browse, the worklist login and the Pull-and-Link
// settings, all written into the settings of the record it was given. It connects while it
// runs; Cancel puts back the client configuration and the data set it found. Made on the
// caller's stack for one modal run; the record and the document must outlive it.
class SignOnPropertySheet : public QWizard
{
    Q_OBJECT

public:
    // Wizard buttons as the pages ask for them.
    enum Buttons { back_only = 1, next_only = 2, back_and_next = 3, back_and_finish = 5 };

    SignOnPropertySheet(const std::string& caption, QWidget* parent, int selected_page,
                        OC_Document& record, SignOnDocument& document);
    ~SignOnPropertySheet() override;

    // IDOK when finished, IDCANCEL when cancelled.
    int DoModal();
    // Puts back the client configuration and the data set found at the start; with one
    // document open, leaves none active.
    void restore_on_cancel();

    void set_wizard_buttons(int buttons);
    int wizard_buttons() const { return buttons; }

    OC_Document& record() { return doc_record; }
    SignOnDocument& document() { return doc; }
    SignOnConfigPage& config_page() { return *config; }
    // The start-up options the Config page stored.
    std::string startup_options();

    void reject() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void page_changed(int id);

    OC_Document& doc_record; // not owned
    SignOnDocument& doc;     // not owned
    std::string saved_prog_id;
    std::unique_ptr<sElement> saved_dataset; // owned; a copy of sct/pmx/dataset's attributes
    SignOnConfigPage* config = nullptr;      // pages: the wizard owns them
    SignOnWelcomePage* welcome = nullptr;
    SignOnPMXPage* pmx = nullptr;
    SignOnWFPage* wf = nullptr;
    SignOnZLPage* zl = nullptr;
    int buttons = back_and_next;

    // Set while the sheet's pages are being deleted: they then ignore their activation.
    static bool closing;
};
