#include "terminal.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <string>

#include "platform/temporaries.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace trevo::cli {
namespace {

std::atomic<int> interruptSignal{0};
std::atomic<int> signalCount{0};
std::atomic<long long> firstSignalAt{0}; // nanoseconds on the monotonic clock
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

// After the first signal the job aborts and removes what it has half written. Signals that
// come within this time are the same request (timeout(1) and a terminal signal the program
// and its process group at once; a hurried user presses Ctrl-C twice); one after it, or a
// third one, ends the program at once.
constexpr long long kGraceNanoseconds = 2'000'000'000;

long long MonotonicNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Only what is safe in a signal handler: lock-free atomics, clock_gettime, unlink, write and
// _exit.
extern "C" void RecordSignal(int signal) {
    const int count = signalCount.fetch_add(1, std::memory_order_relaxed) + 1;
    if (count == 1) {
        firstSignalAt.store(MonotonicNow(), std::memory_order_relaxed);
        interruptSignal.store(signal, std::memory_order_relaxed);
        return;
    }
    if (count < 3 &&
        MonotonicNow() - firstSignalAt.load(std::memory_order_relaxed) < kGraceNanoseconds)
        return;
    // A forced end: the temporaries that have names go, the unnamed ones go with the process.
    RemoveRememberedTemporaries();
    static const char message[] = "trevo-cli: forced to end; unfinished outputs removed\n";
    if (::write(STDERR_FILENO, message, sizeof message - 1) < 0) {
    }
    ::_exit(130);
}

void Install(int signal) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    // Both signals are held back while the handler runs, so that the count stays right.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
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

bool WriteText(std::FILE* stream, std::string_view utf8) {
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    return std::fflush(stream) == 0 && written;
}

int TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

bool RedrawLine(std::string_view utf8) {
    // Back to the line's start, the text, then "erase to the end of the line".
    return WriteText(stderr, "\r" + std::string(utf8) + "\x1b[K");
}

} // namespace trevo::cli
