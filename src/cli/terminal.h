#pragma once
// What trevo-cli asks of the system it runs on: Ctrl-C and SIGTERM turned into a request
// to abort, and whether standard error is a terminal and how wide it is. One implementation
// per platform (terminal_posix.cpp).

namespace trevo::cli {

// Installs the handlers of SIGINT and SIGTERM. The first signal asks the job to abort (it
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

} // namespace trevo::cli
