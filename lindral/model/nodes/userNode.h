#pragma once

#include <model/nodes/lxNode.h>

// The signed-on user's node, the top of the document's part of the work tree.
class userNode : public lxNode
{
public:
    // Loads the object's children (the ERP root and the process browser) without the view
    // filter; reports the expansion at once when the object still has none.
    bool on_expanding() override;
};
