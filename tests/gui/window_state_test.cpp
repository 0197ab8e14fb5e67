// What the window shows right after each change: a refused start's message over a window at
// rest, the status line after a failed job and on each job page, and dropped files, which
// are taken (and a message about them shown) only once the drop has returned, while the
// pages that take none refuse the drag itself.
#include "gui_test_support.h"
#include "mnemonics.h"

#include "temp_dir.h"

#include "platform/file_io.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <system_error>

using namespace trevo;
using namespace trevo::test;

namespace {

// What the window showed when a message came: the message, the job button's caption, and
// whether the button and every side control of its page could be used.
struct Seen {
    QString message;
    QString button;
    bool controlsEnabled = false;
};

QMimeData* FilesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

class WindowStateTest : public QObject {
    Q_OBJECT

  private slots:
    void refusalIsShownOverAWindowAtRest_data();
    void refusalIsShownOverAWindowAtRest();
    void failedJobSaysSoOnTheStatusLine_data();
    void failedJobSaysSoOnTheStatusLine();
    void statusLineBelongsToTheJobPageShown();

    void outputFolderDialogTakesTheFolderItOpensOn();
    void windowKeepsItsWidthAsTheFiguresChange_data();
    void windowKeepsItsWidthAsTheFiguresChange();

    void dragIsRefusedWhereNoFilesAreTaken_data();
    void dragIsRefusedWhereNoFilesAreTaken();
    void dropReturnsBeforeItsFilesAndMessage_data();
    void dropReturnsBeforeItsFilesAndMessage();
};

// ---- Messages of a job ------------------------------------------------------------------------

void WindowStateTest::refusalIsShownOverAWindowAtRest_data() {
    QTest::addColumn<int>("page"); // of PageControlMain
    QTest::addColumn<int>("mode"); // of PageControlMode
    QTest::addColumn<QString>("message");
    QTest::newRow("join of an empty list") << 0 << 0 << "Please load some files";
    QTest::newRow("extraction without a set") << 1 << 0 << "Please load a LOFi/LOFx file.";
    QTest::newRow("split without a file") << 1 << 1 << "Please load a file to split";
}

void WindowStateTest::refusalIsShownOverAWindowAtRest() {
    QFETCH(int, page);
    QFETCH(int, mode);
    QFETCH(QString, message);
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.PageControlMain->setCurrentIndex(page);
    f.PageControlMode->setCurrentIndex(mode);
    QPushButton* button = page == 0 ? f.BitBtnJoin : f.BitBtnSplit;
    const QList<QWidget*> controls =
        page == 0 ? QList<QWidget*>{f.BitBtnAdd, f.BitBtnRemoveSelected, f.BitBtnRemoveAll,
                                    f.BitBtnMoveUp, f.BitBtnMoveDown}
                  : QList<QWidget*>{f.BitBtnLoadLOFix, f.BitBtnLoadFile, f.BitBtnOutputPath,
                                    f.PageControlMode};
    QList<Seen> seen;
    MessageBox::SetRecorder([&](const QString& text) {
        Seen now{text, PlainCaption(button->text()), button->isEnabled()};
        for (QWidget* control : controls)
            now.controlsEnabled = now.controlsEnabled && control->isEnabled();
        seen << now;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].message, message);
    QCOMPARE(seen[0].button, page == 0 ? QStringLiteral("Join") : QStringLiteral("Split"));
    QVERIFY(seen[0].controlsEnabled);
}

void WindowStateTest::failedJobSaysSoOnTheStatusLine_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("mode");
    QTest::newRow("join") << 0 << 0;
    QTest::newRow("split") << 1 << 1;
}

// A disk that fills up while the LOF is written: the status line says what went wrong, not
// the step the job was at.
void WindowStateTest::failedJobSaysSoOnTheStatusLine() {
    QFETCH(int, page);
    QFETCH(int, mode);
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.PageControlMain->setCurrentIndex(page);
    f.PageControlMode->setCurrentIndex(mode);
    const FileError full("/data/a.txt.lof", "No space left on device");
    auto failing = [&full](JobProgress& progress) -> JobResult {
        progress.BeginJob();
        progress.SetStatus("Creating LOF");
        throw full;
    };
    f.JoinEngine = [&](const JoinRequest&, JobProgress& progress) { return failing(progress); };
    f.SplitEngine = [&](const SplitRequest&, JobProgress& progress) { return failing(progress); };
    if (page == 1)
        f.Split.FileSplit().SetFilePath("/data/a.txt");
    QTest::mouseClick(page == 0 ? f.BitBtnJoin : f.BitBtnSplit, Qt::LeftButton);
    QCOMPARE(w.messages, QStringList{QString::fromStdString(full.what())});
    QCOMPARE(f.StatusPanel->text(), QString::fromStdString(full.what()));
    QCOMPARE(PlainCaption((page == 0 ? f.BitBtnJoin : f.BitBtnSplit)->text()),
             page == 0 ? QStringLiteral("Join") : QStringLiteral("Split"));
}

