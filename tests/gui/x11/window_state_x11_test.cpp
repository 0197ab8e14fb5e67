// The window under a real X server with a window manager, at the scale factor the test is
// run with (QT_SCALE_FACTOR): it opens wholly on the screen in every language and font, also
// from a saved place near an edge, and scrolls its pages where the screen is too small; a
// message box opened while a job runs leaves the window at rest behind it once the job ends;
// rows dragged with the mouse go where the list's line shows. With TREVO_SCREENSHOTS naming
// a folder, each page in each language and font is also photographed there.
#include "gui_test_support.h"
#include "mnemonics.h"
#include "temp_dir.h"

#include "text/languages.h"
#include "text/texts.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <fstream>

using namespace trevo;
using namespace trevo::test;

namespace {

// Where a point of the window's logical coordinates is on the X screen, in its pixels.
QPoint OnScreen(QWidget* widget, const QPoint& local) {
    const QPoint logical = widget->mapToGlobal(local);
    return (QPointF(logical) * widget->devicePixelRatioF()).toPoint();
}

// A program folder with the delivered catalogues and a Settings.ini of the given lines.
struct ProgramFolder {
    explicit ProgramFolder(const std::string& settingsLines) {
        std::filesystem::create_directory(dir.Path("lang"));
        for (const char* name : {"default.el.po", "default.it.po", "qt.el.po"}) {
            std::ifstream in(std::string(TREVO_LANG_DIR) + "/" + name, std::ios::binary);
            std::ofstream out(dir.Path(std::string("lang/") + name), std::ios::binary);
            out << in.rdbuf();
        }
        std::ofstream(dir.Path("Settings.ini")) << "[Settings]\n" << settingsLines;
    }
    QString Folder() const { return QString::fromStdString(dir.Folder()); }
    TempDir dir;
};

QString ScaleName() {
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

} // namespace

class WindowStateX11Test : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    // The resource strings are the program's one set: each test ends in English.
    void cleanup() { ResetTexts(); }
    void windowOpensWhollyOnTheScreen_data();
    void windowOpensWhollyOnTheScreen();
    void boxDuringAJobLeavesTheWindowAtRestWhenItEnds();
    void rowsDraggedWithTheMouseGoWhereTheLineShows_data();
    void rowsDraggedWithTheMouseGoWhereTheLineShows();
};

void WindowStateX11Test::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (tests/gui/x11/with_x_server.sh runs this test on one)");
}

void WindowStateX11Test::windowOpensWhollyOnTheScreen_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("place"); // saved window keys; empty: none saved
    const QString none;
    // The bottom right corner, and a place partly off to the left and above, in pixels of
    // the screen as the window sees it.
    const QString corner = QStringLiteral("Left=%1\nTop=%2\n");
    const QString offside = QStringLiteral("Left=-200\nTop=-100\nWidth=500\nHeight=400\n");
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int points : {11, 14}) {
            const QString name = QStringLiteral("%1, %2 pt")
                                     .arg(QLatin1String(kLanguages[language].Code))
                                     .arg(points);
            QTest::newRow(qPrintable(name)) << language << points << none;
            QTest::newRow(qPrintable(name + ", saved in the corner"))
                << language << points << corner;
            QTest::newRow(qPrintable(name + ", saved off the screen"))
                << language << points << offside;
        }
    }
}

void WindowStateX11Test::windowOpensWhollyOnTheScreen() {
    QFETCH(int, language);
    QFETCH(int, points);
    QFETCH(QString, place);
    const QFont toolkitFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    const auto restore = qScopeGuard([&] { QApplication::setFont(toolkitFont); });
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    if (place.contains(QLatin1String("%1")))
        place = place.arg(room.right() - 20).arg(room.bottom() - 20);
    ProgramFolder program("Language=" + std::to_string(language) + "\n" + place.toStdString());
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    // The frame arrives from the window manager after the window is mapped.
    QTRY_VERIFY(f.form.frameGeometry() != f.form.geometry());
    QTRY_VERIFY2(room.contains(f.form.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside %5,%6 %7x%8")
                                .arg(f.form.frameGeometry().x())
                                .arg(f.form.frameGeometry().y())
                                .arg(f.form.frameGeometry().width())
                                .arg(f.form.frameGeometry().height())
                                .arg(room.x())
                                .arg(room.y())
                                .arg(room.width())
                                .arg(room.height())));
    // Every page: what does not fit scrolls, and the page area shows a scroll bar then.
    auto* scroll = f.form.findChild<QScrollArea*>(QStringLiteral("ScrollBoxPages"));
    QVERIFY(scroll);
    const std::pair<int, int> pages[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {3, 0}};
    for (const auto& [page, mode] : pages) {
        f.PageControlMain->setCurrentIndex(page);
        f.PageControlMode->setCurrentIndex(mode);
        QCoreApplication::processEvents();
        const QSize needed = f.PageControlMain->minimumSizeHint();
        const QSize shown = scroll->viewport()->size();
        if (needed.height() > shown.height())
            QVERIFY(scroll->verticalScrollBar()->isVisible());
        if (needed.width() > shown.width())
            QVERIFY(scroll->horizontalScrollBar()->isVisible());
        const QByteArray folder = qgetenv("TREVO_SCREENSHOTS");
        if (!folder.isEmpty() && place.isEmpty()) {
            QTest::qWait(200);
            const QString file = QStringLiteral("%1/scale%2-%3-%4pt-page%5%6.png")
                                     .arg(QString::fromLocal8Bit(folder), ScaleName(),
                                          QLatin1String(kLanguages[language].Code))
                                     .arg(points)
                                     .arg(page)
                                     .arg(page == 1 ? (mode == 0 ? "-lof" : "-file") : "");
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), file});
        }
    }
    QCOMPARE(w.messages, QStringList{});
}

