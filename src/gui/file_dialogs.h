#pragma once
// File-open and folder dialogs. Each dialog of the window is a FileDialog, named after its
// control and carrying its title; the QFileDialog behind it is built for each use and
// destroyed when it closes. A dialog kept alive between uses keeps its path completer too,
// and a completer left open when Enter accepted the dialog stays on screen over the window
// and swallows the next click. Running one goes through FileDialogs, so
// that tests can queue the answers a user would give instead of waiting on a modal dialog.
// Each kind of dialog opens in the folder last used for its kind, kept in the settings.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

namespace trevo {

struct Settings;

// The kinds of folder a dialog remembers.
enum class DialogFolder { JoinInputs, Sets, Output, SplitInputs };

class FileDialog final : public QObject {
    Q_OBJECT

  public:
    enum class Kind { Files, File, Folder };

    // parent: the widget the dialog opens over; name: the control's name; folder: the kind
    // of folder it opens in when no start folder is given.
    FileDialog(QWidget* parent, const char* name, Kind kind, DialogFolder folder,
               const QString& nameFilter = {});

    void SetTitle(const QString& title);
    const QString& Title() const { return title_; }
    // The folder the dialog opens at; a folder dialog opens in its parent with it selected.
    // Empty: the folder last used for its kind.
    void StartAt(const QString& folder) { start_ = folder; }
    const QString& StartFolder() const { return start_; }

    // Shows the dialog; the chosen paths, or an empty list when the user cancels.
    QStringList Run();

  private:
    friend class FileDialogs;
    std::unique_ptr<QFileDialog> Make(const QString& start) const;

    QWidget* parentWidget_;
    Kind kind_;
    DialogFolder folder_;
    QString filter_;
    QString title_;
    QString start_;
};

class FileDialogs {
  public:
    // Queues the answer of the next Run (an empty list answers as a cancel). While answers
    // are queued, or a test mode is on, no dialog is shown (nor built). Changing the test
    // mode forgets the queued answers and the remembered folders.
    static void QueueAnswer(const QStringList& paths);
    static void SetTestMode(bool on);
    // The title, and the folder to open at, of the dialog that was last run.
    static QString LastTitle();
    static QString LastStartFolder();
    // The remembered folders, from and into the settings.
    static void RememberFolders(const Settings& settings);
    static void StoreFolders(Settings& settings);
    static QString RememberedFolder(DialogFolder folder);

  private:
    friend class FileDialog;
    static QStringList Run(FileDialog& dialog);
};

} // namespace trevo
