// Paths as the window receives them from outside: file URLs in a drop event, as a file
// manager or Explorer sends them, and the selection of a file or folder dialog, with names
// from several scripts. What the widgets show and what the jobs open must both be the file
// that was dropped or chosen.
#include "gui_test_support.h"

#include "platform/platform_text.h"
#include "temp_dir.h"

#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <filesystem>

using namespace trevo;
using namespace trevo::test;

namespace {

// A drag of these URLs that enters target and is dropped at its middle, delivered as the
// window system delivers it.
void DropUrls(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint middle(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The window takes the files once the drop has returned to the program that dragged.
    QCoreApplication::processEvents();
}

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

class PathRoutesTest : public QObject {
    Q_OBJECT

  private slots:
    void droppedFilesAreListedAsTheSystemNamesThem_data();
    void droppedFilesAreListedAsTheSystemNamesThem();
    void onlyLocalFilesOfADropAreTaken();
#ifndef Q_OS_WIN
    void aDroppedFileOfAnotherHostKeepsItsHost();
#endif
    void chosenFilesAreListedWithTheirSizes();
    void chosenFileAndFolderCarryTheSplit_data();
    void chosenFileAndFolderCarryTheSplit();
};

void PathRoutesTest::droppedFilesAreListedAsTheSystemNamesThem_data() {
    QTest::addColumn<bool>("ontoTheList"); // else onto the window
    QTest::addColumn<QString>("name");
    for (const bool list : {false, true}) {
        const char* where = list ? "list" : "window";
        QTest::addRow("%s: ASCII", where) << list << QStringLiteral("plain file.txt");
        QTest::addRow("%s: Greek", where) << list << QStringLiteral("Γιώργος 1.txt");
        QTest::addRow("%s: accented", where) << list << QStringLiteral("José é.txt");
        QTest::addRow("%s: emoji", where) << list << QStringLiteral("party 🎉.txt");
    }
}

void PathRoutesTest::droppedFilesAreListedAsTheSystemNamesThem() {
    QFETCH(bool, ontoTheList);
    QFETCH(QString, name);
    TempDir dir;
    const std::string path = dir.Write(name.toStdString(), "12345");
    const std::string second = dir.Write("b.bin", "xy");
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.PageControlMain->setCurrentIndex(0);
    QWidget* target = ontoTheList ? f.ListViewFiles->viewport() : static_cast<QWidget*>(&f.form);
    DropUrls(target, {QUrl::fromLocalFile(Text(path)), QUrl::fromLocalFile(Text(second))});

    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('\n')));
    QCOMPARE(f.ListViewFiles->topLevelItemCount(), 2);
    QCOMPARE(f.ListViewFiles->topLevelItem(0)->text(0), Text(path));
    QCOMPARE(f.ListViewFiles->topLevelItem(0)->text(1), QStringLiteral("5"));
    QCOMPARE(f.ListViewFiles->topLevelItem(1)->text(0), Text(second));
    QCOMPARE(f.ListViewFiles->topLevelItem(1)->text(1), QStringLiteral("2"));
    QCOMPARE(f.JoinRows().Row(0).Path, path);
}

void PathRoutesTest::onlyLocalFilesOfADropAreTaken() {
    TempDir dir;
    const std::string path = dir.Write("Ωμέγα.lofx", std::string(8, '\0')); // an empty set
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.PageControlMain->setCurrentIndex(1);
    f.PageControlMode->setCurrentIndex(0);
    // A page of a web browser beside the file: one LOFx is dropped, not two files.
    DropUrls(&f.form,
             {QUrl(QStringLiteral("https://example.com/x.lofx")), QUrl::fromLocalFile(Text(path))});
    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('\n')));
    QCOMPARE(f.EditLoadLOFix->text(), Text(path));
    QCOMPARE(f.EditOutputPath->text(), Text(dir.Folder()));
    QCOMPARE(f.StatusPanel->text(), QStringLiteral("Reading LOFx done"));
}

