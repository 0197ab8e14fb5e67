// The main window: its controls and texts, the job slots on real widgets, a real click
// that aborts a running job, the close and page guards, and the routing of dropped files.
#include "gui_test_support.h"

#include "temp_dir.h"
#include "text/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace trevo;
using namespace trevo::test;

// Runs the main window through its public controls and checks what a user would see: captions,
// enabled states, the status line, progress bars and message boxes. Job tests either step a slot
// through its states by hand or put a small function in place of the engine, then press the real
// button; the click returns when the job is over. Acts of the user during a job are therefore
// planned before it blocks, with UserActsAfter. Each test builds its own WindowFixture, whose
// messages list collects the boxes.
Q_DECLARE_METATYPE(trevo::JobSlot)

class FormMainTest : public QObject {
    Q_OBJECT

  private slots:
    void hasEveryControlAndItsEnglishText_data();
    void hasEveryControlAndItsEnglishText();
    void windowTitleAndMinimumSize();
    void fileDialogsAreBuiltOnlyWhenShown();
    void dialogIsMadeForEachUseAndKeepsItsSize();

    void slotStatesShowOnTheWidgets_data();
    void slotStatesShowOnTheWidgets();
    void clickDuringJobRequestsTheAbort_data();
    void clickDuringJobRequestsTheAbort();
    void closeWhenDoneClosesAfterAbortButNotAfterRefusal();
    void windowHandlesItsEventsWhileTheEngineBlocks();
    void emptyJoinListIsRefused();

    void guardsRefuseCloseAndPageChange_data();
    void guardsRefuseCloseAndPageChange();
    void idleWindowClosesAndChangesPage();

    void dropRouting_data();
    void dropRouting();
    void dropOnSplitPageKeepsAnOutputFolderAlreadySet();
    void closeWhenDoneBoxFollowsTheCheckBox();

    void openKeysOpenThePagesDialog_data();
    void openKeysOpenThePagesDialog();
    void enterInAPathFieldStartsNothing();
};

// ---- Controls and texts -----------------------------------------------------------------------

void FormMainTest::hasEveryControlAndItsEnglishText_data() {
    // The object name finds the control and doubles as the row's tag, so a failing row names the
    // control at once.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const char* rows[][2] = {
        {"BitBtnAdd", "Add"},
        {"BitBtnRemoveSelected", "Remove selected"},
        {"BitBtnRemoveAll", "Remove all"},
        {"BitBtnJoin", "Join"},
        {"BitBtnLoadLOFix", "Load LOFi/LOFx"},
        {"BitBtnLoadFile", "Load File"},
        {"BitBtnOutputPath", "Output path"},
        {"BitBtnSplit", "Split"},
        {"LabelExtractionInfo", "Extraction Info"},
        {"CheckBoxEnableHashing", "Enable hashing"},
        {"LabelLanguage", "Language"},
        {"CheckBoxRegisterLOFixFiles",
         "Associate LOFi and LOFx file extensions with Trevo (not portable)"},
        {"CheckBoxGenerateLOFx", "Generate LOFx instead of LOF+LOFi"},
        {"CheckBoxGenerateLog", "Generate Log file"},
        {"CheckBoxRunMinimized", "Run minimized"},
        {"CheckBoxCloseWhenDone", "Close when done"},
        {"RadioButtonSplitEqually", "Split into"},
        {"RadioButtonSplitAfterX", "Split after"},
        {"LabelInfoMB", "equal parts of %s MB each"},
        {"LabelInfoParts", "%s parts to generate."},
        {"BitBtnDocumentation", "Documentation"},
        {"BitBtnEmail", "Email"},
        {"BitBtnForum", "Forum"},
        {"BitBtnOfficialPage", "Official page"},
        {"BitBtnDownloadLatestVersion", "Get latest version"},
        {"GroupBoxSupport", "Support"},
        {"GroupBoxMode", "Mode"},
        {"BitBtnMoveUp", "Move selected file up (Ctrl+Up)"},
        {"BitBtnMoveDown", "Move selected file down (Ctrl+Down)"},
        {"OpenDialogFiles", "Load files"},
        {"OpenDialogLOFI", "Load LOFi file"},
        {"OpenDialogSplitFile", "Load any file to split"},
        {"SelectDirectoryDialogSaveExtractedFiles", "Select the directory for the extracted files"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromUtf8(row[1]);
}

void FormMainTest::hasEveryControlAndItsEnglishText() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    WindowFixture w;
    // A file dialog is a named handle whose window is built when first shown.
    if (auto* dialog = w.form->findChild<FileDialog*>(name)) {
        QCOMPARE(dialog->Title(), text);
        return;
    }
    QWidget* widget = w.form->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // The text sits in a different property for each kind of control. Check boxes and radio
    // buttons are QAbstractButtons as well, and a button without a text, such as one that has an
    // icon alone, is known by its tool tip.
    QString shown;
    if (auto* b = qobject_cast<QAbstractButton*>(widget))
        shown = b->text().isEmpty() ? b->toolTip() : PlainCaption(b->text());
    else if (auto* l = qobject_cast<QLabel*>(widget))
        shown = PlainCaption(l->text());
    else if (auto* g = qobject_cast<QGroupBox*>(widget))
        shown = g->title();
    else
        shown = widget->windowTitle();
    QCOMPARE(shown, text);
}

