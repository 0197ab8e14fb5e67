#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace trevo {
namespace {
MessageBox::Recorder& CurrentRecorder() {
    static MessageBox::Recorder recorder;
    return recorder;
}
} // namespace

void MessageBox::Show(QWidget* parent, const QString& text) {
    if (CurrentRecorder()) {
        CurrentRecorder()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

void MessageBox::SetRecorder(Recorder recorder) { CurrentRecorder() = std::move(recorder); }

} // namespace trevo
