#pragma once
// What the window tests share: a main window with a recorded message box and answered
// file dialogs, and a fake engine that keeps the window responsive until it is aborted.

#include "file_dialogs.h"
#include "form_main.h"
#include "message_box.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>

namespace trevo::test {

struct WindowFixture {
    WindowFixture() {
        // No settings file anywhere: the window keeps the defaults of its design.
        qputenv("XDG_DATA_HOME", "/nonexistent-trevo-test-data");
        MessageBox::SetRecorder([this](const QString& text) { messages << text; });
        FileDialogs::SetTestMode(true);
        form = std::make_unique<TFormMain>(QStringList{QStringLiteral("trevo")},
                                           QCoreApplication::applicationDirPath() + "/");
    }
    ~WindowFixture() {
        MessageBox::SetRecorder({});
        FileDialogs::SetTestMode(false);
    }
    QStringList messages;
    std::unique_ptr<TFormMain> form;
};

// An engine that handles events until the job's abort is requested (or a few seconds
// pass), then ends the job as every engine does.
inline void RunUntilAborted(JobControl& jc, JobSlot slot) {
    QDeadlineTimer deadline(5000);
    while (!jc.IsAbortRequested(slot) && !deadline.hasExpired()) {
        jc.PumpEvents();
        QThread::msleep(2);
    }
    jc.FinishJob(slot);
}

} // namespace trevo::test