void FormMainTest::fileDialogsAreBuiltOnlyWhenShown() {
    WindowFixture w;
    // Building a dialog costs a file-system model and icon lookups; a window that shows
    // none, such as one run from the command line, builds none.
    QVERIFY(w.form->findChildren<QFileDialog*>().isEmpty());
    // The handles exist from the start: three for opening files and one for choosing a folder.
    QCOMPARE(w.form->findChildren<FileDialog*>().size(), 4);
}

// A dialog lives only while it is shown (one kept between uses kept its completion list on
// the screen); the size the user gave it comes back the next time, in any dialog.
void FormMainTest::dialogIsMadeForEachUseAndKeepsItsSize() {
    WindowFixture w;
    Window& f = *w.view;
    // From here on real dialogs come up instead of queued answers. Each of them blocks its click
    // until something closes it, so a closing timer has to be set first.
    FileDialogs::SetTestMode(false);
    QSize seen;
    // Must be called before the click. The zero timer cannot fire until an event loop runs, and
    // the next one is the dialog's own, which by then has the dialog up. resizeTo is captured by
    // value because the caller's temporary is gone when the timer fires.
    const auto answer = [&seen](const QSize& resizeTo) {
        QTimer::singleShot(0, [&seen, resizeTo] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The size at opening is noted before the dialog is resized, since the test compares
            // what the dialog came up with.
            seen = dialog->size();
            dialog->resize(resizeTo);
            // Closing by reject() counts as a cancel, so no file is added or loaded along the way.
            dialog->reject();
        });
    };
    // The first dialog opens at its default size, at least 760 x 480, and is left at 900 x 640.
    answer(QSize(900, 640));
    f.BitBtnAdd->click();
    QVERIFY2(seen.width() >= 760 && seen.height() >= 480,
             qPrintable(QStringLiteral("%1x%2").arg(seen.width()).arg(seen.height())));
    // Waits for the deletion, which may come with a later turn of the event loop and not with the
    // click's return.
    QTRY_VERIFY(f.form.findChildren<QFileDialog*>().isEmpty());
    answer(QSize(800, 500));
    f.BitBtnLoadLOFix->click();
    // A different button and a different dialog, yet it opens at the size the first was left at:
    // the size is shared between them. The 800 x 500 given to this one is not looked at again.
    QCOMPARE(seen, QSize(900, 640));
    QTRY_VERIFY(f.form.findChildren<QFileDialog*>().isEmpty());
}

