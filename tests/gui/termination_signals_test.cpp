// A termination signal in this process: the window closes through its normal close and
// saves its settings, also for a signal that came before the window was up; while a job
// runs, the close guard keeps the window open with its message, and the next signal
// closes it once the job is over.
#include "gui_test_support.h"

#include "temp_dir.h"
#include "termination_signals.h"

#include <QtTest>

#include <csignal>

using namespace trevo;
using namespace trevo::test;

class TerminationSignalsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void signalClosesTheWindowAndSavesTheSettings_data();
    void signalClosesTheWindowAndSavesTheSettings();
    void closeGuardKeepsTheWindowWhileAJobRuns();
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
    if (beforeTheWindow)
        QCOMPARE(std::raise(signal), 0);
    WindowFixture w({QStringLiteral("trevo")}, QString::fromStdString(program.Folder()));
    w.form->show();
    TerminationSignals::CloseOnSignal(w.form.get());
    w.view->PageControlMain->setCurrentIndex(TFormMain::AboutPageIndex);
    if (!beforeTheWindow)
        QCOMPARE(std::raise(signal), 0);

    QTRY_VERIFY(!w.form->isVisible());
    const std::string settings = ReadAll(program.Path("Settings.ini"));
    QVERIFY2(settings.find("\nActiveTab=3\n") != std::string::npos, settings.c_str());
    QCOMPARE(w.messages, QStringList{});
}

void TerminationSignalsTest::closeGuardKeepsTheWindowWhileAJobRuns() {
    WindowFixture w;
    Window& f = *w.view;
    w.form->show();
    TerminationSignals::CloseOnSignal(w.form.get());
    f.BeginJob(JobSlot::Join);
    QCOMPARE(std::raise(SIGTERM), 0);
    QTRY_COMPARE(w.messages.size(), 1);
    QCOMPARE(w.messages.front(), QString::fromStdString(Tr(Rs::abort_join_job)));
    QVERIFY(f.isVisible());

    f.CancelJob(JobSlot::Join);
    QCOMPARE(std::raise(SIGTERM), 0);
    QTRY_VERIFY(!f.isVisible());
    QCOMPARE(w.messages.size(), 1);
}

QTEST_MAIN(TerminationSignalsTest)
#include "termination_signals_test.moc"
