#pragma once

#include <platform/Registry.h>

#include "RegHive.h"

// The hive that holds the keys of `root` now: the user's hive for HKEY_CURRENT_USER, the
// machine's for HKEY_LOCAL_MACHINE. Not for the classes root, which is a view over both. The
// reference stays valid for the life of the process.
RegHive& hive_of(RegRoot root);
