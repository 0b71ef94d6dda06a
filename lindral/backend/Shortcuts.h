#pragma once

#include <kesto/sType.h>

#include <string>

class sElement;

// Small services of the installation that the settings store relies on in a central
// installation: the file names of a document's settings templates and the pruning of work-bar
// shortcuts whose target has gone. UI thread only.

// The file name (without folder) under which a document's settings template of kind "sct" or
// "gct" is kept in the templates folder: "<computer>_<document name>.<kind>", the document name
// being its file name with every ".lxd" removed, and "_1", "_2", ... before the extension while
// a file or folder of that name exists there. Creates the templates folder when missing.
std::string make_template_file_name(const std::string& document_path, const sType& kind);

// With "AutoRemoveShortcuts" = 1 in the root settings file, destroys every item of the work
// bar's folders whose "external_application" names a target that exists neither as file nor as
// folder. Items without a target, or with an empty one, stay. Nothing for a null bar.
void remove_dead_shortcuts(sElement* shortcut_bar);
