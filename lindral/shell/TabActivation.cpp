/*
 * Hands out one shared event type and one shared key, built on first call.
 */
#include <shell/TabActivation.h>

#include <kesto/sKey.h>
#include <kesto/sType.h>

const sType& activate_tab_type()
{
    static const sType type("activate_tab");
    return type;
}

const sKey& activate_tab_name_key()
{
    static const sKey key("activate_tab_name");
    return key;
}
