#include "terminal.h"

#include <atomic>
#include <csignal>

#include <sys/ioctl.h>
#include <unistd.h>

namespace trevo::cli {
namespace {

std::atomic<int> interruptSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free flag");

// Only what is safe in a signal handler: one store into a lock-free atomic.
extern "C" void RecordSignal(int signal) {
    interruptSignal.store(signal, std::memory_order_relaxed);
}

void Install(int signal) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks the job to abort, which removes what it has half written; the
    // handler then gives way to the default, so a second Ctrl-C ends a program that does
    // not stop quickly enough for its user.
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallInterruptHandlers() {
    Install(SIGINT);
    Install(SIGTERM);
}

int InterruptSignal() {
    return interruptSignal.load(std::memory_order_relaxed);
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace trevo::cli
