#include "file_dialogs.h"

#include <QFileDialog>

#include <deque>

namespace trevo {
namespace {
struct State {
    std::deque<QStringList> answers;
    bool testMode = false;
    QString lastTitle;
    QString lastStart;
};
State& TheState() {
    static State state;
    return state;
}
} // namespace

FileDialog::FileDialog(QWidget* parent, const char* name, Kind kind, const QString& nameFilter)
    : QObject(parent), parentWidget_(parent), kind_(kind), filter_(nameFilter) {
    setObjectName(QString::fromLatin1(name));
}

void FileDialog::SetTitle(const QString& title) {
    title_ = title;
    if (dialog_)
        dialog_->setWindowTitle(title);
}

QStringList FileDialog::Run() {
    return FileDialogs::Run(*this);
}

QFileDialog* FileDialog::Make() {
    if (!dialog_) {
        dialog_ = new QFileDialog(parentWidget_);
        dialog_->setObjectName(objectName());
        dialog_->setViewMode(QFileDialog::Detail);
        switch (kind_) {
        case Kind::Files:
            dialog_->setFileMode(QFileDialog::ExistingFiles);
            break;
        case Kind::File:
            dialog_->setFileMode(QFileDialog::ExistingFile);
            break;
        case Kind::Folder:
            dialog_->setFileMode(QFileDialog::Directory);
            dialog_->setOption(QFileDialog::ShowDirsOnly, true);
            break;
        }
        if (!filter_.isEmpty())
            dialog_->setNameFilter(filter_);
    }
    dialog_->setWindowTitle(title_);
    if (!start_.isEmpty()) {
        dialog_->setDirectory(start_);
        if (kind_ == Kind::Folder)
            dialog_->selectFile(start_);
    }
    return dialog_;
}

QStringList FileDialogs::Run(FileDialog& dialog) {
    State& s = TheState();
    s.lastTitle = dialog.Title();
    s.lastStart = dialog.StartFolder();
    if (!s.answers.empty()) {
        QStringList answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }
    if (s.testMode)
        return {};
    QFileDialog* shown = dialog.Make();
    if (shown->exec() != QDialog::Accepted)
        return {};
    return shown->selectedFiles();
}

void FileDialogs::QueueAnswer(const QStringList& paths) {
    TheState().answers.push_back(paths);
}

void FileDialogs::SetTestMode(bool on) {
    TheState().testMode = on;
    if (!on)
        TheState().answers.clear();
}

QString FileDialogs::LastTitle() {
    return TheState().lastTitle;
}

QString FileDialogs::LastStartFolder() {
    return TheState().lastStart;
}

} // namespace trevo