#ifndef Q_OS_WIN
// A file of a network share reaches the list with its host, not as a local path of the
// same name.
void PathRoutesTest::aDroppedFileOfAnotherHostKeepsItsHost() {
    WindowFixture w;
    Window& f = *w.view;
    f.PageControlMain->setCurrentIndex(0);
    DropUrls(&f.form, {QUrl(QStringLiteral("file://server.invalid/share/a.txt"))});
    QCOMPARE(f.ListViewFiles->topLevelItemCount(), 1);
    QCOMPARE(f.ListViewFiles->topLevelItem(0)->text(0),
             QStringLiteral("//server.invalid/share/a.txt"));
}
#endif

void PathRoutesTest::chosenFilesAreListedWithTheirSizes() {
    TempDir dir;
    const std::string greek = dir.Write("Γιώργος 1.txt", "abc");
    const std::string accented = dir.Write("José.txt", "abcdefg");
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    FileDialogs::QueueAnswer({Text(greek), Text(accented)});
    QTest::mouseClick(f.BitBtnAdd, Qt::LeftButton);
    QCOMPARE(f.ListViewFiles->topLevelItemCount(), 2);
    QCOMPARE(f.ListViewFiles->topLevelItem(0)->text(0), Text(greek));
    QCOMPARE(f.ListViewFiles->topLevelItem(0)->text(1), QStringLiteral("3"));
    QCOMPARE(f.ListViewFiles->topLevelItem(1)->text(0), Text(accented));
    QCOMPARE(f.ListViewFiles->topLevelItem(1)->text(1), QStringLiteral("7"));
    // The folder the dialog opens at next time is the one chosen from.
    QCOMPARE(QDir(FileDialogs::RememberedFolder(DialogFolder::JoinInputs)).canonicalPath(),
             QDir(Text(dir.Folder())).canonicalPath());
}

void PathRoutesTest::chosenFileAndFolderCarryTheSplit_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("Greek file, accented folder")
        << QStringLiteral("Γιώργος.bin") << QStringLiteral("Café José");
    QTest::newRow("accented file, Greek folder")
        << QStringLiteral("résumé.bin") << QStringLiteral("Φάκελος");
}

// The file and the output folder chosen in the dialogs reach the split: its parts land in
// that folder under the file's name.
void PathRoutesTest::chosenFileAndFolderCarryTheSplit() {
    QFETCH(QString, file);
    QFETCH(QString, folder);
    TempDir dir;
    const std::string bytes = PatternBytes(1000);
    const std::string input = dir.Write(file.toStdString(), bytes);
    const std::string out = dir.Path(folder.toStdString());
    std::filesystem::create_directory(ToPath(out));
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    f.PageControlMain->setCurrentIndex(1);
    f.PageControlMode->setCurrentIndex(1);
    FileDialogs::QueueAnswer({Text(input)});
    QTest::mouseClick(f.BitBtnLoadFile, Qt::LeftButton);
    QCOMPARE(f.EditLoadSplitFile->text(), Text(input));
    QCOMPARE(f.StatusPanel->text(), QStringLiteral("Size of %1 : 1000 bytes").arg(file));
    FileDialogs::QueueAnswer({Text(out)});
    QTest::mouseClick(f.BitBtnOutputPath, Qt::LeftButton);
    f.RadioButtonSplitEqually->setChecked(true);
    f.SpinEditParts->setValue(2);
    QTest::mouseClick(f.BitBtnSplit, Qt::LeftButton);

    QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('\n')));
    QCOMPARE(f.StatusPanel->text(), QStringLiteral("Split done"));
    const std::string name = file.toStdString();
    QVERIFY(ReadAll(out + "/" + name + ".001") + ReadAll(out + "/" + name + ".002") == bytes);
}

QTEST_MAIN(PathRoutesTest)
#include "path_routes_test.moc"
