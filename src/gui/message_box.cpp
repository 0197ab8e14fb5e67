#include "message_box.h"

#include "platform/platform_text.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>

namespace trevo {
namespace {
MessageBox::Recorder& CurrentRecorder() {
    static MessageBox::Recorder recorder;
    return recorder;
}
} // namespace

namespace {
bool printFailed = false;
} // namespace

void MessageBox::Print(const QString& text) {
    // A name that holds an escape sequence must not reach the terminal as a command.
    const std::string shown = EscapeControls(text.toLocal8Bit().toStdString());
    if (std::fprintf(stderr, "Trevo: %s\n", shown.c_str()) < 0 || std::fflush(stderr) != 0)
        printFailed = true;
}

bool MessageBox::PrintFailed() {
    return printFailed;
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
