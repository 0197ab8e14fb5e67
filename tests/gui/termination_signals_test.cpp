// A termination signal in this process: the window closes through its normal close and
// saves its settings, also for a signal that came before the window was up; a job that runs
// is aborted, and the window closes once it has stopped.
#include "gui_test_support.h"

#include "temp_dir.h"
#include "termination_signals.h"

#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace trevo;
using namespace trevo::test;

// Raises real signals in the test's own process and checks how the window ends. initTestCase sets
// up the catching first, since an uncaught SIGTERM or SIGINT would kill the test program itself.
// Both window tests then tie the signal to EndOnRequest through OnSignal and wait, with events
// running, until the window is hidden.
class TerminationSignalsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void signalClosesTheWindowAndSavesTheSettings_data();
    void signalClosesTheWindowAndSavesTheSettings();
    void signalDuringAJobAbortsItThenCloses();
};

void TerminationSignalsTest::initTestCase() {
    QVERIFY(TerminationSignals::Catch());
}

void TerminationSignalsTest::signalClosesTheWindowAndSavesTheSettings_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("beforeTheWindow");
    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("SIGTERM while the program starts") << SIGTERM << true;
}

void TerminationSignalsTest::signalClosesTheWindowAndSavesTheSettings() {
    QFETCH(int, signal);
    QFETCH(bool, beforeTheWindow);
    TempDir program;
    program.Write("Settings.ini", "[Settings]\nActiveTab=0\n");
    // No window is registered yet, so the signal must be held until OnSignal below for the window
    // to close.
    if (beforeTheWindow)
        QCOMPARE(std::raise(signal), 0);
    WindowFixture w({QStringLiteral("trevo")}, QString::fromStdString(program.Folder()));
    w.form->show();
    TerminationSignals::OnSignal(w.form.get(), [&w] { w.form->EndOnRequest(); });
    // The file starts with tab 0, so the ActiveTab=3 expected below can only come from a save in
    // this run.
    w.view->PageControlMain->setCurrentIndex(TFormMain::AboutPageIndex);
    if (!beforeTheWindow)
        QCOMPARE(std::raise(signal), 0);

    QTRY_VERIFY(!w.form->isVisible());
    const std::string settings = ReadAll(program.Path("Settings.ini"));
    QVERIFY2(settings.find("\nActiveTab=3\n") != std::string::npos, settings.c_str());
    QCOMPARE(w.messages, QStringList{});
}

void TerminationSignalsTest::signalDuringAJobAbortsItThenCloses() {
    WindowFixture w;
    Window& f = *w.view;
    w.form->show();
    TerminationSignals::OnSignal(w.form.get(), [&w] { w.form->EndOnRequest(); });
    // The engine set below ignores its request, so the file need not exist.
    f.AddFilesToJoinList({QStringLiteral("/nonexistent/a.txt")});
    bool signalled = false;
    f.JoinEngine = [&](const JoinRequest&, JobProgress& progress) {
        // The signal arrives while the job runs.
        UserActsAfter(&f.form, 20, [&] { signalled = std::raise(SIGTERM) == 0; });
        return RunUntilAborted(progress);
    };
    // The two checks after the click do not retry: they rely on the click returning only after the
    // job has ended.
    QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton);
    QVERIFY(signalled);
    QCOMPARE(f.StatusPanel->text(), QStringLiteral("Join aborted"));
    QTRY_VERIFY(!f.isVisible());
    QCOMPARE(w.messages, QStringList{});
}

QTEST_MAIN(TerminationSignalsTest)
#include "termination_signals_test.moc"