void FormMainTest::windowTitleAndMinimumSize() {
    WindowFixture w;
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Trevo ver 1.2.2 by Halbeck"));
    // The design's 469 x 378, grown where the captions need more in the font in use (the
    // window's hint counts its pages once it is laid out).
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    // Layout requests are posted events. The hint read next is right only when they have been
    // handled.
    QCoreApplication::sendPostedEvents();
    const QSize least = w.form->minimumSizeHint();
    // The larger value counts for each side by itself: a hint of 500 x 300 would give 500 x 378.
    QCOMPARE(w.form->minimumSize(),
             QSize(std::max(469, least.width()), std::max(378, least.height())));
    const QStringList pages = {"Join", "Split", "Settings", "About"};
    QCOMPARE(w.view->PageControlMain->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(PlainCaption(w.view->PageControlMain->tabText(i)), pages[i]);
    QCOMPARE(PlainCaption(w.view->PageControlMode->tabText(0)), QStringLiteral("LOF"));
    QCOMPARE(PlainCaption(w.view->PageControlMode->tabText(1)), QStringLiteral("File"));
    QCOMPARE(w.view->ListViewFiles->headerItem()->text(0), QStringLiteral("Files"));
    QCOMPARE(w.view->ListViewFiles->headerItem()->text(1), QStringLiteral("Size"));
    QCOMPARE(w.view->ComboBoxLanguage->itemText(1), QStringLiteral("Greek"));
    // The group for splitting is off while no file is loaded. The slot tests below have to allow
    // for this state.
    QVERIFY(!w.view->GroupBoxSplitEvery->isEnabled());
    QVERIFY(w.view->CheckBoxEnableHashing->isChecked());
    QVERIFY(w.view->RadioButtonSplitAfterX->isChecked());
    QCOMPARE(w.view->ComboBoxSizeType->currentText(), QStringLiteral("MB"));
    QVERIFY(w.view->StatusPanel->text().isEmpty());
    // A long status text is cut: it never makes the window wider.
    const QSize before = w.form->minimumSize();
    w.view->SetStatus("Calculating hash key for the file " + std::string(400, 'x'));
    // Without this the layout would not have reacted to the long text yet, and the comparison
    // would pass whatever the label asks for.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(w.form->minimumSize(), before);
}

// ---- Job slots on the widgets
// --------------------------------------------------------------------

static QList<QWidget*> SideControls(Window& f, JobSlot slot) {
    if (slot == JobSlot::Join)
        return {f.BitBtnAdd, f.BitBtnRemoveSelected, f.BitBtnRemoveAll, f.BitBtnMoveUp,
                f.BitBtnMoveDown};
    return {f.BitBtnLoadLOFix, f.BitBtnLoadFile, f.BitBtnOutputPath, f.GroupBoxSplitEvery,
            f.PageControlMode};
}

// One button both starts the job and asks for its abort; its caption tells which of the two a
// click would do.
static QPushButton* JobButton(Window& f, JobSlot slot) {
    return slot == JobSlot::Join ? f.BitBtnJoin : f.BitBtnSplit;
}

void FormMainTest::slotStatesShowOnTheWidgets_data() {
    // A test column keeps its values in a QVariant, which is why JobSlot is declared as a metatype
    // at the top of the file.
    QTest::addColumn<JobSlot>("slot");
    QTest::addColumn<QString>("steps"); // B begin, A abort, F finish, C cancel, I outcome told
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<bool>("sideEnabled");
    QTest::addColumn<QString>("status");
    // Five step strings for each slot, ten rows in all. "BAF" begins, aborts and finishes, and
    // must end with the aborted text; "BFI" finishes without an abort, has its outcome told and
    // must end with the done text; "BC" takes the begin back and leaves the status empty.
    for (JobSlot slot : {JobSlot::Join, JobSlot::Split}) {
        const bool join = slot == JobSlot::Join;
        const QString idle = join ? "Join" : "Split";
        const QString done = join ? "Join done" : "Split done";
        const QString aborted = join ? "Join aborted" : "Split aborted";
        const QByteArray p = join ? "join: " : "split: ";
        QTest::newRow(p + "running") << slot << "B"
                                     << "Abort" << true << false << "";
        QTest::newRow(p + "aborting") << slot << "BA"
                                      << "Aborting" << false << false << "";
        QTest::newRow(p + "aborted") << slot << "BAF" << idle << true << true << aborted;
        QTest::newRow(p + "done") << slot << "BFI" << idle << true << true << done;
        QTest::newRow(p + "cancelled") << slot << "BC" << idle << true << true << "";
    }
}

void FormMainTest::slotStatesShowOnTheWidgets() {
    QFETCH(JobSlot, slot);
    QFETCH(QString, steps);
    QFETCH(QString, caption);
    QFETCH(bool, buttonEnabled);
    QFETCH(bool, sideEnabled);
    QFETCH(QString, status);
    WindowFixture w;
    Window& f = *w.view;
    // Puts the bar at 4 of 10, so that the return to 0 after a finish is a visible change.
    f.SetBarRange(Bar::CurrentFile, 10);
    f.SetBarPosition(Bar::CurrentFile, 4);
    // Replays the letters in order on the real window. No engine runs here, so a state such as
    // "Aborting" holds still until it is checked.
    for (QChar step : steps) {
        switch (step.toLatin1()) {
        case 'B':
            f.BeginJob(slot);
            break;
        case 'A':
            f.RequestAbort(slot);
            break;
        case 'F':
            f.FinishJob(slot);
            break;
        case 'C':
            f.CancelJob(slot);
            break;
        case 'I':
            f.OutcomeTold(slot);
            break;
        }
    }
    QCOMPARE(PlainCaption(JobButton(f, slot)->text()), caption);
    QCOMPARE(JobButton(f, slot)->isEnabled(), buttonEnabled);
    for (QWidget* side : SideControls(f, slot))
        QCOMPARE(side->isEnabled(), sideEnabled);
    QCOMPARE(f.StatusPanel->text(), status);
    // The bar is checked after a finish only; the rows that stop earlier or cancel say nothing
    // about it.
    if (steps.contains('F'))
        QCOMPARE(f.ProgressBarCurrentFile->value(), 0);
    // The other slot's controls are never touched.
    const JobSlot other = slot == JobSlot::Join ? JobSlot::Split : JobSlot::Join;
    // The group for splitting is left out, since it is off in a fresh window whatever the Join
    // slot does.
    for (QWidget* side : SideControls(f, other))
        QVERIFY(side != f.GroupBoxSplitEvery ? side->isEnabled() : true);
}

void FormMainTest::clickDuringJobRequestsTheAbort_data() {
    QTest::addColumn<JobSlot>("slot");
    QTest::newRow("join") << JobSlot::Join;
    QTest::newRow("split") << JobSlot::Split;
}

void FormMainTest::clickDuringJobRequestsTheAbort() {
    QFETCH(JobSlot, slot);
    WindowFixture w;
    TempDir dir;
    Window& f = *w.view;
    f.show();
    // Join refuses an empty list, so it needs an entry. The file need not exist, as the engine
    // that would read it is replaced below.
    f.AddFilesToJoinList({QStringLiteral("/nonexistent/a.txt")});
    f.PageControlMain->setCurrentIndex(slot == JobSlot::Join ? 0 : 1);
    // The File tab, so that the Split button runs the split engine and not the extraction.
    f.PageControlMode->setCurrentIndex(1);
    f.EditLoadSplitFile->setText(QString::fromStdString(dir.Write("movie.avi", "0123456789")));
    QString captionWhileAborting;
    bool enabledWhileAborting = true;
    // One body for both engines. It plans the click for 20 ms later and then stays in
    // RunUntilAborted, so the job can end only through that click.
    const auto engine = [&](JobProgress& progress) {
        // The user's click arrives while the job runs.
        UserActsAfter(&f.form, 20, [&] {
            QTest::mouseClick(JobButton(f, slot), Qt::LeftButton);
            // Caption and state are noted inside the user's act, because they last no longer than
            // the abort: by the time the outer click returns, the button is back to its idle look.
            captionWhileAborting = PlainCaption(JobButton(f, slot)->text());
            enabledWhileAborting = JobButton(f, slot)->isEnabled();
        });
        return RunUntilAborted(progress);
    };
    f.JoinEngine = [&](const JoinRequest&, JobProgress& progress) { return engine(progress); };
    f.SplitEngine = [&](const SplitRequest&, JobProgress& progress) { return engine(progress); };
    const QString idle = slot == JobSlot::Join ? "Join" : "Split";
    // A bar already at 3 of 5, so that the 0 expected after the job has to come from a reset.
    f.SetBarRange(Bar::AllFiles, 5);
    f.SetBarPosition(Bar::AllFiles, 3);
    // Blocks until the job has ended. The second click happens inside this call.
    QTest::mouseClick(JobButton(f, slot), Qt::LeftButton);
    QCOMPARE(captionWhileAborting, QStringLiteral("Aborting"));
    QVERIFY(!enabledWhileAborting);
    QCOMPARE(f.StatusPanel->text(), idle + " aborted");
    QCOMPARE(PlainCaption(JobButton(f, slot)->text()), idle);
    QVERIFY(JobButton(f, slot)->isEnabled());
    QCOMPARE(f.ProgressBarAllFiles->value(), 0);
    QCOMPARE(f.ProgressBarCurrentFile->value(), 0);
    // The user asked for the abort, so it is told in the status line and raises no box.
    QVERIFY(w.messages.isEmpty());
}

// An engine that blocks (a long write, a rename that waits for the disk) never holds up the
// window: it goes on painting (the bar's last move too) and taking clicks, and the click asks
// for the abort.
void FormMainTest::windowHandlesItsEventsWhileTheEngineBlocks() {
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.AddFilesToJoinList({QStringLiteral("/nonexistent/a.txt")});
    // Counts turns of the window's event loop. At 10 ms a tick, the 400 ms write leaves room for
    // about 40; the 10 demanded below leave a wide margin for a slow machine.
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &clock, [&ticks] { ++ticks; });
    clock.start(10);
    bool sawAbort = false;
    // No position a bar would show here, so it tells that the sample below was never taken.
    int barDuringTheWrite = -1;
    f.JoinEngine = [&](const JoinRequest&, JobProgress& progress) {
        // An engine announces its own begin and end through the progress object. This one calls
        // both itself, as it does not use RunUntilAborted.
        progress.BeginJob();
        // A move right after a new range is held back for a moment, then shown.
        progress.SetBarRange(Bar::CurrentFile, 4);
        progress.SetBarPosition(Bar::CurrentFile, 1);
        // Both acts fall inside the 400 ms write: the click at 50 ms, the look at the bar at 200
        // ms, late enough for the held-back move to have been shown.
        UserActsAfter(&f.form, 50, [&] { QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton); });
        UserActsAfter(&f.form, 200, [&] { barDuringTheWrite = f.ProgressBarCurrentFile->value(); });
        // One write of 400 ms, with no word to the window meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The request made at 50 ms is still there when the engine wakes and asks. Finishing and
        // the result must both follow it, or the status and the outcome would disagree.
        sawAbort = progress.IsAbortRequested();
        progress.FinishJob(sawAbort);
        return JobResult{sawAbort ? JobOutcome::Aborted : JobOutcome::Finished, {}, {}, {}};
    };
    QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY(sawAbort);
    QCOMPARE(barDuringTheWrite, 1);
    QCOMPARE(f.StatusPanel->text(), QStringLiteral("Join aborted"));
    QCOMPARE(PlainCaption(f.BitBtnJoin->text()), QStringLiteral("Join"));
    QVERIFY(w.messages.isEmpty());
}

