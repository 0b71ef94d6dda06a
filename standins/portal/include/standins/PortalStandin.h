#pragma once

#include <standins/PortalJournal.h>

#include <memory>
#include <string>
#include <vector>

class QProcess;

// The portal server's stand-in, the program lindral-standin-portal, as tests and scripts start
// it:
//   lindral-standin-portal --fixtures <folder> [--routes <file>] [--journal <file>] [--port <n>]
// It listens on 127.0.0.1 (a free port unless --port names one), writes "port <n>" and a line
// break on its standard output once it listens, and serves until it is ended.
//
// A request is answered from the fixture folder by its decoded path (the target's path without
// the query, percent-decoded). A path that names no file but is the server URL of an atom of the
// folder's definitions ("/kvnp$<version>/<type path>", an item line of a ".kvdc", ".kvd",
// ".atom" or ".atm" file) gets a small HTML page naming the atom and the query it was called
// with; any other path that leaves the folder or names no file gets 404. In every file but
// ".bmp" files the placeholder "%PORTAL%" is replaced by the stand-in's own address
// "127.0.0.1:<port>". Atom images are the folder's ".bmp" files, whatever the query (WATOM_PTR,
// USERNAME) of their request.
//
// The routes file (JSON, read afresh for every request, so a test may change it while the
// stand-in runs) sets what differs per decoded path (a key may write the stand-in's address as
// "%PORTAL%"):
//   { "routes": { "/kvnp$30000/toolbar.kvdc": {
//       "file": "other.kvdc",         the fixture file served in place of the path's own
//       "status": 404,                the status of the answer (the file's body still follows)
//       "write_size": 7,              the body goes out in writes of this many bytes
//       "delay_ms": 50,               the wait before each body write
//       "cut_after": 40,              the connection closes after this many body bytes, the
//                                     announced length notwithstanding
//       "challenge": "Portal",        Basic challenge: 401 with this realm unless the request
//       "user": "u1", "password": "pw"  carries Authorization: Basic of exactly these
//       "content_type": "text/plain",
//       "then": { "/path": "file" }   once answered, these paths serve these files (the next
//                                     state, e.g. a definition with a new folder)
//       "block": { "kind": "notify",  a server action block in place of a file: "notify" or
//         "items": ["ORD", "2", ...] } "redirect" markers around the items, each written
//     } } }                           length-prefixed after "%PORTAL%" in it is filled in
// The state set by "then" lasts while the program runs; a route's own "file" comes before it.
class PortalStandin
{
public:
    PortalStandin();
    ~PortalStandin(); // ends the program
    PortalStandin(const PortalStandin&) = delete;
    PortalStandin& operator=(const PortalStandin&) = delete;

    // Starts `program` and waits until it listens, on `port` (0: a free one); false when it did
    // not within a few seconds.
    [[nodiscard]] bool start(const std::string& program, const std::string& fixtures,
                             const std::string& routes, const std::string& journal, int port = 0);
    void stop();

    int port() const { return listening_port; }
    // "127.0.0.1:<port>", as the placeholder is filled in.
    std::string address() const;
    // "http://127.0.0.1:<port>" followed by `target`.
    std::string url(const std::string& target) const;
    std::vector<PortalJournalEntry> journal() const { return PortalJournal::read(journal_file); }

private:
    std::unique_ptr<QProcess> process;
    int listening_port = 0;
    std::string journal_file;
};
