#pragma once
// The program's answer when the system asks it to stop (SIGTERM at the end of a session or
// from a service manager, SIGINT from Ctrl+C in the terminal that started it): the window is
// told in its event loop, so that it can stop a running job cleanly (its outputs never
// appear), close through its normal close and save its settings, instead of the program
// dying where it stands.

#include <functional>

class QObject;

namespace trevo {

class TerminationSignals {
  public:
    // Catches the signals from now on; called first thing in main, so that a signal that
    // arrives while the program loads is kept until a window can act on it. A signal its
    // parent made ignored stays ignored (a shell does that for SIGINT of a background job).
    // False where nothing could be installed: the signals keep their default action.
    static bool Catch();
    // From now on each caught signal runs action in receiver's thread, after the events
    // already queued for it (the window's activation with its command line comes first).
    static void OnSignal(QObject* receiver, std::function<void()> action);
};

} // namespace trevo
