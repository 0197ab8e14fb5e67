#pragma once
// What the window tests share: a main window with a recorded message box, answered file
// dialogs and fake desktop back-ends (associations, links), a view of it that finds every
// control by its name as the texts and users know it, and a fake engine that keeps the
// window responsive until it is aborted.

#include "desktop_backends.h"
#include "file_dialogs.h"
#include "form_main.h"
#include "join_page.h"
#include "message_box.h"
#include "mnemonics.h"
#include "paths.h"
#include "split_page.h"
#include "temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace trevo::test {

#ifdef TREVO_LANG_DIR
// A program folder with the delivered catalogues and a Settings.ini that picks the language.
struct CataloguedProgramFolder {
    explicit CataloguedProgramFolder(int language) {
        std::filesystem::create_directory(dir.Path("lang"));
        for (const char* name : {"default.el.po", "default.it.po", "qt.el.po"})
            WriteAll(dir.Path(std::string("lang/") + name),
                     ReadAll(std::string(TREVO_LANG_DIR) + "/" + name));
        WriteAll(dir.Path("Settings.ini"),
                 "[Settings]\nLanguage=" + std::to_string(language) + "\n");
    }
    QString Folder() const { return QString::fromStdString(dir.Folder()); }
    TempDir dir;
};
#endif

