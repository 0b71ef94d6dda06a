#pragma once

#include <model/bus/InternedWord.h>

// The event that asks the tab views of a document to bring a tab to the front, the tab's caption
// under activate_tab_name_key(). The work bar sends it for its shortcuts; a tab view sends it
// when it activates a tab; the tree tabs hear it.
inline constexpr auto& activate_tab_type = interned_word<sType, "activate_tab">;
inline constexpr auto& activate_tab_name_key = interned_word<sKey, "activate_tab_name">;