void FormMainTest::closeWhenDoneClosesAfterAbortButNotAfterRefusal() {
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    // Ticked for both halves: the refused start, which is no job and keeps the window, and the
    // aborted job, which does count as an end.
    f.CheckBoxCloseWhenDone->setChecked(true);
    // Refused: nothing to join. The window stays.
    QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton);
    QCOMPARE(w.messages, QStringList{"Please load some files"});
    QVERIFY(f.isVisible());
    // Aborted: the window closes all the same.
    f.AddFilesToJoinList({QStringLiteral("/nonexistent/a.txt")});
    // The list has an entry by now, so the click gets past the refusal and reaches this engine.
    f.JoinEngine = [&](const JoinRequest&, JobProgress& progress) {
        UserActsAfter(&f.form, 20, [&] { QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton); });
        return RunUntilAborted(progress);
    };
    QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton);
    QVERIFY(!f.isVisible());
}

void FormMainTest::emptyJoinListIsRefused() {
    WindowFixture w;
    Window& f = *w.view;
    f.SetStatus("before");
    // Calls the handler itself, not the button, so the refusal is seen to come from the handler.
    f.Join.BitBtnJoinClick();
    // A refused start leaves the status line alone and tells its reason in the box.
    QCOMPARE(f.StatusPanel->text(), QStringLiteral("before"));
    QCOMPARE(w.messages, QStringList{"Please load some files"});
    QCOMPARE(PlainCaption(f.BitBtnJoin->text()), QStringLiteral("Join"));
    QVERIFY(f.BitBtnAdd->isEnabled());
    QVERIFY(!f.IsRunning(JobSlot::Join));
}

