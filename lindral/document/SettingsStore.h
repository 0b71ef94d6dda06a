#pragma once

#include <kesto/sType.h>

#include <initializer_list>
#include <memory>
#include <string>

class sElement;

// The settings of one workplace document: three kinds, each read from its own tagged text file
// on first use and kept in memory ("lindraldoc": the document file itself; "sct": system
// settings; "gct": the user's settings), each holding one "settings" element whose elements are
// addressed by a path of element types and fall back on the metamodel's defaults. They reach
// their files only through save(). A file that could not be read whole, or that is not a settings
// file (not a regular file, too large, text that holds no settings), is reported and never
// overwritten.
//
// Owned by the document record (OC_Document), which forwards its settings operations here. It
// owns its element trees. UI thread only.
class SettingsStore
{
public:
    // The version of a settings element made fresh for a kind whose file holds none.
    static constexpr const char* settings_version = "2.1.14";
    // The most one settings file may hold; a larger one is refused (far above real settings).
    static constexpr long long read_limit = 64LL << 20;
    // The mode of a settings file made new, less the umask: they may hold a password.
    static constexpr unsigned new_file_mode = 0600;

    // `document_path`: the document file, the record's placeholder while it has none.
    explicit SettingsStore(std::string document_path);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    ~SettingsStore();

    void set_document_path(const std::string& path) { document_path = path; }
    // A store that is only looked at tells the user nothing of the files it could not read: the
    // document's own store reads them again and tells.
    void look_only() { quiet = true; }
    const std::string& get_document_path() const { return document_path; }

    // The element reached from the kind's "settings" element through the types, each level
    // created and linked to the metamodel when missing; the "settings" element itself for no
    // types. Never null.
    sElement* get_settings(const sType& kind, std::initializer_list<sType> path = {});
    // The full path of a kind's file; empty for another type, or when its folder or name is
    // not known.
    std::string get_file_name(const sType& kind);
    // True when the kind's file existed but could not be read whole: it is not written again.
    bool is_damaged(const sType& kind) const;
    // Whether the per-user gct file was missing and the shared one was read instead.
    bool is_gct_from_shared() const { return gct_from_shared; }
    // Writes the settings files of the installation mode. 0 every file written; otherwise the
    // number of files not written (the user has been told of each). Only the program's folders
    // are written to: the templates folder, or the user's own folder in a central installation,
    // whatever folder a document names. The files the document file names are written before
    // it, so that a save cut short leaves a document that names whole files. Both settings
    // files carry the save's count ("save_count"); the sct file's version before the save stays
    // beside it as "<file>.previous", so that a save cut short between the two files is read
    // back as the last save that wrote both. A save whose gct file is not written (refused, or
    // the write failed) keeps no previous version: its sct file is read back as it wrote it.
    int save();

private:
    // The kind element below settings_root, read from its file when new.
    sElement* get_kind(const sType& kind);
    // Reads the kind's file into the new kind element; reports a file not read whole.
    void read_kind(sElement* kind_element, const sType& kind);
    // The sct file to read: `file`, or its previous version when a save was cut short after it
    // and before the gct file.
    std::string last_whole_sct(const std::string& file);
    // Marks the kind's file as not ours to write and tells the user why.
    void refuse(const sType& kind, const std::string& file, const std::string& why);
    // The per-user gct file of a central installation.
    std::string get_user_gct_file_name();
    // Writes the kind's "settings" element to the file; false (told) when it was not written.
    bool write_kind(const sType& kind, const std::string& file);
    // The text write_kind writes; false (told why) when the kind is not to be written.
    bool render_kind(const sType& kind, const std::string& file, std::string& text);
    // Writes the text made by render_kind; false (told) when the file could not be written.
    bool put_kind(const sType& kind, const std::string& file, const std::string& text);

    std::string document_path;               // the document file, or the record's placeholder
    std::unique_ptr<sElement> settings_root; // owned; "LX_settings", one child per kind
    bool gct_from_shared = false;
    bool quiet = false;
    // The highest save count read or written: every save stamps both settings files with the
    // next one.
    unsigned long long save_count = 0;
    // The sct file was one save ahead of the gct file, and its previous version was read.
    bool sct_from_previous = false;
    // Kinds whose file existed but did not read whole (bit per kind: lindraldoc, sct, gct).
    unsigned damaged = 0;
};
