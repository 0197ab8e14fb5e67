#pragma once
// What trevo-cli asks of the system it runs on: Ctrl-C and SIGTERM turned into a request
// to abort, whether standard error is a terminal and how wide it is, and text written to
// it. One implementation per platform (terminal_posix.cpp, terminal_windows.cpp).

#include <cstdio>
#include <string_view>

namespace trevo::cli {

// Installs the handlers of SIGINT and SIGTERM (on Windows: Ctrl+C and Ctrl+Break, and the
// console's close, log-off and shut-down as SIGTERM). The first signal asks the job to abort (it
// then removes what it has half written); more signals within two seconds are the same
// request; a third signal, or a second one after that, ends the program at once, removing
// the named temporaries it knows. A signal that was ignored when the program started (a
// shell's background job) stays ignored.
void InstallInterruptHandlers();

// The signal that asked the program to stop, or 0.
int InterruptSignal();

bool StandardErrorIsTerminal();

// The width of the terminal on standard error, or 80 when it does not say.
int TerminalColumns();

// Draws line (UTF-8) on standard error over the line drawn there before: from the start of
// the terminal's line, with what is left of the old one cleared. An empty line takes the
// old one away. False when the write failed.
bool RedrawLine(std::string_view utf8);

// Writes UTF-8 text to stream (stdout or stderr), flushed. A Windows console gets it as
// UTF-16, so that names outside the console's code page come out as they are; a file or
// pipe, and every stream elsewhere, gets the bytes. False when the write failed.
bool WriteText(std::FILE* stream, std::string_view utf8);

} // namespace trevo::cli