// ---- Guards
// ----------------------------------------------------------------------------------------

void FormMainTest::guardsRefuseCloseAndPageChange_data() {
    // The message depends on the state: a running job asks the user to abort it, while one already
    // aborting leaves nothing to do but wait.
    QTest::addColumn<JobSlot>("slot");
    QTest::addColumn<bool>("aborting");
    QTest::addColumn<QString>("message");
    QTest::newRow("join running") << JobSlot::Join << false << "Abort join job and try again";
    QTest::newRow("join aborting") << JobSlot::Join << true << "Aborting...";
    QTest::newRow("split running") << JobSlot::Split << false << "Abort split job and try again";
    QTest::newRow("split aborting") << JobSlot::Split << true << "Aborting...";
}

void FormMainTest::guardsRefuseCloseAndPageChange() {
    QFETCH(JobSlot, slot);
    QFETCH(bool, aborting);
    QFETCH(QString, message);
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    const int jobPage = slot == JobSlot::Join ? 0 : 1;
    f.PageControlMain->setCurrentIndex(jobPage);
    // The slot is set to running without an engine, so the state stays fixed while both guards are
    // tried.
    f.BeginJob(slot);
    if (aborting)
        f.RequestAbort(slot);

    // close() returns false when the window has refused its close event.
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    QCOMPARE(w.messages, QStringList{message});

    w.messages.clear();
    // The change is made and then taken back by the guard, so the index read next is again the
    // job's page.
    f.PageControlMain->setCurrentIndex(3);
    QCOMPARE(f.PageControlMain->currentIndex(), jobPage);
    // One message: putting the page back does not run the guard again.
    QCOMPARE(w.messages, QStringList{message});

    // The job goes on untouched.
    QCOMPARE(f.IsRunning(slot), !aborting);
    QCOMPARE(f.IsAbortRequested(slot), aborting);
}