// A close asked for during an extraction shows its box; the job ends behind it, and the
// window is at rest (Split, the side controls back) while the box is still open.
void WindowStateX11Test::boxDuringAJobLeavesTheWindowAtRestWhenItEnds() {
    WindowFixture w;
    Window& f = *w.view;
    MessageBox::SetRecorder({}); // the real boxes
    std::atomic_bool release = false;
    f.ExtractEngine = [&release](const ExtractRequest&, JobProgress& progress, ExtractReport&) {
        progress.BeginJob();
        QDeadlineTimer deadline(20000);
        while (!release && !deadline.hasExpired()) {
            progress.PumpEvents();
            QThread::msleep(2);
        }
        progress.FinishJob(false);
        return JobResult{};
    };
    f.PageControlMain->setCurrentIndex(TFormMain::SplitPageIndex);
    f.PageControlMode->setCurrentIndex(SplitPage::LofMode);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));

    QString boxText;
    bool atRestBehindTheBox = false;
    QTimer::singleShot(100, &f.form, [&] { f.form.close(); });
    QTimer poll;
    poll.setInterval(20);
    QDeadlineTimer giveUp; // set once the box is seen
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (boxText.isEmpty()) {
            boxText = box->text();
            release = true;
            giveUp.setRemainingTime(10000);
        }
        if (PlainCaption(f.BitBtnSplit->text()) == QLatin1String("Split") &&
            f.BitBtnSplit->isEnabled() && f.BitBtnLoadLOFix->isEnabled() &&
            f.BitBtnOutputPath->isEnabled()) {
            atRestBehindTheBox = true;
            box->accept();
        } else if (giveUp.hasExpired()) {
            box->accept();
        }
    });
    poll.start();
    QTest::mouseClick(f.BitBtnSplit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    poll.stop();
    QCOMPARE(boxText, QStringLiteral("Abort split job and try again"));
    QVERIFY(atRestBehindTheBox);
    QVERIFY(f.form.isVisible());
}

void WindowStateX11Test::rowsDraggedWithTheMouseGoWhereTheLineShows_data() {
    QTest::addColumn<int>("row");        // dragged
    QTest::addColumn<int>("over");       // the row released over; -1: below the last row
    QTest::addColumn<bool>("lowerHalf"); // released in the row's lower half
    QTest::addColumn<QString>("after");
    QTest::newRow("first below the last row") << 0 << -1 << false << "bcda*";
    QTest::newRow("first onto the upper half of the third") << 0 << 2 << false << "ba*cd";
    QTest::newRow("first onto the lower half of the third") << 0 << 2 << true << "bca*d";
    QTest::newRow("last onto the upper half of the first") << 3 << 0 << false << "d*abc";
}

// Real presses and moves of the mouse, as a user drags a row.
void WindowStateX11Test::rowsDraggedWithTheMouseGoWhereTheLineShows() {
    QFETCH(int, row);
    QFETCH(int, over);
    QFETCH(bool, lowerHalf);
    QFETCH(QString, after);
    TempDir dir;
    WindowFixture w;
    Window& f = *w.view;
    QStringList paths;
    for (const char* name : {"a", "b", "c", "d"})
        paths << QString::fromStdString(dir.Write(name, "x"));
    f.AddFilesToJoinList(paths);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    QTreeWidget* list = f.ListViewFiles;
    QWidget* viewport = list->viewport();
    const QRect from = list->visualItemRect(list->topLevelItem(row));
    QRect to;
    if (over < 0) {
        const QRect last = list->visualItemRect(list->topLevelItem(3));
        to = QRect(last.left(), last.bottom() + 10, last.width(), 4);
    } else {
        const QRect target = list->visualItemRect(list->topLevelItem(over));
        to = lowerHalf ? QRect(target.left(), target.center().y() + 2, target.width(),
                               target.bottom() - target.center().y() - 2)
                       : QRect(target.left(), target.top(), target.width(),
                               target.center().y() - target.top() - 2);
    }
    // One xdotool run presses, moves in steps and releases, while the window runs the drag
    // (which the toolkit does in an event loop of its own).
    const QPoint start = OnScreen(viewport, from.center());
    const QPoint end = OnScreen(viewport, QPoint(from.center().x(), to.center().y()));
    QStringList input{
        QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
        QStringLiteral("sleep"),     QStringLiteral("0.2"),      QStringLiteral("mousedown"),
        QStringLiteral("1"),         QStringLiteral("sleep"),    QStringLiteral("0.2")};
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = start + (end - start) * step / 10;
        input << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
              << QStringLiteral("sleep") << QStringLiteral("0.05");
    }
    input << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
          << QStringLiteral("1");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), input);
    QVERIFY(xdotool.waitForStarted());
    QString shown;
    const auto rows = [&] {
        shown.clear();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            shown += QFileInfo(item->text(0)).fileName();
            if (item->isSelected())
                shown += QLatin1Char('*');
        }
        return shown;
    };
    QTRY_COMPARE_WITH_TIMEOUT(rows(), after, 10000);
    QTRY_VERIFY(xdotool.state() == QProcess::NotRunning);
    QVERIFY(w.messages.isEmpty());
}

QTEST_MAIN(WindowStateX11Test)
#include "window_state_x11_test.moc"
