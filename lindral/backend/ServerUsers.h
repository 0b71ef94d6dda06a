#pragma once

#include <string>

// Which copies of the program use one server process of the back end, and whether one of them
// started it, kept where every copy of this user on this computer sees it: one small file per
// server, named after the server's unique bus name, in the per-user data folder's
// "servers/<computer>/<bus id>": a unique name is unique on its own bus only, and the user may
// run copies on two session buses at once. Each line is "pid <n>" for a copy that holds a connection to the server,
// or "created" once a copy started it. Every change is made under an exclusive lock of the file;
// lines of copies that have ended are dropped when the file is read.
//
// A copy quits the server only when a copy started it and no other copy still uses it, so the
// server a copy started outlives that copy while another copy works with it, and is quit by the
// last one. When the file cannot be had (or the bus's id is not known), each copy decides from
// what it knows itself.
namespace server_users {

// This copy holds a connection to the server; `created` when this copy started it.
void enter(const std::string& bus, const std::string& server, bool created);
// This copy holds no connection to the server any more. The file goes with its last user.
void leave(const std::string& bus, const std::string& server);
// Whether a copy of the program started the server and no copy but this one uses it. `created`
// and `only_user` are what this copy knows itself, used when the file cannot be read.
bool may_quit(const std::string& bus, const std::string& server, bool created, bool only_user);

} // namespace server_users