void FormMainTest::idleWindowClosesAndChangesPage() {
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.BeginJob(JobSlot::Join);
    f.RequestAbort(JobSlot::Join);
    f.FinishJob(JobSlot::Join); // aborted and back to idle: the flag stays, the caption is idle
    f.PageControlMain->setCurrentIndex(2);
    QCOMPARE(f.PageControlMain->currentIndex(), 2);
    // The abort flag is still set from the job before. Closing must go by whether a job is under
    // way and not by that flag.
    QVERIFY(f.close());
    QVERIFY(w.messages.isEmpty());
}

// ---- Dropped files
// ----------------------------------------------------------------------------------

void FormMainTest::dropRouting_data() {
    // The page decides who takes the drop; the mode matters on the Split page alone, where it
    // chooses between a set and a file to split.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("drop"); // names in the temporary folder; "dir" is a folder
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("lofix");
    QTest::addColumn<QString>("splitFile");
    QTest::addColumn<QString>("message");
    const QStringList none;
    // Files are taken in order until the first folder: "a", "b" and "c" stay in the list, and "d"
    // after the folder is not reached.
    QTest::newRow("join: three files then a folder")
        << 0 << 0 << QStringList{"a", "b", "c", "dir", "d"} << QStringList{"a", "b", "c"} << ""
        << ""
        << "Folders are not accepted";
    QTest::newRow("join: a folder first") << 0 << 0 << QStringList{"dir", "a"} << none << ""
                                          << ""
                                          << "Folders are not accepted";
    // Listing does not need the file to exist. Its size column shows -1, and no box comes up.
    QTest::newRow("join: missing file is listed")
        << 0 << 0 << QStringList{"missing"} << QStringList{"missing"} << ""
        << ""
        << "";
    // The count is checked before the kind: the first file is a set by its name and is still not
    // loaded.
    QTest::newRow("lof: two files") << 1 << 0 << QStringList{"set.lofi", "a"} << none << ""
                                    << ""
                                    << "Please drag and drop only one LOFi/LOFx.";
    QTest::newRow("lof: mixed-case LoFi") << 1 << 0 << QStringList{"set.LoFi"} << none << "set.LoFi"
                                          << ""
                                          << "";
    QTest::newRow("lof: upper-case LOFX") << 1 << 0 << QStringList{"set.LOFX"} << none << "set.LOFX"
                                          << ""
                                          << "";
    QTest::newRow("lof: not a set") << 1 << 0 << QStringList{"a"} << none << ""
                                    << ""
                                    << "Please drag and drop a LOFi/LOFx file.";
    // The path contains ".lofi", but in the folder's name. The extension must be taken from the
    // end of the path.
    QTest::newRow("lof: lofi only in the folder part")
        << 1 << 0 << QStringList{"dir.lofi/a"} << none << ""
        << ""
        << "Please drag and drop a LOFi/LOFx file.";
    QTest::newRow("file: two files") << 1 << 1 << QStringList{"a", "b"} << none << ""
                                     << ""
                                     << "Please drag and drop only one file";
    QTest::newRow("file: one file") << 1 << 1 << QStringList{"a"} << none << ""
                                    << "a"
                                    << "";
    QTest::newRow("settings") << 2 << 0 << QStringList{"a"} << none << ""
                              << ""
                              << "Drag and drop not supported.";
    QTest::newRow("about") << 3 << 0 << QStringList{"a", "b"} << none << ""
                           << ""
                           << "Drag and drop not supported.";
}

