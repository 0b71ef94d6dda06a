#pragma once
// A machine of its own for the tests of the application object and the workplace documents:
// folders, installation root and registry in a temporary folder, the COM runtime on the private
// bus with the stand-in for the back end's server ready to be installed, the metamodel in the
// "metafile" place, the diagnostic log and notices caught, and prompts and the sign-on wizard
// answered by the test.
#include <support/BackendStandinFixture.h>
#include <support/PromptRecorder.h>

#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/status/UserNotice.h>
#include <model/text/cResString.h>
#include <app/AppLocks.h>
#include <app/CChildFrame.h>
#include <app/CLindralDoc.h>
#include <app/CMainFrame.h>
#include <app/CSplashWnd.h>

#include <kesto/sElement.h>

#include <platform/Prompt.h>
#include <platform/RegKey.h>

#include <QMdiArea>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app_test {

// Answers prompts from a queue (the cancel id when it is empty) and keeps what was asked.
class Prompts : public PromptRecorder
{
public:
    Prompts() : PromptRecorder(cancel_id) {}
    // How many prompts began with the text of string `id` up to its first "%".
    int count_of(unsigned id) const
    {
        std::string head = cResString(id).get_text();
        head = head.substr(0, head.find('%'));
        int n = 0;
        for (const std::string& text : texts)
            if (text.compare(0, head.size(), head) == 0)
                ++n;
        return n;
    }
};

inline std::string text_of(const sElement* element, const sKey& key)
{
    return element ? element->get_value(key).get_string() : std::string();
}

inline void set_text(sElement* element, const sKey& key, const std::string& value)
{
    ASSERT_NE(element, nullptr);
    static_cast<void>(element->set_value(key, sValue(value.c_str())));
}

class AppFixture : public BackendStandinFixture
{
protected:
    void SetUp() override
    {
        // Start-up makes the documents folder the current one, and the test's folder goes.
        working_folder = std::filesystem::current_path();
        BackendStandinFixture::SetUp();
        std::filesystem::create_directories(top + "/program/bin");
        ::setenv("LINDRAL_PROGRAM_DIR", (top + "/program/bin").c_str(), 1);
        root = top + "/install";
        forget_installation_facts();
        SetRootFolder(root);
        log_folder_source().install([this] { return top + "/logs"; });
        notice_target().install([this](const std::string& text) { notices.push_back(text); });
        OC_Document::set_pending_path(OC_Document::placeholder_path);
        lxPlace place("lindral.tvm", "metafile");
        const std::filesystem::path target = place.get_path();
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(LINDRAL_METAMODEL_FILE, target,
                                   std::filesystem::copy_options::overwrite_existing);
        // The installation brings the documents folder.
        lxPlace documents("", "lindraldoc");
        std::filesystem::create_directories(documents.get_path());
        CLindralDoc::sign_on_wizard().install([this](CLindralDoc& doc, QWidget*) {
            ++wizard_runs;
            return wizard_answer;
        });
    }
    void TearDown() override
    {
        CSplashWnd::EnableSplashScreen(false);
        CSplashWnd::HideSplashScreen();
        CLindralDoc::sign_on_wizard().install({});
        ObjectCore::release();
        ObjectCore::frame_link().install(nullptr);
        notice_target().install({});
        log_folder_source().install({});
        OC_Document::set_pending_path(OC_Document::placeholder_path);
        SetRootFolder("");
        forget_installation_facts();
        AfxOleSetUserCtrl(true);
        while (AfxOleGetObjectCount() > 0)
            AfxOleUnlockApp();
        ::unsetenv("LINDRAL_PROGRAM_DIR");
        std::filesystem::current_path(working_folder);
        BackendStandinFixture::TearDown();
    }
    // Makes the installation root the local installation.
    void make_local()
    {
        RegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetString("Location", root), ERROR_SUCCESS);
        forget_installation_facts();
        ASSERT_TRUE(is_local_installation());
    }
    // Fixture answers of the stand-in's libraries.
    void backend_fixture(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = top + "/backend/fixtures/" + name;
        std::filesystem::create_directories(path.parent_path());
        write_file(path.string(), text);
    }
    static std::string setting(const char* key)
    {
        return read_setting_string(true, "Settings", key);
    }
    static sElement* connection(CLindralDoc* doc)
    {
        return doc->GetCoreDocument()->get_settings(types::sct,
                                                    {types::erp, types::TevoConnection});
    }
    static sElement* dataset(CLindralDoc* doc)
    {
        return doc->GetCoreDocument()->get_settings(types::sct, {types::pmx, types::dataset});
    }
    static sElement* user_node(CLindralDoc* doc)
    {
        return doc->GetCoreDocument()->get_settings(types::gct,
                                                    {types::work_tree, types::user_node});
    }

    std::filesystem::path working_folder;
    std::string root;
    std::vector<std::string> notices;
    Prompts prompts;
    int wizard_runs = 0;
    int wizard_answer = IDOK;
};

// A shown main frame whose child frames open documents as the template opens them, each with
// the start-up options it is given.
class MainFrameFixture : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<CMainFrame>();
        main->resize(1200, 800);
        main->show();
    }
    void TearDown() override
    {
        for (CChildFrame* frame : frames) {
            frame->set_destroying();
            delete frame;
        }
        frames.clear();
        for (CLindralDoc* doc : docs)
            delete doc;
        docs.clear();
        main.reset();
        AppFixture::TearDown();
    }
    CChildFrame* open(const char* options = "PB;MB")
    {
        docs.push_back(new CLindralDoc);
        CLindralDoc* doc = docs.back();
        EXPECT_TRUE(doc->OnNewDocument());
        record = doc->GetCoreDocument();
        set_text(record->get_settings(types::sct, {types::general, types::user_startup_options}),
                 keys::user_startup_options, options);
        auto* frame = new CChildFrame(doc, main->GetMdiArea());
        frames.push_back(frame);
        doc->SetChildFrame(frame);
        main->GetMdiArea()->addSubWindow(frame);
        if (open_maximized) {
            frame->showMaximized();
        } else {
            frame->show();
            frame->resize(400, 300);
        }
        main->GetMdiArea()->setActiveSubWindow(frame);
        static_cast<void>(ObjectCore::instance().activate_document(doc));
        frame->RestorePaneLayout();
        return frame;
    }
    // The calls of the back end's function `function` in the stand-in's journal, in order.
    std::vector<std::string> calls_of(const std::string& function) const
    {
        std::vector<std::string> found;
        for (const BackendJournalEntry& entry : entries("call"))
            if (entry.function.find(function + "(") != std::string::npos)
                found.push_back(entry.function);
        return found;
    }

    std::unique_ptr<CMainFrame> main;
    std::vector<CLindralDoc*> docs;   // owned
    std::vector<CChildFrame*> frames; // owned; deleted before their documents
    OC_Document* record = nullptr;
    bool open_maximized = false; // child frames open maximised, else at 400 x 300
};

} // namespace app_test
