#pragma once

#include "PluginCore.h"

#include <platform/Service.h>

#include <functional>
#include <string>

// The OK/Cancel questions that atoms put to their user, over `owner` (0: no owner): true for OK.
// The control's window layer installs the asker; without one every question is answered Cancel,
// so that nothing is done unconfirmed.
using AtomQuestion =
    std::function<bool(WindowHandle owner, const std::string& caption, const std::string& text)>;
Service<AtomQuestion>& atom_question();
