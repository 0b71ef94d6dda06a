#pragma once
// A machine of its own for the tests of the application core and the document records: folders,
// installation root and registry in a temporary folder (PlatformFixture), the metamodel in the
// "metafile" place, notices and the diagnostic log caught, and stand-ins for the main frame and
// the query links.

#include <document/DocumentLinks.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/places/Installation.h>
#include <model/places/lxPlace.h>
#include <model/status/UserNotice.h>
#include <platform/RegKey.h>
#include <model/places/LogError.h>

#include <kesto/sElement.h>

#include <support/PlatformFixture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace core_test {

// Distinct stand-ins for workplace documents: the core only compares their addresses.
inline CLindralDoc* doc(int n)
{
    static char documents[16];
    return reinterpret_cast<CLindralDoc*>(&documents[n]);
}

// The main frame: which child is active, and what the core asked of it, in order.
class Frame : public FrameLink
{
public:
    CLindralDoc* get_active_child_document() override { return active_child; }
    void apply_toolbar_settings() override { calls.push_back("toolbars"); }
    void save_pane_layout(CLindralDoc* d) override
    {
        calls.push_back("layout");
        layout_of = d;
    }
    void save_pane_sizes(CLindralDoc* d) override
    {
        calls.push_back("sizes");
        sizes_of = d;
    }

    CLindralDoc* active_child = nullptr; // not owned
    std::vector<std::string> calls;
    CLindralDoc* layout_of = nullptr;
    CLindralDoc* sizes_of = nullptr;
};

// The query links' answers, with a count of every question.
class Links : public DocumentLinks
{
public:
    int get_company() override
    {
        ++asked;
        return company;
    }
    int change_company(int c) override
    {
        ++asked;
        return changed_company < 0 ? c : changed_company;
    }
    std::string get_company_description(int) override
    {
        ++asked;
        ++description_asked;
        return description;
    }
    std::string get_tdnp_server() override
    {
        ++asked;
        return server;
    }
    std::string get_user_name(const std::string& id) override { return "Name of " + id; }
    int get_current_date() override
    {
        ++asked;
        return date;
    }
    void set_lenient() override { lenient = true; }

    int company = 7;
    int changed_company = -1; // -1: the company asked for
    std::string description;
    std::string server;
    int date = 730000;
    bool lenient = false;
    int asked = 0;
    int description_asked = 0;
};

class CoreFixture : public PlatformFixture
{
protected:
    void SetUp() override
    {
        // The platform fixture points these into a folder it deletes; the tests that follow
        // in the same process get them back.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR",
                                 "LINDRAL_ROOT", "LINDRAL_PROGRAM_DIR"})
            if (const char* value = std::getenv(name))
                saved_environment.emplace_back(name, value);
        PlatformFixture::SetUp();
        // A program folder of the test's own: the metamodel beside it is the test's to change
        // (test programs running side by side would share the build's).
        std::filesystem::create_directories(top + "/program/bin");
        ::setenv("LINDRAL_PROGRAM_DIR", (top + "/program/bin").c_str(), 1);
        root = top + "/install";
        forget_installation_facts();
        SetRootFolder(root);
        log_folder_source().install([this] { return top + "/logs"; });
        notice_target().install([this](const std::string& text) { notices.push_back(text); });
        OC_Document::set_pending_path(OC_Document::placeholder_path);
        put_metamodel_in_place();
    }

    void TearDown() override
    {
        ObjectCore::release();
        ObjectCore::frame_link().install(nullptr);
        notice_target().install({});
        OC_Document::set_pending_path(OC_Document::placeholder_path);
        log_folder_source().install({});
        SetRootFolder("");
        forget_installation_facts();
        PlatformFixture::TearDown();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR",
                                 "LINDRAL_ROOT", "LINDRAL_PROGRAM_DIR"})
            ::unsetenv(name);
        for (const auto& [name, value] : saved_environment)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    static std::string metafile_path()
    {
        lxPlace place("lindral.tvm", "metafile");
        return place.get_path();
    }

    // The program's metamodel, in the place where the core looks for it.
    static void put_metamodel_in_place()
    {
#ifdef LINDRAL_METAMODEL_FILE
        const std::filesystem::path target = metafile_path();
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(LINDRAL_METAMODEL_FILE, target,
                                   std::filesystem::copy_options::overwrite_existing);
#endif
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

    std::string log_text() const
    {
        return read_file(top + "/logs/" + LogFileName);
    }

    static ObjectCore& core()
    {
        return ObjectCore::instance();
    }

    // A new record for document n, made the way the document's constructor makes it.
    static OC_Document* open_record(int n, const std::string& path = OC_Document::placeholder_path)
    {
        OC_Document::set_pending_path(path);
        OC_Document* record = core().create_document(doc(n));
        OC_Document::set_pending_path(OC_Document::placeholder_path);
        return record;
    }

    static std::string text(const sAttributes* element, const sKey& key)
    {
        return element->get_value(key).get_string();
    }

    static std::string last_document_name()
    {
        return read_setting_string(true, "Settings", "LastDocName");
    }

    std::string root; // the installation root
    std::vector<std::string> notices;

private:
    std::vector<std::pair<std::string, std::string>> saved_environment;
};

} // namespace core_test
