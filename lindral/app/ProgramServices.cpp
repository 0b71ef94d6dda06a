/*
 * Connects the program's dialogs, help, environment check and panes to the service slots through
 * which other layers call them. InstallProgramServices only stores functions; their work is done
 * when a slot is called, so it has to run before the code that relies on the slots. The sign-on
 * slot gets run_sign_on_wizard, which wraps the document in an adapter and shows the wizard
 * modally on it.
 */
#include <app/ProgramServices.h>

#include <app/CChildFrame.h>
#include <app/CLindralApp.h>
#include <app/CLindralDoc.h>
#include <app/ProgramRefresherHost.h>
#include <app/ShellServices.h>
#include <backend/EnvironmentCheck.h>
#include <diagrams/sPainter.h>
#include <dialogs/HelpTopic.h>
#include <dialogs/SignOnDocument.h>
#include <dialogs/SignOnPropertySheet.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/nodes/pxbNode.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <panes/NavigationView.h>
#include <shell/CImage.h>
#include <shell/help/HelpSystem.h>
#include <shell/help/UiLanguage.h>
#include <shell/workbar/LindralBarView.h>

#include <string>

namespace {

// The wizard's view of the workplace document it configures.
class WizardDocument : public SignOnDocument
{
public:
    explicit WizardDocument(CLindralDoc& doc) : doc(doc) {}

    void DisconnectBackEnd() override { doc.DisconnectBackEnd(); }
    void ResetConnectionState() override { doc.ResetConnectionState(); }
    bool ConnectBackEnd() override { return doc.ConnectBackEnd(); }
    bool IsFirstStart() override
    {
        // Without an application object this counts as no first start, and the recent-file call
        // below is dropped.
        const CLindralApp* app = CLindralApp::instance();
        return app != nullptr && app->IsFirstStart();
    }
    void AddToRecentFileList(const std::string& path) override
    {
        if (CLindralApp* app = CLindralApp::instance())
            app->AddToRecentFileList(path);
    }

private:
    // Not owned: the document must outlive the adapter, which lives for one wizard run.
    CLindralDoc& doc;
};

int run_sign_on_wizard(CLindralDoc& doc, QWidget* parent)
{
    // Declared before the sheet, so it is destroyed after the sheet that was given a reference to
    // it.
    WizardDocument document(doc);
    SignOnPropertySheet sheet(cResString(string_ids::SignOnWizard).get_text(), parent, 0,
                              *doc.GetCoreDocument(), document);
    return sheet.DoModal();
}

} // namespace

void InstallProgramServices()
{
    // Built on the first call and kept until the program exits.
    static ProgramRefresherHost refresher_services;
    ShellServices services;
    // The navigation pane's two flags are set when the check is run, not when it is installed.
    services.CheckInstalledEnvironment = [] {
        CheckInstalledEnvironment();
        // The navigation pane offers its portal tab only with both controls usable.
        const InstalledControls& controls = installed_controls().get();
        NavigationView::set_browser_control_installed(controls.browser_usable);
        NavigationView::set_sitewalker_available(controls.navigator_usable);
    };
    services.FreeEnvironmentList = [] { FreeEnvironmentList(); };
    services.LoadLanguageModule = [] { LoadLanguageModule(); };
    services.ShowHelpTopic = [](unsigned topic) { ShowHelpTopic(static_cast<int>(topic)); };
    services.ShowHelpForCommand = [](int id) { ShowHelpForCommand(id); };
    services.ShowHelpAtCursor = [] { ShowHelpAtCursor(); };
    services.ShowHelpContents = [] { ShowHelpContents(); };
    services.ShowHelpIndex = [] { ShowHelpIndex(); };
    // The version texts are looked up at each call, because installing the check does not run it.
    services.BrowserVersion = [] { return installed_controls().get().browser_version; };
    services.NavigatorVersion = [] { return installed_controls().get().navigator_version; };
    services.HelpControlVersion = [] { return installed_controls().get().help_version; };
    shell_services().install(services);
    help_topic_shower().install([](int topic) { ShowHelpTopic(topic); });
    // The bar is made without a parent, so whoever asks for it has to take charge of it.
    CChildFrame::SetWorkBarMaker([](CChildFrame&) -> QWidget* { return new LindralBarView; });

    CLindralDoc::sign_on_wizard().install(run_sign_on_wizard);
    // Asked anew at each call, so the answer follows the active document; with none active it is
    // false.
    active_release4().install([] {
        OC_Document* record = ObjectCore::instance().get_active_document();
        return record != nullptr && record->is_release4();
    });
    pxbApplication::gif_converter().install(
        [](const std::string& path) { return ConvertGifToBmp(path); });
}
