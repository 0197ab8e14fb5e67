#pragma once
// File-open and folder dialogs. Each dialog of the window is a FileDialog, named after its
// control and carrying its title; the QFileDialog behind it is built only when it is first
// shown, since building one costs a file-system model and icon lookups, and a dialog that
// exists writes its state when the program ends. Running one goes through FileDialogs, so
// that tests can queue the answers a user would give instead of waiting on a modal dialog.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace trevo {

class FileDialog final : public QObject {
    Q_OBJECT

  public:
    enum class Kind { Files, File, Folder };

    // parent: the widget the dialog opens over; name: the control's name.
    FileDialog(QWidget* parent, const char* name, Kind kind, const QString& nameFilter = {});

    void SetTitle(const QString& title);
    const QString& Title() const { return title_; }
    // The folder the dialog opens at (and, for the folder dialog, the one preselected).
    void StartAt(const QString& folder) { start_ = folder; }
    const QString& StartFolder() const { return start_; }

    // Shows the dialog; the chosen paths, or an empty list when the user cancels.
    QStringList Run();

  private:
    friend class FileDialogs;
    QFileDialog* Make();

    QWidget* parentWidget_;
    Kind kind_;
    QString filter_;
    QString title_;
    QString start_;
    QPointer<QFileDialog> dialog_;
};

class FileDialogs {
  public:
    // Queues the answer of the next Run (an empty list answers as a cancel). While answers
    // are queued, or a test mode is on, no dialog is shown (nor built).
    static void QueueAnswer(const QStringList& paths);
    static void SetTestMode(bool on);
    // The title, and the folder to open at, of the dialog that was last run.
    static QString LastTitle();
    static QString LastStartFolder();

  private:
    friend class FileDialog;
    static QStringList Run(FileDialog& dialog);
};

} // namespace trevo
