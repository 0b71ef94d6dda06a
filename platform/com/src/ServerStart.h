#pragma once

#include <com/Guid.h>
#include <com/HResult.h>

#include <string>

class ComBus;

namespace com_detail {
// For a creation of `clsid` that found the class not served: when a server started ahead for it
// with `command` is still unused, waits for it (serving calls meanwhile, as an activation does)
// and answers true with the outcome in `result`. False when there is no such server, and the
// creation starts one itself; an unused one started with another command line is ended then.
bool await_server_started_ahead(ComBus& bus, const CLSID& clsid, const std::string& command,
                                HRESULT& result);
} // namespace com_detail