// Each job page keeps its own last status; Settings and About, which have none, leave the
// line as the last job page left it.
void WindowStateTest::statusLineBelongsToTheJobPageShown() {
    TempDir dir;
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.JoinEngine = [](const JoinRequest&, JobProgress& progress) {
        progress.BeginJob();
        progress.FinishJob(false);
        return JobResult{};
    };
    f.PageControlMain->setCurrentIndex(TFormMain::JoinPageIndex);
    f.AddFilesToJoinList({QString::fromStdString(dir.Write("a.txt", "abc"))});
    QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton);
    QCOMPARE(f.StatusPanel->text(), QStringLiteral("Join done"));

    f.PageControlMain->setCurrentIndex(TFormMain::SplitPageIndex);
    QCOMPARE(f.StatusPanel->text(), QString());
    f.PageControlMode->setCurrentIndex(SplitPage::FileMode);
    f.FormDropFiles({QString::fromStdString(dir.Write("movie.avi", std::string(10, 'x')))});
    const QString measured = QStringLiteral("Size of movie.avi : 10 bytes");
    QCOMPARE(f.StatusPanel->text(), measured);

    const std::pair<int, QString> visits[] = {{TFormMain::JoinPageIndex, "Join done"},
                                              {TFormMain::SettingsPageIndex, "Join done"},
                                              {TFormMain::SplitPageIndex, measured},
                                              {TFormMain::AboutPageIndex, measured},
                                              {TFormMain::JoinPageIndex, "Join done"}};
    for (const auto& [page, status] : visits) {
        f.PageControlMain->setCurrentIndex(page);
        QCOMPARE(f.StatusPanel->text(), status);
    }
    QVERIFY(w.messages.isEmpty());
}

// ---- The output folder dialog --------------------------------------------------------------

// The real dialog, opened on the folder already chosen: it shows that folder selected in its
// parent, and Enter takes it.
void WindowStateTest::outputFolderDialogTakesTheFolderItOpensOn() {
    TempDir dir;
    std::filesystem::create_directory(dir.Path("data"));
    std::filesystem::create_directory(dir.Path("other"));
    const QString data = QString::fromStdString(dir.Path("data"));
    WindowFixture w;
    Window& f = *w.view;
    FileDialogs::SetTestMode(false);
    f.show();
    f.PageControlMain->setCurrentIndex(TFormMain::SplitPageIndex);
    f.Split.SetOutputFolder(dir.Path("data") + "/");

    // What the dialog showed when it opened, and whether it complained about Enter.
    QString openedIn;
    QStringList selected;
    bool complained = false;
    bool enterPressed = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            complained = true;
            box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        if (enterPressed) {
            dialog->reject(); // Enter did not take the folder
            return;
        }
        openedIn = dialog->directory().absolutePath();
        selected = dialog->selectedFiles();
        enterPressed = true;
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    poll.start();
    QTest::mouseClick(f.BitBtnOutputPath, Qt::LeftButton);
    poll.stop();
    // Compared in the toolkit's form: the dialog speaks it, the field the system's own.
    const auto plain = [](const QString& path) { return QDir::fromNativeSeparators(path); };
    QCOMPARE(plain(openedIn), plain(QString::fromStdString(dir.Folder())).chopped(1));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(plain(selected.front()), plain(data));
    QVERIFY(!complained);
    QCOMPARE(plain(f.EditOutputPath->text()), plain(data) + "/");
}

// ---- Size ----------------------------------------------------------------------------------

void WindowStateTest::windowKeepsItsWidthAsTheFiguresChange_data() {
    QTest::addColumn<int>("points"); // the toolkit's font
    QTest::newRow("11 pt") << 11;
    QTest::newRow("14 pt") << 14;
}

