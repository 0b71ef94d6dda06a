#pragma once

// The library's version, compiled in.
extern "C" const char* kesto_version();
