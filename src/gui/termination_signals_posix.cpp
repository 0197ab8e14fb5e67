// The signals reach the window through a pipe: the handler only writes a byte into it (no
// Qt call is safe inside a signal handler), and a socket notifier on the other end turns
// the byte into a close request in the event loop.
#include "termination_signals.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace trevo {
namespace {

int readEnd = -1;
int writeEnd = -1;

void OnTerminationSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds enough requests; this one may go.
    if (::write(writeEnd, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

} // namespace

bool TerminationSignals::Catch() {
    if (readEnd >= 0)
        return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    readEnd = ends[0];
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
    return true;
}

void TerminationSignals::OnSignal(QObject* receiver, std::function<void()> action) {
    if (readEnd < 0)
        return;
    auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, receiver);
    QObject::connect(notifier, &QSocketNotifier::activated, receiver,
                     [receiver, action = std::move(action)] {
                         // Several signals before the loop came round are one request.
                         char bytes[64];
                         while (::read(readEnd, bytes, sizeof bytes) > 0) {
                         }
                         // Queued behind what the window has already been sent, so that a
                         // signal that came while the program started acts once its command
                         // line has run.
                         QMetaObject::invokeMethod(receiver, action, Qt::QueuedConnection);
                     });
}

} // namespace trevo
