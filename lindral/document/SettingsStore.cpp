#include <document/SettingsStore.h>

#include <backend/Shortcuts.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/places/Installation.h>
#include <model/places/lxPlace.h>
#include <model/status/UserNotice.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>
#include <kesto/sElementWriter.h>
#include <kesto/sWritableContext.h>

#include <platform/AsciiText.h>
#include <platform/Files.h>
#include <platform/Folders.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool is_blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), is_ascii_space);
}

enum class FileRead { read, missing, not_regular, too_large, failed };

// The whole file, when it is a regular file of at most SettingsStore::read_limit bytes. Opened
// without waiting, so that a FIFO named by a document cannot hang the program, and read no
// further than the limit, so that a file growing meanwhile cannot take all memory.
FileRead read_settings_file(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::missing : FileRead::failed;
    struct stat status = {};
    FileRead result = FileRead::read;
    if (::fstat(fd, &status) != 0)
        result = FileRead::failed;
    else if (!S_ISREG(status.st_mode))
        result = FileRead::not_regular;
    else if (status.st_size > SettingsStore::read_limit)
        result = FileRead::too_large;
    char buffer[65536];
    while (result == FileRead::read) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = FileRead::failed;
        if (n <= 0)
            break;
        if (content.size() + std::size_t(n) > std::size_t(SettingsStore::read_limit))
            result = FileRead::too_large;
        else
            content.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return result;
}

// The count of saves that wrote a settings element, as the element holds it; 0 for none.
constexpr auto& save_count_key = interned_word<sKey, "save_count">;

unsigned long long save_count_of(const sElement* settings)
{
    if (!settings)
        return 0;
    const std::string text = text_of(settings, save_count_key());
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
}

// The save count of the settings a file holds; 0 when it holds none or cannot be read whole.
unsigned long long save_count_of_file(const std::string& file)
{
    std::string content;
    if (file.empty() || read_settings_file(file, content) != FileRead::read)
        return 0;
    sElement root;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &root, 1, nullptr);
    TaggedFileReader reader(&receiver);
    std::istringstream in(content);
    if (reader.read(in) != TaggedDataReceiver::read_done)
        return 0;
    return save_count_of(root.get_member(0, types::settings, 1));
}

// The version of a settings file that the save before the last one wrote, kept beside it under
// a second name while the next version is written.
std::string previous_version_of(const std::string& file)
{
    return file + ".previous";
}

// Gives the file's present version its second name (no copy: the new version is written to a new
// file that replaces the name), so that a save cut short between the two settings files leaves
// the version that matches the other file.
void keep_previous_version(const std::string& file)
{
    const std::string previous = previous_version_of(file);
    const std::string link = previous + ".link";
    static_cast<void>(::unlink(link.c_str()));
    // A save killed before its sct file was replaced leaves both names on the one file: a
    // rename between two names of one file changes nothing and keeps the link, which goes here.
    if (::link(file.c_str(), link.c_str()) == 0) {
        static_cast<void>(::rename(link.c_str(), previous.c_str()));
        static_cast<void>(::unlink(link.c_str()));
    }
}

// The sct file's previous version is no longer the one that matches the gct file: the gct file
// was not written for another reason than a save cut short, and the sct file just written is
// the user's last change.
void forget_previous_version(const std::string& file)
{
    static_cast<void>(::unlink(previous_version_of(file).c_str()));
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
    std::string file = get_file_name(kind);
    if (kind == types::sct && !file.empty() && file != OC_Document::placeholder_path)
        file = last_whole_sct(file);
    std::string content;
    const FileRead got = file.empty() || file == OC_Document::placeholder_path
                             ? FileRead::missing
                             : read_settings_file(file, content);
    if (got == FileRead::not_regular)
        refuse(kind, file, " is not a regular file: it is not read");
    else if (got == FileRead::too_large)
        refuse(kind, file,
               " is larger than a settings file may be (" + std::to_string(read_limit >> 20) +
                   " MB): it is not read");
    else if (got == FileRead::failed)
        refuse(kind, file, " could not be read");
    else if (got == FileRead::read) {
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, metamodel, kind_element, 1, nullptr);
        TaggedFileReader reader(&receiver);
        std::istringstream in(content);
        if (reader.read(in) != TaggedDataReceiver::read_done)
            refuse(kind, file,
                   " could not be read whole. Its settings are used as far as they were read");
        else if (!kind_element->get_member(0, types::settings, 1) && !is_blank(content))
            // Text of another kind: saving the fresh settings over it would destroy it.
            refuse(kind, file, " holds no settings: it is kept as it is");
    }
    sElement* settings = kind_element->get_member(0, types::settings, 1);
    if (settings) {
        save_count = std::max(save_count, save_count_of(settings));
        link_to_metamodel(settings, true);
        if (kind == types::gct && gct_from_shared)
            remove_dead_shortcuts(settings->get_member(types::shortcutbar));
        return;
    }
    settings = new sElement(types::settings);
    set_attribute(settings, keys::version, settings_version);
    static_cast<void>(kind_element->insert(settings));
    link_to_metamodel(settings, false);
}

std::string SettingsStore::last_whole_sct(const std::string& file)
{
    // A save writes the sct file, then the gct file. One cut short between the two leaves an sct
    // file one save ahead of its gct file; the version before it is the one that matches.
    // Only a local installation writes the sct file (and the gct file's name does not depend
    // on the sct settings there).
    if (!is_local_installation())
        return file;
    const unsigned long long sct_count = save_count_of_file(file);
    const std::string gct = sct_count == 0 ? std::string() : get_file_name(types::gct);
    if (gct.empty())
        return file;
    const unsigned long long gct_count = save_count_of_file(gct);
    if (gct_count == 0 || sct_count <= gct_count)
        return file;
    const std::string previous = previous_version_of(file);
    if (save_count_of_file(previous) != gct_count)
        return file;
    // The next save keeps this version as the previous one, not the file that was cut off.
    sct_from_previous = true;
    return previous;
}

