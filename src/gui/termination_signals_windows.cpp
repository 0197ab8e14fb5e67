// Windows ends a session with window messages, which Qt turns into its own session handling,
// and a console's Ctrl+C does not reach a program without a console: there is nothing to
// catch here.
#include "termination_signals.h"

namespace trevo {

bool TerminationSignals::Catch() {
    return false;
}

void TerminationSignals::OnSignal(QObject*, std::function<void()>) {}

} // namespace trevo
