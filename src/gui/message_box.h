#pragma once
// The program's message box: a modal box with a text and an OK button, titled with the
// application title. The text also goes to standard error, for scripts that run a job
// from the command line. Where nobody can see a window (the offscreen or minimal
// platforms that scripts and servers use) no box is opened at all, since nobody could
// close it. Tests install a recorder instead, so no test waits on a box.
// A box never holds up the code that shows it: it opens modal over the window and the
// caller goes on at once (a drop returns to the program that dragged, a job that ends
// behind a box leaves the window at rest). Boxes shown while one is open follow it, one at
// a time, in order.

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace trevo {

class MessageBox {
  public:
    static void Show(QWidget* parent, const QString& text);
    // Only the standard-error line, for a job run from the command line that must not wait
    // for a user.
    static void Print(const QString& text);
    // Whether a line of Print could not be written whole (standard error into a full disk or
    // a closed pipe): a script then learns from the exit status that it missed a message.
    static bool PrintFailed();
    // Runs then once every box shown so far has been closed (at once when none is open), on
    // the thread of context, unless context is gone by then.
    static void AfterBoxes(QObject* context, std::function<void()> then);
    // Whether a box is open or waiting to open.
    static bool BoxesPending();
    // False on a platform that shows no windows to anybody (and no recorder is installed).
    static bool CanShowBoxes();

    // While a recorder is installed, Show hands it the text and returns at once.
    using Recorder = std::function<void(const QString& text)>;
    static void SetRecorder(Recorder recorder);
};

} // namespace trevo