void FormMainTest::dropRouting() {
    QFETCH(int, page);
    QFETCH(int, mode);
    QFETCH(QStringList, drop);
    QFETCH(QStringList, rows);
    QFETCH(QString, lofix);
    QFETCH(QString, splitFile);
    QFETCH(QString, message);
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Folder());
    // Both folders must be there before the loop below writes "dir.lofi/a" into one of them.
    std::filesystem::create_directory(dir.Path("dir"));
    std::filesystem::create_directory(dir.Path("dir.lofi"));
    // Three bytes in each, the "3" expected in the size column. As an index "abc" makes no sense,
    // yet loading "set.LoFi" must raise no box.
    for (const char* name : {"a", "b", "c", "d", "set.lofi", "set.LoFi", "dir.lofi/a"})
        dir.Write(name, "abc");
    dir.Write("set.LOFX", std::string(8, '\0')); // an empty set: a trailer of 0

    WindowFixture w;
    Window& f = *w.view;
    f.PageControlMain->setCurrentIndex(page);
    f.PageControlMode->setCurrentIndex(mode);
    QStringList paths;
    for (const QString& name : drop)
        paths << folder + name;
    f.FormDropFiles(paths);

    QCOMPARE(w.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    // Checked before the loop: a failed comparison leaves the test, so topLevelItem(i) is never
    // asked for a row that is not there.
    QCOMPARE(f.ListViewFiles->topLevelItemCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(f.ListViewFiles->topLevelItem(i)->text(0), folder + rows[i]);
        QCOMPARE(f.ListViewFiles->topLevelItem(i)->text(1),
                 rows[i] == "missing" ? QStringLiteral("-1") : QStringLiteral("3"));
    }
    QCOMPARE(f.EditLoadLOFix->text(), lofix.isEmpty() ? QString() : folder + lofix);
    QCOMPARE(f.EditLoadSplitFile->text(), splitFile.isEmpty() ? QString() : folder + splitFile);
    // Whichever kind was loaded, its folder is filled in as the output folder. A refused drop
    // leaves that field empty.
    const bool loaded = !lofix.isEmpty() || !splitFile.isEmpty();
    QCOMPARE(f.EditOutputPath->text(), loaded ? folder : QString());
}

