// The window started with each command line, in this process: what the dispatch fills and
// selects, the job it starts through the job's button, the window closing after it, and a
// refused start that leaves the window to the user (whose own jobs are then ordinary ones).
#include "gui_test_support.h"

#include "lof_fixtures.h"
#include "temp_dir.h"

#include "platform/file_io.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <filesystem>

using namespace trevo;
using namespace trevo::test;

class CommandLineWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void joinFillsTheListRunsAndCloses();
    void splitlofFillsTheFieldsExtractsAndCloses();
    void splitfileFillsTheFieldsSplitsAndCloses();
    void loadlofiShowsTheSetAndStaysOpen();
    void countBeyond32BitsLeavesTheFilledWindowOpen();
    void refusedStartLeavesTheUsersOwnJobsOrdinary();
    void settingsRestoreTheWindowWhereItWas();
    void settingsOutsideTheScreenAreMovedOntoIt_data();
    void settingsOutsideTheScreenAreMovedOntoIt();
    void dialogsOpenWhereTheirKindWasLastUsed();
};

namespace {

// Shows the window and lets it run its activation step (the command-line dispatch).
void Activate(WindowFixture& w) {
    w.form->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void CommandLineWindowTest::joinFillsTheListRunsAndCloses() {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const std::string b = dir.Write("b.txt", "defg");
    WindowFixture w({QStringLiteral("trevo"), QStringLiteral("join"), Q(a), Q(b)});
    Window& f = *w.view;
    f.PageControlMain->setCurrentIndex(3);
    Activate(w);
    QCOMPARE(f.ListViewFiles->topLevelItemCount(), 2);
    QCOMPARE(f.ListViewFiles->topLevelItem(1)->text(0), Q(b));
    QCOMPARE(f.ListViewFiles->topLevelItem(1)->text(1), QStringLiteral("4"));
    QCOMPARE(f.PageControlMain->currentIndex(), 0);
    QVERIFY(ReadAll(a + ".lof") == "abcdefg");
    QVERIFY(!f.isVisible());
    QCOMPARE(w.form->ExitStatus(), 0);
    QVERIFY(w.messages.isEmpty());
    // The box keeps the stored setting.
    QVERIFY(!f.CheckBoxCloseWhenDone->isChecked());
}

void CommandLineWindowTest::splitlofFillsTheFieldsExtractsAndCloses() {
    TempDir dir, out;
    const std::string set =
        WriteLofiSet(dir, "set.LoFi", BuildLofSet({Hashed("one.txt", "first")}));
    const std::string folder = out.Folder().substr(0, out.Folder().size() - 1); // no delimiter
    WindowFixture w({QStringLiteral("trevo"), QStringLiteral("splitlof"), Q(set), Q(folder)});
    Window& f = *w.view;
    Activate(w);
    QCOMPARE(f.EditLoadLOFix->text(), Q(set));
    QCOMPARE(f.EditOutputPath->text(), Q(out.Folder()));
    QCOMPARE(f.PageControlMain->currentIndex(), 1);
    QCOMPARE(f.PageControlMode->currentIndex(), 0);
    QVERIFY(ReadAll(out.Path("[1]one.txt")) == "first");
    QVERIFY(f.MemoSplitInfo->toPlainText().contains(QStringLiteral("Correct hash for : one.txt")));
    QVERIFY(!f.isVisible());
    QCOMPARE(w.form->ExitStatus(), 0);
}

void CommandLineWindowTest::splitfileFillsTheFieldsSplitsAndCloses() {
    TempDir dir, out;
    const std::string file = dir.Write("movie.avi", PatternBytes(10000));
    WindowFixture w({QStringLiteral("trevo"), QStringLiteral("splitfile"), QStringLiteral("3"),
                     Q(file), Q(out.Folder())});
    Window& f = *w.view;
    Activate(w);
    QCOMPARE(f.EditLoadSplitFile->text(), Q(file));
    QCOMPARE(f.EditOutputPath->text(), Q(out.Folder()));
    QCOMPARE(f.PageControlMain->currentIndex(), 1);
    QCOMPARE(f.PageControlMode->currentIndex(), 1);
    QVERIFY(f.RadioButtonSplitEqually->isChecked());
    QCOMPARE(f.SpinEditParts->value(), 3);
    QCOMPARE(FileSizeOf(out.Path("movie.avi.003")), std::int64_t{3332});
    QVERIFY(!f.isVisible());
    QCOMPARE(w.form->ExitStatus(), 0);
}

void CommandLineWindowTest::loadlofiShowsTheSetAndStaysOpen() {
    TempDir dir;
    const std::string set = WriteLofx(dir, "set.lofx", BuildLofSet({Unhashed("a.txt", "abc")}));
    WindowFixture w(
        {QStringLiteral("trevo"), QStringLiteral("loadlofi"), Q(set), QStringLiteral("surplus")});
    Window& f = *w.view;
    Activate(w);
    QCOMPARE(f.EditLoadLOFix->text(), Q(set));
    QCOMPARE(f.EditOutputPath->text(), Q(dir.Folder()));
    QCOMPARE(f.PageControlMain->currentIndex(), 1);
    QCOMPARE(f.PageControlMode->currentIndex(), 0);
    QCOMPARE(f.MemoSplitInfo->toPlainText(),
             QStringLiteral("[1]a.txt\nSize : 3\nLOFi hash : 00000000000000000000000000000000"));
    QCOMPARE(f.StatusPanel->text(), QStringLiteral("Reading LOFx done"));
    QVERIFY(f.isVisible());
    QVERIFY(!w.form->CloseWhenDone());
    QVERIFY(!std::filesystem::exists(dir.Path("[1]a.txt")));
}

void CommandLineWindowTest::countBeyond32BitsLeavesTheFilledWindowOpen() {
    TempDir dir, out;
    const std::string file = dir.Write("data", PatternBytes(100));
    WindowFixture w({QStringLiteral("trevo"), QStringLiteral("splitfile"),
                     QStringLiteral("99999999999"), Q(file), Q(out.Folder())});
    Window& f = *w.view;
    Activate(w);
    QCOMPARE(w.messages, QStringList{QStringLiteral("\"99999999999\" is an invalid integer")});
    QVERIFY(f.isVisible());
    QCOMPARE(f.EditLoadSplitFile->text(), Q(file));
    QCOMPARE(f.PageControlMode->currentIndex(), 1);
    QVERIFY(f.RadioButtonSplitEqually->isChecked());
    QVERIFY(!std::filesystem::exists(out.Path("data.001")));
    QCOMPARE(w.form->ExitStatus(), 2);
}

void CommandLineWindowTest::refusedStartLeavesTheUsersOwnJobsOrdinary() {
    TempDir dir, out;
    const std::string set = WriteLofiSet(dir, "set.lofi", BuildLofSet({Hashed("a", "abc")}));
    std::filesystem::remove(dir.Path("set.lof"));
    WindowFixture w({QStringLiteral("trevo"), QStringLiteral("splitlof"), Q(set), Q(out.Folder())});
    Window& f = *w.view;
    Activate(w);
    QCOMPARE(w.messages, QStringList{"LOF file " + Q(dir.Path("set.lof")) + " not found."});
    QVERIFY(f.isVisible());
    // A set without its data is damaged: the status says a check failed.
    QCOMPARE(w.form->ExitStatus(), 4);

    // The user's own join that fails shows its error in a box, and the window stays.
    w.messages.clear();
    f.PageControlMain->setCurrentIndex(0);
    f.AddFilesToJoinList({Q(dir.Path("gone.txt"))});
    QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton);
    QCOMPARE(w.messages.size(), 1);
    QVERIFY2(w.messages.front().contains(QStringLiteral("gone.txt")),
             qPrintable(w.messages.front()));
    QVERIFY(f.isVisible());
    QCOMPARE(PlainCaption(f.BitBtnJoin->text()), QStringLiteral("Join"));
    // Only the command line's own job sets the exit status.
    QCOMPARE(w.form->ExitStatus(), 4);
}

void CommandLineWindowTest::settingsRestoreTheWindowWhereItWas() {
    TempDir program;
    // Top 97, left 10, 410 high, 520 wide; the File page of the Split tab; a Greek index.
    WriteAll(program.Path("Settings.ini"),
             "[Settings]\nEnableHashing=0\nLanguage=1\nActiveTab=1\nActiveTabSplit=0\n"
             "SecretKey1=100096\nSecretKey2=88898\nSecretKey3=78187\nSecretKey4=67186\n");
    MessageBox::SetRecorder([](const QString&) {});
    TFormMain form({"trevo"}, Q(program.Folder()));
    Window f(form);
    QCOMPARE(form.pos(), QPoint(10, 97));
    QCOMPARE(form.size(), QSize(520, 410));
    QCOMPARE(f.PageControlMain->currentIndex(), 1);
    QCOMPARE(f.PageControlMode->currentIndex(), 0);
    QVERIFY(!f.CheckBoxEnableHashing->isChecked());
    QCOMPARE(f.ComboBoxLanguage->currentIndex(), 1);
    MessageBox::SetRecorder({});
}

// A position saved on a monitor that is gone, or doubled by a scale factor, would restore the
// window where almost nothing of it can be seen: it is moved wholly onto the screen, and
// keeps its size.
void CommandLineWindowTest::settingsOutsideTheScreenAreMovedOntoIt_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::newRow("right and below") << 5000 << 6000;
    QTest::newRow("above and left") << -4000 << -3000;
    QTest::newRow("partly off the right edge") << 100 << 700;
    QTest::newRow("under the top edge") << 0 << 50;
}

