#pragma once
// The whole object store: include this to use any part of KESTO.

#include <kesto/kestoVersion.h>