// A control of the window by its name; the test stops when there is none.
template <typename T> T* Control(QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// The window as a test drives it: its named controls, its two job pages and job control.
struct Window {
    explicit Window(TFormMain& f)
        : form(f), Join(*Control<JoinPage>(f, "TabSheetJoin")),
          Split(*Control<SplitPage>(f, "TabSheetSplit")), Jobs(f.Jobs()),
          JoinEngine(Join.JoinEngine), SplitEngine(Split.SplitEngine),
          ExtractEngine(Split.ExtractEngine) {}

    TFormMain& form;
    JoinPage& Join;
    SplitPage& Split;
    JobControl& Jobs;
    decltype(JoinPage::JoinEngine)& JoinEngine;
    decltype(SplitPage::SplitEngine)& SplitEngine;
    decltype(SplitPage::ExtractEngine)& ExtractEngine;

#define TREVO_CONTROL(Type, Name) Type* Name = Control<Type>(form, #Name);
    TREVO_CONTROL(QTabWidget, PageControlMain)
    TREVO_CONTROL(QProgressBar, ProgressBarCurrentFile)
    TREVO_CONTROL(QProgressBar, ProgressBarAllFiles)
    TREVO_CONTROL(QLabel, StatusPanel)
    TREVO_CONTROL(QTreeWidget, ListViewFiles)
    TREVO_CONTROL(QPushButton, BitBtnAdd)
    TREVO_CONTROL(QPushButton, BitBtnRemoveSelected)
    TREVO_CONTROL(QPushButton, BitBtnRemoveAll)
    TREVO_CONTROL(QPushButton, BitBtnMoveUp)
    TREVO_CONTROL(QPushButton, BitBtnMoveDown)
    TREVO_CONTROL(QPushButton, BitBtnJoin)
    TREVO_CONTROL(QGroupBox, GroupBoxMode)
    TREVO_CONTROL(QTabWidget, PageControlMode)
    TREVO_CONTROL(QLineEdit, EditLoadLOFix)
    TREVO_CONTROL(QPushButton, BitBtnLoadLOFix)
    TREVO_CONTROL(QLabel, LabelExtractionInfo)
    TREVO_CONTROL(QPlainTextEdit, MemoSplitInfo)
    TREVO_CONTROL(QLineEdit, EditLoadSplitFile)
    TREVO_CONTROL(QPushButton, BitBtnLoadFile)
    TREVO_CONTROL(QGroupBox, GroupBoxSplitEvery)
    TREVO_CONTROL(QRadioButton, RadioButtonSplitEqually)
    TREVO_CONTROL(QSpinBox, SpinEditParts)
    TREVO_CONTROL(QLabel, LabelInfoMB)
    TREVO_CONTROL(QRadioButton, RadioButtonSplitAfterX)
    TREVO_CONTROL(QSpinBox, SpinEditSize)
    TREVO_CONTROL(QComboBox, ComboBoxSizeType)
    TREVO_CONTROL(QLabel, LabelInfoParts)
    TREVO_CONTROL(QLineEdit, EditOutputPath)
    TREVO_CONTROL(QPushButton, BitBtnOutputPath)
    TREVO_CONTROL(QPushButton, BitBtnSplit)
    TREVO_CONTROL(QCheckBox, CheckBoxEnableHashing)
    TREVO_CONTROL(QComboBox, ComboBoxLanguage)
    TREVO_CONTROL(QCheckBox, CheckBoxRegisterLOFixFiles)
    TREVO_CONTROL(QCheckBox, CheckBoxGenerateLOFx)
    TREVO_CONTROL(QCheckBox, CheckBoxGenerateLog)
    TREVO_CONTROL(QCheckBox, CheckBoxRunMinimized)
    TREVO_CONTROL(QCheckBox, CheckBoxCloseWhenDone)
    TREVO_CONTROL(FileDialog, SelectDirectoryDialogSaveExtractedFiles)
    TREVO_CONTROL(FileDialog, OpenDialogFiles)
    TREVO_CONTROL(FileDialog, OpenDialogLOFI)
    TREVO_CONTROL(FileDialog, OpenDialogSplitFile)
    TREVO_CONTROL(QPushButton, BitBtnDocumentation)
    TREVO_CONTROL(QPushButton, BitBtnEmail)
    TREVO_CONTROL(QPushButton, BitBtnForum)
    TREVO_CONTROL(QPushButton, BitBtnOfficialPage)
    TREVO_CONTROL(QPushButton, BitBtnDownloadLatestVersion)
#undef TREVO_CONTROL

    // The job control, by slot.
    bool IsRunning(JobSlot slot) const {
        return Jobs.Slot(slot).IsRunning();
    }
    bool IsAbortRequested(JobSlot slot) const {
        return Jobs.Slot(slot).IsAbortRequested();
    }
    void BeginJob(JobSlot slot) {
        Jobs.Slot(slot).BeginJob();
    }
    void RequestAbort(JobSlot slot) {
        Jobs.Slot(slot).RequestAbort();
    }
    std::string FinishJob(JobSlot slot) {
        return Jobs.Slot(slot).FinishJob();
    }
    void CancelJob(JobSlot slot) {
        Jobs.Slot(slot).CancelJob();
    }
    void OutcomeTold(JobSlot slot) {
        Jobs.Slot(slot).OutcomeTold();
    }
    void SetStatus(const std::string& text) {
        Jobs.Panel().SetStatus(text);
    }
    void SetBarRange(Bar bar, std::int32_t max) {
        Jobs.Panel().SetBarRange(bar, max);
    }
    void SetBarPosition(Bar bar, std::int32_t position) {
        Jobs.Panel().SetBarPosition(bar, position);
    }

    // The Join page and the drop routing, with paths as the tests write them.
    void AddFilesToJoinList(const QStringList& paths) {
        Join.AddFiles(TextPaths(paths));
    }
    const JoinList& JoinRows() const {
        return Join.Rows();
    }
    void FormDropFiles(const QStringList& paths) {
        form.FormDropFiles(TextPaths(paths));
    }

    void show() {
        form.show();
    }
    bool close() {
        return form.close();
    }
    bool isVisible() const {
        return form.isVisible();
    }
};

// What the fake back-ends were asked, in order ("Register", "Unregister", or the link),
// and the outcome the association back-end answers.
struct DesktopCalls {
    QStringList calls;
    AssociationOutcome answer;
};

class FakeAssociations final : public AssociationBackend {
  public:
    explicit FakeAssociations(std::shared_ptr<DesktopCalls> log) : log_(std::move(log)) {}
    AssociationOutcome Register() override {
        log_->calls << QStringLiteral("Register");
        return log_->answer;
    }
    AssociationOutcome Unregister() override {
        log_->calls << QStringLiteral("Unregister");
        return log_->answer;
    }

  private:
    std::shared_ptr<DesktopCalls> log_;
};

class RecordingLinkOpener final : public LinkOpener {
  public:
    explicit RecordingLinkOpener(std::shared_ptr<DesktopCalls> log) : log_(std::move(log)) {}
    void Open(const std::string& link) override { log_->calls << QString::fromStdString(link); }

  private:
    std::shared_ptr<DesktopCalls> log_;
};

// Records the job indicator's calls: "progress 42" (in percent), "progress hidden",
// "notify TITLE | TEXT".
class RecordingJobIndicator final : public JobIndicator {
  public:
    explicit RecordingJobIndicator(std::shared_ptr<DesktopCalls> log) : log_(std::move(log)) {}
    void ShowProgress(double fraction) override {
        log_->calls << (fraction < 0 ? QStringLiteral("progress hidden")
                                     : QStringLiteral("progress %1").arg(qRound(fraction * 100)));
    }
    void Notify(const QString& title, const QString& text) override {
        log_->calls << QStringLiteral("notify %1 | %2").arg(title, text);
    }

  private:
    std::shared_ptr<DesktopCalls> log_;
};

struct WindowFixture {
    // programFolder (with its trailing delimiter): where the window looks for Settings.ini and
    // lang/; by default the test program's folder, which holds neither.
    explicit WindowFixture(QStringList arguments = {QStringLiteral("trevo")},
                           QString programFolder = {}) {
        // No settings file in the per-user folder: without one beside the program, the
        // window keeps the defaults of its design.
        qputenv("XDG_DATA_HOME", "/nonexistent-trevo-test-data");
        MessageBox::SetRecorder([this](const QString& text) { messages << text; });
        FileDialogs::SetTestMode(true);
        // No test changes this machine's associations or starts a browser.
        DesktopBackends::SetAssociationsFactory(
            [log = associations] { return std::make_unique<FakeAssociations>(log); });
        DesktopBackends::SetLinkOpenerFactory(
            [log = links] { return std::make_unique<RecordingLinkOpener>(log); });
        DesktopBackends::SetJobIndicatorFactory(
            [log = indicator] { return std::make_unique<RecordingJobIndicator>(log); });
        if (programFolder.isEmpty())
            programFolder = QCoreApplication::applicationDirPath() + "/";
        form = std::make_unique<TFormMain>(TextPaths(arguments), programFolder);
        view = std::make_unique<Window>(*form);
    }
    ~WindowFixture() {
        MessageBox::SetRecorder({});
        FileDialogs::SetTestMode(false);
        DesktopBackends::SetAssociationsFactory({});
        DesktopBackends::SetLinkOpenerFactory({});
        DesktopBackends::SetJobIndicatorFactory({});
    }
    QStringList messages;
    // What the window's association back-end and link opener were asked.
    std::shared_ptr<DesktopCalls> associations = std::make_shared<DesktopCalls>();
    std::shared_ptr<DesktopCalls> links = std::make_shared<DesktopCalls>();
    std::shared_ptr<DesktopCalls> indicator = std::make_shared<DesktopCalls>();
    std::unique_ptr<TFormMain> form;
    std::unique_ptr<Window> view;
};

// What a user does some milliseconds from now, asked for by an engine on its job thread: it
// happens on the window's thread, while the job runs.
inline void UserActsAfter(QObject* window, int milliseconds, std::function<void()> act) {
    QMetaObject::invokeMethod(
        window,
        [window, milliseconds, act = std::move(act)] {
            QTimer::singleShot(milliseconds, window, act);
        },
        Qt::QueuedConnection);
}

// An engine that waits until the job's abort is requested (or a few seconds pass), then ends
// the job as every engine does.
inline JobResult RunUntilAborted(JobProgress& progress) {
    progress.BeginJob();
    QDeadlineTimer deadline(5000);
    while (!progress.IsAbortRequested() && !deadline.hasExpired()) {
        progress.PumpEvents();
        QThread::msleep(2);
    }
    progress.FinishJob(progress.IsAbortRequested());
    JobResult result;
    result.Outcome = progress.IsAbortRequested() ? JobOutcome::Aborted : JobOutcome::Finished;
    return result;
}

} // namespace trevo::test