void CommandLineWindowTest::settingsOutsideTheScreenAreMovedOntoIt() {
    QFETCH(int, top);
    QFETCH(int, left);
    TempDir program;
    WriteAll(program.Path("Settings.ini"), "[Settings]\nSecretKey1=" + std::to_string(top + 99999) +
                                               "\nSecretKey2=" + std::to_string(left + 88888) +
                                               "\nSecretKey3=78187\nSecretKey4=67186\n");
    MessageBox::SetRecorder([](const QString&) {});
    TFormMain form({"trevo"}, Q(program.Folder()));
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(room.contains(form.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                            .arg(form.x())
                                                            .arg(form.y())
                                                            .arg(form.width())
                                                            .arg(form.height())
                                                            .arg(room.width())
                                                            .arg(room.height())));
    QCOMPARE(form.size(), QSize(520, 410));
    MessageBox::SetRecorder({});
}

// Each kind of dialog opens in the folder its kind last used, in this run and the next one;
// the settings file keeps its own keys as they were and the folders in a section of their own.
void CommandLineWindowTest::dialogsOpenWhereTheirKindWasLastUsed() {
    TempDir program;
    TempDir files;
    std::filesystem::create_directories(files.Path("inputs"));
    std::filesystem::create_directories(files.Path("sets"));
    std::filesystem::create_directories(files.Path("out"));
    const std::string settingsKeys = "[Settings]\nLanguage=0\nActiveTab=0\n";
    WriteAll(program.Path("Settings.ini"),
             settingsKeys + "[Folders]\nSets=" + files.Path("sets") + "\n");
    const QString inputs = Q(files.Path("inputs"));
    const QString sets = Q(files.Path("sets"));
    const QString out = Q(files.Path("out"));
    MessageBox::SetRecorder([](const QString&) {});
    FileDialogs::SetTestMode(true);
    {
        TFormMain form({"trevo"}, Q(program.Folder()));
        Window f(form);
        QCOMPARE(FileDialogs::RememberedFolder(DialogFolder::Sets), sets);
        FileDialogs::QueueAnswer({}); // a cancel remembers nothing
        f.BitBtnLoadLOFix->click();
        QCOMPARE(FileDialogs::LastStartFolder(), sets);
        FileDialogs::QueueAnswer({inputs + "/a.bin", inputs + "/b.bin"});
        f.BitBtnAdd->click();
        QCOMPARE(FileDialogs::LastStartFolder(), QString());
        f.BitBtnAdd->click(); // test mode: a cancel
        QCOMPARE(FileDialogs::LastStartFolder(), inputs);
        // The output folder dialog opens at the field's folder, and at the last chosen
        // output folder while the field is empty.
        f.PageControlMain->setCurrentIndex(1);
        f.PageControlMode->setCurrentIndex(1);
        f.EditOutputPath->clear();
        FileDialogs::QueueAnswer({out});
        f.BitBtnOutputPath->click();
        QCOMPARE(FileDialogs::LastStartFolder(), QString());
        QCOMPARE(f.EditOutputPath->text(), out + QDir::separator());
        f.EditOutputPath->clear();
        f.BitBtnOutputPath->click();
        QCOMPARE(FileDialogs::LastStartFolder(), out);
        f.EditOutputPath->setText(inputs);
        f.BitBtnOutputPath->click();
        QCOMPARE(FileDialogs::LastStartFolder(), inputs);
        form.close();
    }
    std::string saved = ReadAll(program.Path("Settings.ini"));
    std::erase(saved, '\r'); // the lines end in CR LF on Windows
    QVERIFY2(saved.rfind("[Settings]\nLanguage=0\nActiveTab=1\nEnableHashing=", 0) == 0,
             saved.c_str());
    QVERIFY2(saved.find("[Folders]\nSets=" + files.Path("sets") +
                        "\nJoinInputs=" + files.Path("inputs") +
                        "\nOutputFolders=" + files.Path("out") + "\n") != std::string::npos,
             saved.c_str());
    {
        TFormMain form({"trevo"}, Q(program.Folder()));
        Window f(form);
        f.PageControlMain->setCurrentIndex(0);
        f.BitBtnAdd->click();
        QCOMPARE(FileDialogs::LastStartFolder(), inputs);
    }
    FileDialogs::SetTestMode(false);
    MessageBox::SetRecorder({});
}

QTEST_MAIN(CommandLineWindowTest)
#include "command_line_window_test.moc"
