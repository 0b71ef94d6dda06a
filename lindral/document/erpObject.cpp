#include <document/erpObject.h>

#include <backend/TevoLink.h>
#include <backend/lxLink_ERP.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <document/ExpatFileReader.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/TaggedERPReceiver.h>
#include <model/status/StatusPanes.h>
#include <model/text/cResString.h>

#include <platform/Files.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

sElement* make_row(unsigned label_id, const std::string& code, const std::string* description)
{
    auto* row = new sElement(types::property);
    set_attribute(row, keys::label, sValue(cResString(label_id).get_text()));
    set_attribute(row, keys::code, sValue(code.c_str()));
    if (description)
        set_attribute(row, keys::description, sValue(description->c_str()));
    return row;
}

sElement* make_group(unsigned label_id)
{
    auto* group = new sElement(types::group);
    set_attribute(group, keys::label, sValue(cResString(label_id).get_text()));
    return group;
}

// The members from `first` on that the file just read gave: the ones that repeat an earlier
// member of the same type and "id" go. Those earlier ones were rebuilt from the saved work tree
// of a reopened document, and its nodes show them.
void drop_members_listed_before(sElement* object, int first)
{
    for (int i = object->get_n_members() - 1; i >= first; --i) {
        sElement* made = object->get_member(i);
        for (int j = 0; j < first; ++j) {
            const sElement* kept = object->get_member(j);
            if (kept->get_type() == made->get_type() &&
                std::strcmp(kept->get_value(keys::id).get_string(),
                            made->get_value(keys::id).get_string()) == 0) {
                static_cast<void>(object->destroy(made));
                break;
            }
        }
    }
}

} // namespace

erpObject::erpObject()
{
    order = 0;
}

erpObject::~erpObject() = default;

Service<erpObject::LinkFinder>& erpObject::link_finder()
{
    static Service<LinkFinder> finder;
    return finder;
}

lxLink_ERP* erpObject::find_link(OC_Document* document)
{
    const LinkFinder& finder = link_finder().get();
    return document && finder ? finder(document) : nullptr;
}

std::string erpObject::menu_file_name(const std::string& id)
{
    // The id comes from the back end: it must not lead out of the ERP nodes folder.
    return SafeFileName(id + ".txt");
}

void erpObject::sync_in()
{
    set_attribute(this, keys::activity_code, sValue(text_of(this, keys::id).c_str()));
}

void erpObject::show_status()
{
    SetStatusPaneText(status_pane::identity, text_of(this, keys::id));
    // A selection never waits for a server that holds its calls: the company pane keeps what it
    // shows until the server answers again.
    const TevoLink* tevo = document ? document->get_tevo_link() : nullptr;
    if (!document) {
        SetStatusPaneText(status_pane::company, "");
    } else if (!tevo || !tevo->is_stalled()) {
        char line[600];
        std::snprintf(line, sizeof line, "%d: %s", document->get_company(),
                      document->get_company_description().c_str());
        SetStatusPaneText(status_pane::company, line);
    }
    SetStatusPaneText(status_pane::context, "");
}

int erpObject::expand()
{
    if (loaded)
        return get_n_members();
    if (number_of(this, keys::is_ghost_menu) != 1 && document) {
        const std::string id = text_of(this, keys::id);
        const std::string folder = document->get_cache_directory(keys::erp_nodes_directory);
        const std::string name = menu_file_name(id);
        if (!folder.empty()) {
            const std::string path = folder + "/" + name;
            if (!FileExists(path)) {
                if (lxLink_ERP* link = find_link(document))
                    static_cast<void>(link->get_menu_data_file(id, 1, folder, name));
            }
            TaggedERPReceiver receiver;
            receiver.set_root(this);
            ExpatFileReader reader(&receiver);
            // The file's root stands for this object: what it holds goes below this level, and
            // the whole menu tree stays within the reader's depth limit.
            reader.set_max_depth(TaggedDataReader::max_depth - get_level());
            const int before = get_n_members();
            if (reader.read(path.c_str()) == 1 && reader.is_malformed()) {
                // A broken file (a cut download, a character XML does not allow) gives no
                // menu: what it gave goes, and so does the file, so that the next expansion
                // asks the back end again.
                while (get_n_members() > before)
                    static_cast<void>(destroy(get_member(get_n_members() - 1)));
                std::remove(path.c_str());
                return get_n_members();
            }
            drop_members_listed_before(this, before);
        }
    }
    for (int i = 0; i < get_n_members(); ++i) {
        if (auto* child = dynamic_cast<erpObject*>(get_member(i)))
            child->sync_in();
    }
    publish_event(types::synchronize_nodes_event);
    loaded = true;
    return get_n_members();
}

sElement* erpObject::build_properties()
{
    auto* element = new sElement(types::properties);
    sElement* group = make_group(1477);
    static_cast<void>(element->insert(group));
    std::string user;
    std::string company;
    std::string company_description;
    if (document) {
        user =
            text_of(document->get_settings(types::sct, {types::pmx, types::dataset}), keys::user);
        company = std::to_string(document->get_company());
        company_description = document->get_company_description();
    }
    const sElement* user_object = this;
    while (user_object && !user_object->is_of_type(types::user))
        user_object = user_object->get_parent();
    const std::string user_description = text_of(user_object, keys::description);
    static_cast<void>(group->insert(make_row(1355, user, &user_description)));
    static_cast<void>(group->insert(make_row(1296, company, &company_description)));
    return element;
}

sElement* erpObject::get_properties()
{
    // The ones before go first, as a rebuilt set takes their place.
    static_cast<void>(keep_properties(nullptr));
    return keep_properties(build_properties());
}

void erpObject::add_details(sElement* element, unsigned label_id)
{
    sElement* group = make_group(1474);
    const std::string description = text_of(this, keys::description);
    static_cast<void>(group->insert(make_row(label_id, text_of(this, keys::id), &description)));
    static_cast<void>(element->insert_at(group, 0));
}

bool erpObject::start_session(sElement* object)
{
    OC_Document* doc = document;
    lxLink_ERP* link = find_link(doc);
    if (!object || !link)
        return false;
    return link->start_session(text_of(object, keys::id), doc->get_company());
}
