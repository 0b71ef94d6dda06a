#pragma once
// Fakes for tests that make one document record of the application core and drive it: a
// workplace document the core only knows by its address, and a main frame whose active child is
// that document and which asks nothing of its panes, and the answers the record keeps of the
// back end.

#include <document/DocumentLinks.h>
#include <document/FrameLink.h>

#include <string>

namespace record_test {

inline CLindralDoc* some_document()
{
    static char document;
    return reinterpret_cast<CLindralDoc*>(&document);
}

class QuietFrame : public FrameLink
{
public:
    CLindralDoc* get_active_child_document() override { return some_document(); }
    void apply_toolbar_settings() override {}
    void save_pane_layout(CLindralDoc*) override {}
    void save_pane_sizes(CLindralDoc*) override {}
};

// The record's cached answers: company 7, "Holding"; each user's name is the id asked about.
class CompanySevenAnswers : public DocumentLinks
{
public:
    int get_company() override { return 7; }
    int change_company(int c) override { return c; }
    std::string get_company_description(int) override { return "Holding"; }
    std::string get_tdnp_server() override { return {}; }
    std::string get_user_name(const std::string& id) override { return id; }
    int get_current_date() override { return 730000; }
    void set_lenient() override {}
};

} // namespace record_test
