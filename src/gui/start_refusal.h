#pragma once
// Telling why the program did not start (no usable Settings.ini), where someone will read
// it. On Linux and the like that is standard error. A Windows window program has no console
// of its own and, started from Explorer or a shortcut, no standard error either: there the
// reason goes to the console it was started from, if any, and otherwise into a message box
// when a user started the window; a job started by a script or another program without
// any of these stays silent (a box would keep it waiting for a user), and its exit status
// says why.

#include <string>

namespace trevo {

// text: the reason, UTF-8, without "Trevo: " in front; userStart: the command line would
// have opened the window for a user (no command, or a set to load).
void TellStartRefusal(const std::string& text, bool userStart);

} // namespace trevo
