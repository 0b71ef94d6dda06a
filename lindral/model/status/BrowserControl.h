#pragma once

#include <platform/Service.h>

// Whether the web browser control that shows help texts and web pages is usable. The
// installed-environment check sets it at start-up; until then it is false.
Service<bool>& browser_usable();

// Tells the user that the browser control is missing or too old, naming the least version.
void ReportBrowserTooOld();
