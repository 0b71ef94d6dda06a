#include <model/SettingsStore.h>

#include <backend/Installation.h>
#include <backend/Shortcuts.h>
#include <model/OC_Document.h>
#include <model/ObjectCore.h>
#include <model/RecursiveMetaLinker.h>
#include <model/Vocabulary.h>
#include <model/lxPlace.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>
#include <kesto/sWritableContext.h>

#include <platform/Folders.h>

#include <sstream>
#include <utility>

namespace {

// One bit per settings kind, for the record of kinds that did not read whole.
unsigned kind_bit(const sType& kind)
{
    if (kind == types::lindraldoc)
        return 1;
    if (kind == types::sct)
        return 2;
    if (kind == types::gct)
        return 4;
    return 0;
}

std::string text_of(const sAttributes* element, const sKey& key)
{
    return element->get_value(key).get_string();
}

void set_text(sAttributes* element, const sKey& key, const std::string& text)
{
    static_cast<void>(element->set_value(key, sValue(text.c_str())));
}

// "<folder>/<name>"; empty when either part is unknown, so that a missing folder never puts a
// file at the root of the file system.
std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty())
        return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A part of a file name that comes from outside (a user name, a file name from a document):
// every character that could lead out of the folder becomes "_"; an empty part stays empty.
std::string safe_part(const std::string& part)
{
    return part.empty() ? part : SafeFileName(part);
}

void link_to_metamodel(sElement* element, bool with_subtree)
{
    RecursiveMetaLinker linker(nullptr);
    if (with_subtree)
        element->apply_and_recurse(linker);
    else
        element->apply(linker);
}

} // namespace

SettingsStore::SettingsStore(std::string document_path) : document_path(std::move(document_path))
{
}

SettingsStore::~SettingsStore() = default;

sElement* SettingsStore::get_settings(const sType& kind, std::initializer_list<sType> path)
{
    sElement* element = get_kind(kind)->get_member(0, types::settings, 1);
    for (const sType& type : path) {
        sElement* child = element->get_member(0, type, 1);
        if (!child) {
            child = new sElement(type);
            static_cast<void>(element->insert(child));
            link_to_metamodel(child, false);
        }
        element = child;
    }
    return element;
}

sElement* SettingsStore::get_kind(const sType& kind)
{
    if (!settings_root)
        settings_root = std::make_unique<sElement>(types::LX_settings);
    if (sElement* existing = settings_root->get_member(0, kind, 1))
        return existing;
    auto* element = new sElement(kind);
    static_cast<void>(settings_root->insert(element));
    read_kind(element, kind);
    return element;
}

void SettingsStore::read_kind(sElement* kind_element, const sType& kind)
{
    sElement* metamodel = ObjectCore::instance().get_metamodel();
    // Linked before anything is read, so that a kind without a file has the defaults too.
    kind_element->set_post_fallback(metamodel);
    const std::string file = get_file_name(kind);
    if (file != OC_Document::placeholder_path && FileExists(file)) {
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, metamodel, kind_element, 1, nullptr);
        TaggedFileReader reader(&receiver);
        if (reader.read(file.c_str()) != TaggedDataReceiver::read_done) {
            damaged |= kind_bit(kind);
            ObjectCore::notify_user("The settings file " + file +
                                    " could not be read whole. Its settings are used as far as "
                                    "they were read, and the file is not written again while "
                                    "the document is open.");
        }
    }
    sElement* settings = kind_element->get_member(0, types::settings, 1);
    if (settings) {
        link_to_metamodel(settings, true);
        if (kind == types::gct && gct_from_shared)
            remove_dead_shortcuts(settings->get_member(types::shortcutbar));
        return;
    }
    settings = new sElement(types::settings);
    set_text(settings, keys::version, settings_version);
    static_cast<void>(kind_element->insert(settings));
    link_to_metamodel(settings, false);
}

std::string SettingsStore::get_file_name(const sType& kind)
{
    if (kind == types::lindraldoc)
        return document_path;
    if (kind != types::sct && kind != types::gct)
        return {};
    const sElement* document = get_settings(types::lindraldoc);
    if (kind == types::sct)
        return join(text_of(document, keys::sct_path), text_of(document, keys::sct));
    const std::string shared =
        join(text_of(document, keys::gct_path), text_of(document, keys::gct));
    if (is_local_installation())
        return shared;
    const std::string own = get_user_gct_file_name();
    if (!own.empty() && FileExists(own))
        return own;
    // The user has no copy yet: the shared one is read, and the next save makes the user's.
    gct_from_shared = true;
    return shared;
}

std::string SettingsStore::get_user_gct_file_name()
{
    const std::string gct = text_of(get_settings(types::lindraldoc), keys::gct);
    if (gct.empty())
        return {};
    const std::string folder = get_user_data_folder("documents");
    // The user name comes from the back end and the name from the document file: neither may
    // lead out of the user's folder.
    const std::string user =
        text_of(get_settings(types::sct, {types::erp, types::TevoConnection}),
                keys::tevo_user_name);
    return join(folder, safe_part(user) + "_" + safe_part(gct));
}

bool SettingsStore::is_damaged(const sType& kind) const
{
    return (damaged & kind_bit(kind)) != 0;
}

bool SettingsStore::write_kind(const sType& kind, const std::string& file)
{
    if (is_damaged(kind)) {
        ObjectCore::notify_user("The settings file " + get_file_name(kind) +
                                " was not saved: it could not be read whole when the document "
                                "was opened, and saving would lose the settings not read.");
        return false;
    }
    if (file.empty() || file == OC_Document::placeholder_path) {
        ObjectCore::notify_user(std::string("The ") + static_cast<const char*>(kind) +
                                " settings were not saved: the document names no file for them.");
        return false;
    }
    std::ostringstream text;
    sWritableContext context(text);
    get_settings(kind)->write(context);
    if (!WriteStringToFile(text.str(), file)) {
        ObjectCore::notify_user("The settings file " + file + " could not be written.");
        return false;
    }
    return true;
}

int SettingsStore::save()
{
    int failures = 0;
    if (is_local_installation()) {
        lxPlace templates("", "templates");
        Folders::create_folders(templates.get_path());
        sElement* document = get_settings(types::lindraldoc);
        if (text_of(document, keys::sct).empty()) {
            // Saved for the first time: the settings get template files of their own.
            set_text(document, keys::sct, make_template_file_name(document_path, types::sct));
            set_text(document, keys::gct, make_template_file_name(document_path, types::gct));
            const std::string folder = get_root_unc_path() + "/templates";
            set_text(document, keys::gct_path, folder);
            set_text(document, keys::sct_path, folder);
            set_text(document, keys::source, get_computer_name());
        }
        // The settings are written to the files they are read from.
        failures += !write_kind(types::lindraldoc, document_path);
        failures += !write_kind(types::sct, get_file_name(types::sct));
        failures += !write_kind(types::gct, get_file_name(types::gct));
    } else {
        failures += !write_kind(types::gct, get_user_gct_file_name());
    }
    return failures;
}