void SettingsStore::refuse(const sType& kind, const std::string& file, const std::string& why)
{
    damaged |= kind_bit(kind);
    if (!quiet)
        notify_user("The settings file " + file + why +
                    ", and the file is not written again while the document is open.");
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

bool SettingsStore::render_kind(const sType& kind, const std::string& file, std::string& text)
{
    if (is_damaged(kind)) {
        notify_user("The settings file " + get_file_name(kind) +
                                " was not saved: it could not be read whole when the document "
                                "was opened, and saving would lose the settings not read.");
        return false;
    }
    if (file.empty() || file == OC_Document::placeholder_path) {
        notify_user(std::string("The ") + static_cast<const char*>(kind) +
                                " settings were not saved: the document names no file for them.");
        return false;
    }
    sElement* settings = get_settings(kind);
    sType bad_type;
    switch (sElementWriter::refusal_of(*settings, &bad_type)) {
    case sElementWriter::writable:
        break;
    case sElementWriter::too_deep:
        notify_user("The settings file " + file +
                    " was not saved: its settings are nested too deeply to be read back whole.");
        return false;
    case sElementWriter::not_a_tag_name:
        notify_user("The settings file " + file + " was not saved: its settings hold an element "
                    "of the type \"" + static_cast<const char*>(bad_type) +
                    "\", whose name would not be read back as it is written.");
        return false;
    }
    std::ostringstream out;
    sWritableContext context(out);
    settings->write(context);
    if (!out) {
        notify_user("The settings file " + file + " was not saved: its settings could not be "
                    "written as text.");
        return false;
    }
    text = std::move(out).str();
    return true;
}

bool SettingsStore::put_kind(const sType& kind, const std::string& file, const std::string& text)
{
    // The document file is the user's to share; the other two may hold a password.
    const unsigned mode = kind == types::lindraldoc ? 0666 : new_file_mode;
    if (!WriteStringToFile(text, file, mode)) {
        notify_user("The settings file " + file + " could not be written.");
        return false;
    }
    return true;
}

bool SettingsStore::write_kind(const sType& kind, const std::string& file)
{
    std::string text;
    return render_kind(kind, file, text) && put_kind(kind, file, text);
}

int SettingsStore::save()
{
    // Both settings files of one save carry its count, so that a reader can tell a pair that
    // two saves wrote.
    ++save_count;
    set_attribute(get_settings(types::sct), save_count_key(), std::to_string(save_count));
    set_attribute(get_settings(types::gct), save_count_key(), std::to_string(save_count));
    if (!is_local_installation())
        return write_kind(types::gct, get_user_gct_file_name()) ? 0 : 1;

    lxPlace templates("", "templates");
    const std::string folder = templates.get_path();
    Folders::create_folders(folder);
    sElement* document = get_settings(types::lindraldoc);
    // How the document names the templates folder (its network form, as other computers see it;
    // the user's own one where the installation is an installed prefix).
    const std::string named_folder = to_unc_path(folder);
    if (text_of(document, keys::sct).empty()) {
        // Saved for the first time: the settings get template files of their own.
        set_attribute(document, keys::sct, make_template_file_name(document_path, types::sct));
        set_attribute(document, keys::gct, make_template_file_name(document_path, types::gct));
        set_attribute(document, keys::gct_path, named_folder);
        set_attribute(document, keys::sct_path, named_folder);
        set_attribute(document, keys::source, get_computer_name());
    }
    int failures = 0;
    // A document file is not to choose where this program writes: the settings go to the
    // templates folder, under their names made safe, whatever folder the document names. Where
    // it named another file, it names the one written from now on, so that reopened it reads
    // what was saved.
    const auto file_of = [&](const sKey& name_key) {
        return join(folder, safe_part(text_of(document, name_key)));
    };
    const auto renamed = [&](const sType& kind, const sKey& path_key, const sKey& name_key) {
        const std::string name = safe_part(text_of(document, name_key));
        const std::string named = get_file_name(kind);
        if (named != join(folder, name) && named != join(named_folder, name)) {
            set_attribute(document, path_key, named_folder);
            set_attribute(document, name_key, name);
        }
    };
    // Both texts are made before either file is written: a gct file that is not to be written
    // is known before the sct file is.
    const std::string sct_file = file_of(keys::sct);
    const std::string gct_file = file_of(keys::gct);
    std::string sct_text;
    std::string gct_text;
    const bool sct_ready = render_kind(types::sct, sct_file, sct_text);
    const bool gct_ready = render_kind(types::gct, gct_file, gct_text);
    if (sct_ready) {
        // The previous version stands for the pair that a save cut short before the gct file
        // leaves; a save that is not to write the gct file makes no such pair.
        if (!gct_ready)
            forget_previous_version(sct_file);
        else if (!sct_from_previous)
            keep_previous_version(sct_file);
        sct_from_previous = false;
        if (put_kind(types::sct, sct_file, sct_text))
            renamed(types::sct, keys::sct_path, keys::sct);
        else
            ++failures;
    } else {
        ++failures;
    }
    if (gct_ready && put_kind(types::gct, gct_file, gct_text)) {
        renamed(types::gct, keys::gct_path, keys::gct);
    } else {
        ++failures;
        if (sct_ready && gct_ready)
            forget_previous_version(sct_file);
    }
    // Last: a save cut short leaves the document naming files that are whole.
    failures += !write_kind(types::lindraldoc, document_path);
    return failures;
}
