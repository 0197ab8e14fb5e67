#include "file_dialogs.h"

#include <QFileDialog>

namespace trevo {
namespace {
struct State {
    std::deque<QStringList> answers;
    bool testMode = false;
    QString lastTitle;
};
State& TheState() {
    static State state;
    return state;
}
} // namespace

QStringList FileDialogs::Run(QFileDialog* dialog) {
    State& s = TheState();
    s.lastTitle = dialog->windowTitle();
    if (!s.answers.empty()) {
        QStringList answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }
    if (s.testMode)
        return {};
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles();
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

} // namespace trevo
