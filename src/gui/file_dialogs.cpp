#include "file_dialogs.h"

#include "paths.h"

#include "app/settings_store.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <array>
#include <deque>

namespace trevo {
namespace {
struct State {
    std::deque<QStringList> answers;
    bool testMode = false;
    QString lastTitle;
    QString lastStart;
    // What the user made of the dialogs (their size, columns, view) while the program runs:
    // a dialog made for each use starts as the last one was left.
    QByteArray look;
    QSize size;
    std::array<QString, 4> folders; // by DialogFolder
};
State& TheState() {
    static State state;
    return state;
}

// Where each remembered folder is kept in the settings, by DialogFolder.
constexpr std::array<std::string Settings::*, 4> kFolderFields = {
    &Settings::JoinInputsFolder, &Settings::SetsFolder, &Settings::OutputFolder,
    &Settings::SplitInputsFolder};

QString& Remembered(DialogFolder folder) {
    return TheState().folders[static_cast<std::size_t>(folder)];
}
} // namespace

FileDialog::FileDialog(QWidget* parent, const char* name, Kind kind, DialogFolder folder,
                       const QString& nameFilter)
    : QObject(parent), parentWidget_(parent), kind_(kind), folder_(folder), filter_(nameFilter) {
    setObjectName(QString::fromLatin1(name));
}

void FileDialog::SetTitle(const QString& title) {
    title_ = title;
}

QStringList FileDialog::Run() {
    return FileDialogs::Run(*this);
}

std::unique_ptr<QFileDialog> FileDialog::Make(const QString& start) const {
    auto dialog = std::make_unique<QFileDialog>(parentWidget_);
    dialog->setObjectName(objectName());
    dialog->setViewMode(QFileDialog::Detail);
    const State& s = TheState();
    // The look first: it also holds a folder, which the start folder then replaces.
    if (!s.look.isEmpty())
        dialog->restoreState(s.look);
    if (s.size.isValid()) {
        dialog->resize(s.size);
    } else {
        // Qt's first size leaves the name, size and date columns a few letters wide.
        dialog->resize(dialog->sizeHint().expandedTo(QSize(760, 480)));
    }
    switch (kind_) {
    case Kind::Files:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case Kind::File:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!filter_.isEmpty())
        dialog->setNameFilter(filter_);
    dialog->setWindowTitle(title_);
    if (!start.isEmpty()) {
        const QFileInfo folder(QDir::cleanPath(start));
        if (kind_ == Kind::Folder && folder.isDir() && !folder.isRoot()) {
            // The folder stands selected among its neighbours, in its parent: Enter or
            // Choose takes it as it is, and another one is a click away.
            dialog->setDirectory(folder.absoluteDir());
            dialog->selectFile(folder.absoluteFilePath());
        } else {
            dialog->setDirectory(start);
        }
    }
    return dialog;
}

QStringList FileDialogs::Run(FileDialog& dialog) {
    State& s = TheState();
    s.lastTitle = dialog.Title();
    s.lastStart =
        dialog.StartFolder().isEmpty() ? Remembered(dialog.folder_) : dialog.StartFolder();
    QStringList chosen;
    if (!s.answers.empty()) {
        chosen = s.answers.front();
        s.answers.pop_front();
    } else if (!s.testMode) {
        const std::unique_ptr<QFileDialog> shown = dialog.Make(s.lastStart);
        const bool accepted = shown->exec() == QDialog::Accepted;
        s.look = shown->saveState();
        s.size = shown->size();
        // Qt gives "/" as the delimiter everywhere; Windows users read their own.
        if (accepted)
            for (const QString& path : shown->selectedFiles())
                chosen << QDir::toNativeSeparators(path);
    }
    if (!chosen.isEmpty()) {
        // A folder dialog remembers the folder chosen, a file dialog the folder of the files.
        const QFileInfo first(chosen.front());
        Remembered(dialog.folder_) = QDir::toNativeSeparators(
            dialog.kind_ == FileDialog::Kind::Folder ? first.absoluteFilePath()
                                                     : first.absolutePath());
    }
    return chosen;
}

void FileDialogs::RememberFolders(const Settings& settings) {
    for (std::size_t i = 0; i < kFolderFields.size(); ++i)
        TheState().folders[i] = PathText(settings.*kFolderFields[i]);
}

void FileDialogs::StoreFolders(Settings& settings) {
    for (std::size_t i = 0; i < kFolderFields.size(); ++i)
        settings.*kFolderFields[i] = TextPath(TheState().folders[i]);
}

QString FileDialogs::RememberedFolder(DialogFolder folder) {
    return Remembered(folder);
}

void FileDialogs::QueueAnswer(const QStringList& paths) {
    TheState().answers.push_back(paths);
}

void FileDialogs::SetTestMode(bool on) {
    // A test starts with no answers and no remembered folders.
    TheState().testMode = on;
    TheState().answers.clear();
    TheState().folders = {};
    TheState().lastTitle.clear();
    TheState().lastStart.clear();
    TheState().look.clear();
    TheState().size = {};
}

QString FileDialogs::LastTitle() {
    return TheState().lastTitle;
}

QString FileDialogs::LastStartFolder() {
    return TheState().lastStart;
}

} // namespace trevo
