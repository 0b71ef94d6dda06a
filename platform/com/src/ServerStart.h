#pragma once

#include <com/Guid.h>
#include <com/HResult.h>

#include <string>
#include <vector>

#include <sys/types.h>

class ComBus;

namespace com_detail {
// Runs the words with "-Embedding" appended as the leader of a new session of its own, as a
// detached start would, with every signal at its default and none blocked; 0 when the program
// could not be run. The child shares the address space until it runs the program (no copy of
// this process's memory tables, which a fork of a large program costs).
pid_t spawn_embedded(std::vector<std::string> words);

// For a creation of `clsid` that found the class not served: when a server started ahead for it
// with `command` is still unused, waits for it (serving calls meanwhile, as an activation does)
// and answers true with the outcome in `result`. False when there is no such server, and the
// creation starts one itself; an unused one started with another command line is ended then.
bool await_server_started_ahead(ComBus& bus, const CLSID& clsid, const std::string& command,
                                HRESULT& result);
} // namespace com_detail
