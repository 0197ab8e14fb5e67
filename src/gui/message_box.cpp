#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace trevo {
namespace {
MessageBox::Recorder& CurrentRecorder() {
    static MessageBox::Recorder recorder;
    return recorder;
}
} // namespace

void MessageBox::Print(const QString& text) {
    std::fprintf(stderr, "Trevo: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool MessageBox::CanShowBoxes() {
    // A recorder stands in for a user who reads every box.
    if (CurrentRecorder())
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
           platform != QLatin1String("minimalegl");
}

void MessageBox::Show(QWidget* parent, const QString& text) {
    // Scripts that run a job from the command line see why it stopped.
    Print(text);
    if (CurrentRecorder()) {
        CurrentRecorder()(text);
        return;
    }
    if (!CanShowBoxes())
        return;
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

void MessageBox::SetRecorder(Recorder recorder) {
    CurrentRecorder() = std::move(recorder);
}

} // namespace trevo