// The File page's figures grow from the placeholders to those of a 1.5 TB file in kilobytes:
// the window keeps its width and its least width.
void WindowStateTest::windowKeepsItsWidthAsTheFiguresChange() {
    QFETCH(int, points);
    const QFont toolkitFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    const auto restore = qScopeGuard([&] { QApplication::setFont(toolkitFont); });
    TempDir dir;
    const std::string big = dir.Path("big.img");
    { std::ofstream(big).close(); }
    // A sparse file; a system that cannot make one that large here (wine on some disks
    // answers "File too large") cannot show the figures either.
    std::error_code error;
    std::filesystem::resize_file(big, std::int64_t{1500000000000}, error);
    if (error)
        QSKIP(qPrintable("no sparse file of 1.5 TB here: " +
                         QString::fromStdString(error.message())));
    WindowFixture w;
    Window& f = *w.view;
    f.PageControlMain->setCurrentIndex(TFormMain::SplitPageIndex);
    f.PageControlMode->setCurrentIndex(SplitPage::FileMode);
    f.form.resize(f.form.minimumSize());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    QCoreApplication::sendPostedEvents();
    const int least = f.form.minimumWidth();
    const int width = f.form.width();
    f.ComboBoxSizeType->setCurrentIndex(0); // KB
    f.FormDropFiles({QString::fromStdString(big)});
    QCOMPARE(f.LabelInfoMB->text(), QStringLiteral("equal parts of 750000.000 MB each"));
    QCOMPARE(f.LabelInfoParts->text(), QStringLiteral("999 parts to generate."));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(f.form.minimumWidth(), least);
    QCOMPARE(f.form.width(), width);
    // Whole, not cut.
    QVERIFY(f.LabelInfoMB->width() >= f.LabelInfoMB->sizeHint().width());
    QVERIFY(f.LabelInfoParts->width() >= f.LabelInfoParts->sizeHint().width());
}

// ---- Drops ---------------------------------------------------------------------------------

void WindowStateTest::dragIsRefusedWhereNoFilesAreTaken_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Join") << int(TFormMain::JoinPageIndex) << true;
    QTest::newRow("Split") << int(TFormMain::SplitPageIndex) << true;
    QTest::newRow("Settings") << int(TFormMain::SettingsPageIndex) << false;
    QTest::newRow("About") << int(TFormMain::AboutPageIndex) << false;
}

void WindowStateTest::dragIsRefusedWhereNoFilesAreTaken() {
    QFETCH(int, page);
    QFETCH(bool, accepted);
    TempDir dir;
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.PageControlMain->setCurrentIndex(page);
    const std::unique_ptr<QMimeData> data(
        FilesData({QString::fromStdString(dir.Write("a.txt", "abc"))}));
    const QPoint at = f.form.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    enter.ignore();
    QCoreApplication::sendEvent(&f.form, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) {
        // Qt moves a drag on only over the widget that took its entry.
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        move.ignore();
        QCoreApplication::sendEvent(&f.form, &move);
        QVERIFY(move.isAccepted());
    }
    QVERIFY(w.messages.isEmpty());
}

void WindowStateTest::dropReturnsBeforeItsFilesAndMessage_data() {
    QTest::addColumn<bool>("onTheList"); // dropped on the join list, or elsewhere on the page
    QTest::newRow("on the page") << false;
    QTest::newRow("on the list") << true;
}

// Files and a folder dropped on the Join page: the drop returns at once, and then the
// files are added and the folder refused.
void WindowStateTest::dropReturnsBeforeItsFilesAndMessage() {
    QFETCH(bool, onTheList);
    TempDir dir;
    std::filesystem::create_directory(dir.Path("folder"));
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.PageControlMain->setCurrentIndex(TFormMain::JoinPageIndex);
    const std::unique_ptr<QMimeData> data(
        FilesData({QString::fromStdString(dir.Write("a.txt", "abc")),
                   QString::fromStdString(dir.Path("folder"))}));
    QWidget* target = onTheList ? f.ListViewFiles->viewport() : static_cast<QWidget*>(&f.form);
    // The drop goes where the drag entered, as Qt sends it.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(w.messages.isEmpty());
    QCOMPARE(f.ListViewFiles->topLevelItemCount(), 0);
    QTRY_COMPARE(w.messages, QStringList{"Folders are not accepted"});
    QCOMPARE(f.ListViewFiles->topLevelItemCount(), 1);
}

QTEST_MAIN(WindowStateTest)
#include "window_state_test.moc"
