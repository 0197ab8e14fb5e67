#pragma once
// File-open and folder dialogs. Each dialog of the window is a QFileDialog object that
// carries its title and options; running one goes through here, so that tests can queue
// the answers a user would give instead of waiting on a modal dialog.

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class QFileDialog;

namespace trevo {

class FileDialogs {
  public:
    // Shows the dialog; the chosen paths, or an empty list when the user cancels.
    static QStringList Run(QFileDialog* dialog);

    // Queues the answer of the next Run (an empty list answers as a cancel). While answers
    // are queued, or a test mode is on, no dialog is shown.
    static void QueueAnswer(const QStringList& paths);
    static void SetTestMode(bool on);
    // The title of the dialog that Run was last called with.
    static QString LastTitle();
};

} // namespace trevo
