#pragma once

#include <kesto/sElement.h>

// One step down a context path: the member of `parent` of the type whose "id" is the one the
// path's `level` names; null when the parent holds none.
sElement* find_path_step(sElement* parent, const sType& type, sElement* level);