void FormMainTest::dropOnSplitPageKeepsAnOutputFolderAlreadySet() {
    TempDir dir;
    // Even an empty file counts as loaded once its name fits, so the path field is filled in
    // below.
    const QString set = QString::fromStdString(dir.Write("x.lofx", ""));
    WindowFixture w;
    Window& f = *w.view;
    f.PageControlMain->setCurrentIndex(1);
    f.PageControlMode->setCurrentIndex(0);
    f.EditOutputPath->setText(QStringLiteral("/elsewhere/"));
    f.FormDropFiles({set});
    QCOMPARE(f.EditLoadLOFix->text(), set);
    QCOMPARE(f.EditOutputPath->text(), QStringLiteral("/elsewhere/"));
}

void FormMainTest::closeWhenDoneBoxFollowsTheCheckBox() {
    WindowFixture w;
    QVERIFY(!w.form->CloseWhenDone());
    w.view->CheckBoxCloseWhenDone->setChecked(true);
    QVERIFY(w.form->CloseWhenDone());
    w.view->CheckBoxCloseWhenDone->setChecked(false);
    QVERIFY(!w.form->CloseWhenDone());
}

// ---- Keyboard ---------------------------------------------------------------------------------

// Ctrl+O opens the add or load dialog of the page shown, wherever the focus is in the window.
void FormMainTest::openKeysOpenThePagesDialog_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title"); // empty: no dialog
    QTest::newRow("join") << 0 << 0 << "Load files";
    QTest::newRow("extract") << 1 << 0 << "Load LOFi file";
    QTest::newRow("split") << 1 << 1 << "Load any file to split";
    // These two pages have nothing to load, so the key must open no dialog there.
    QTest::newRow("settings") << 2 << 0 << "";
    QTest::newRow("about") << 3 << 0 << "";
}

void FormMainTest::openKeysOpenThePagesDialog() {
    QFETCH(int, page);
    QFETCH(int, mode);
    QFETCH(QString, title);
    WindowFixture w;
    Window& f = *w.view;
    f.PageControlMain->setCurrentIndex(page);
    f.PageControlMode->setCurrentIndex(mode);
    // Shortcuts work in the active window alone, so the window is shown and activated, and the
    // test waits until that has happened.
    f.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    // Focus on the tab bar, outside the page's own controls, shows that the key belongs to the
    // whole window.
    f.PageControlMain->tabBar()->setFocus();
    QTest::keySequence(&f.form, QKeySequence::Open);
    QCOMPARE(FileDialogs::LastTitle(), title);
    QCOMPARE(w.messages, QStringList{});
}

// Return in a field does not press a button: a path being typed starts no job.
void FormMainTest::enterInAPathFieldStartsNothing() {
    TempDir dir;
    const std::string file = dir.Write("f.bin", std::string(100, 'x'));
    WindowFixture w;
    Window& f = *w.view;
    f.PageControlMain->setCurrentIndex(1);
    f.PageControlMode->setCurrentIndex(1);
    // Loads a file, so that a split really could start. With nothing loaded, a pressed button
    // would be refused and the test would pass without reason.
    f.FormDropFiles({QString::fromStdString(file)});
    f.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    bool started = false;
    // Takes the place of the engine and notes the call; nothing is split even if a key does start
    // the job.
    f.SplitEngine = [&started](const SplitRequest&, JobProgress&) {
        started = true;
        return JobResult{};
    };
    // The list's type is spelled out because the fields are pointers to different classes, from
    // which it cannot be deduced.
    for (QWidget* field :
         std::initializer_list<QWidget*>{f.EditOutputPath, f.SpinEditParts, f.SpinEditSize}) {
        field->setFocus();
        // Only the path field is typed into, as if the user ended a path with Return. Return and
        // the keypad's Enter are different keys to Qt, so both are tried.
        if (field == f.EditOutputPath)
            QTest::keyClicks(field, QString::fromStdString(dir.Folder()));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
    }
    QVERIFY(!started);
    QVERIFY(!f.IsRunning(JobSlot::Split));
    // No title means that the keys did not press a button that opens a dialog either.
    QCOMPARE(FileDialogs::LastTitle(), QString());
    QCOMPARE(w.messages, QStringList{});
}

// Makes the application object that widgets need and runs the slots. The moc file is included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(FormMainTest)
#include "form_main_test.moc"
