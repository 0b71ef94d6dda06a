#pragma once

class sKey;
class sType;

// The event that asks the tab views of a document to bring a tab to the front, the tab's caption
// under activate_tab_name_key(). The work bar sends it for its shortcuts; a tab view sends it
// when it activates a tab; the tree tabs hear it.
const sType& activate_tab_type();
const sKey& activate_tab_name_key();
