#include "message_box.h"

#include "platform/platform_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <deque>
#include <string>
#include <utility>

namespace trevo {
namespace {
MessageBox::Recorder& CurrentRecorder() {
    static MessageBox::Recorder recorder;
    return recorder;
}
} // namespace

namespace {
bool printFailed = false;

struct Waiting {
    QPointer<QWidget> parent;
    QString text;
};
struct AfterTask {
    QPointer<QObject> context;
    std::function<void()> then;
};
struct Boxes {
    QPointer<QMessageBox> open;
    std::deque<Waiting> waiting;
    std::deque<AfterTask> after;
};
Boxes& TheBoxes() {
    static Boxes boxes;
    return boxes;
}

void RunAfterTasks() {
    std::deque<AfterTask> tasks = std::exchange(TheBoxes().after, {});
    for (AfterTask& task : tasks)
        if (task.context)
            task.then();
}

void OpenNext() {
    Boxes& boxes = TheBoxes();
    while (!boxes.waiting.empty()) {
        Waiting next = std::move(boxes.waiting.front());
        boxes.waiting.pop_front();
        // A box over a window that has gone opens over no window rather than not at all.
        auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), next.text,
                                    QMessageBox::Ok, next.parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        QObject::connect(box, &QDialog::finished, box, [] {
            TheBoxes().open = nullptr;
            OpenNext();
        });
        boxes.open = box;
        box->open();
        return;
    }
    RunAfterTasks();
}
} // namespace

void MessageBox::Print(const QString& text) {
    // A name that holds an escape sequence must not reach the terminal as a command.
    const std::string shown = EscapeControls(text.toStdString());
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
    TheBoxes().waiting.push_back({parent, text});
    if (!TheBoxes().open)
        OpenNext();
}

bool MessageBox::BoxesPending() {
    return TheBoxes().open || !TheBoxes().waiting.empty();
}

void MessageBox::AfterBoxes(QObject* context, std::function<void()> then) {
    if (!BoxesPending()) {
        then();
        return;
    }
    TheBoxes().after.push_back({context, std::move(then)});
}

void MessageBox::SetRecorder(Recorder recorder) {
    CurrentRecorder() = std::move(recorder);
}

} // namespace trevo
