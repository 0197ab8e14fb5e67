// The File page of the Split tab: the analysis of a loaded file (spin edit bounds, the two
// preview labels, the status text, the group box) for files of every size class, and the
// Split button with the real split engine.
#include "gui_test_support.h"

#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <filesystem>

using namespace trevo;
using namespace trevo::test;

namespace {

// The values double as row numbers of ComboBoxSizeType: the tests pass them to setCurrentIndex, so
// their order must stay that of the combo box. KB, MB and GB count in powers of 1000, KiB, MiB and
// GiB in powers of 1024.
enum Unit { KB, KiB, MB, MiB, GB, GiB };

// A window showing the File page of the Split tab.
struct FilePage {
    // The two tab indexes select the Split tab and its File page. The window is not shown here, so
    // a test that depends on visibility or keyboard focus calls show() itself.
    FilePage() {
        f.PageControlMain->setCurrentIndex(1);
        f.PageControlMode->setCurrentIndex(1);
    }
    // Puts values into the controls without running the analysis, as they stand before a
    // file is loaded.
    void SetControls(int parts, int unit, int size) {
        // The blockers hold back the change signals until the function returns, while the controls
        // still take their new values. The analysis therefore first runs when the test loads its
        // file.
        const QSignalBlocker b1(f.SpinEditParts), b2(f.SpinEditSize), b3(f.ComboBoxSizeType);
        f.SpinEditParts->setValue(parts);
        f.ComboBoxSizeType->setCurrentIndex(unit);
        f.SpinEditSize->setValue(size);
    }
    // A file of the given size (sparse) in the temporary folder.
    QString MakeFile(const std::string& name, std::int64_t size) {
        // resize_file needs an existing file, so an empty one is written first and then extended.
        // No content is written, which keeps sizes such as 5000000000 bytes practical, and the
        // file reads back as zeros. Tests that compare content write PatternBytes instead.
        const std::string path = dir.Path(name);
        WriteAll(path, "");
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        return QString::fromStdString(path);
    }
    // The answer has to be queued before the click, because the click opens the dialog and runs
    // the analysis before it returns. The path need not exist: failedAnalysis passes a missing
    // file this way.
    void LoadThroughButton(const QString& path) {
        FileDialogs::QueueAnswer({path});
        QTest::mouseClick(f.BitBtnLoadFile, Qt::LeftButton);
    }

    // Order matters: f is bound to the window inside w, so w must be constructed before it.
    // Destruction runs in reverse, so the window is gone before its temporary folder is.
    TempDir dir;
    WindowFixture w;
    Window& f = *w.view;
};

// Sets the default locale for one test and puts the previous one back.
struct DefaultLocale {
    // By the time this body runs, the member previous already holds the old default, so replacing
    // it here loses nothing.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous); }
    // A default-constructed QLocale is a copy of the current default locale, and members are
    // initialised before the constructor body. That is how the old locale is captured without an
    // explicit assignment.
    QLocale previous;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name. The test body runs once per row and builds a new FilePage each
// time, so no control values or files carry over between rows.
class SplitPageTest : public QObject {
    Q_OBJECT

  private slots:
    void analysisOfALoadedFile_data();
    void analysisOfALoadedFile();
    void dropLoadsAndDefaultsTheOutputFolder();
    void failedAnalysis_data();
    void failedAnalysis();
    void unitChangesOnALargeFile();
    void commaDecimalSeparator();
    void sizeIsReadAgainOnEveryChange();

    void splitWithNoFileIsRefused();
    void splitOfAFileGoneSinceItWasLoadedIsRefusedAndLogged_data();
    void splitOfAFileGoneSinceItWasLoadedIsRefusedAndLogged();
    void splitWritesPartsWhoseConcatenationIsTheFile_data();
    void splitWritesPartsWhoseConcatenationIsTheFile();
    void typedValueBelowTheMinimumIsCorrectedAndUsed_data();
    void typedValueBelowTheMinimumIsCorrectedAndUsed();
    void splitAfterASizeInEachUnit_data();
    void splitAfterASizeInEachUnit();
    void groupBoxIsEnabledAfterAnExtraction();
};

// The first four columns are the file size and the controls before loading, the others what the
// analysis must leave. The expected values follow from three roundings up: bytes per part at the
// maximum part count, that figure in the chosen unit as the size minimum, and the file size
// divided by the chosen part size. The maximum part count is the smaller of 999 and the file size
// in bytes.
void SplitPageTest::analysisOfALoadedFile_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("sizeBefore");
    QTest::addColumn<int>("partsMax");
    QTest::addColumn<int>("partsAfter");
    QTest::addColumn<QString>("infoMB");
    QTest::addColumn<int>("sizeMin");
    QTest::addColumn<int>("sizeAfter");
    QTest::addColumn<QString>("infoParts");
    // 10000000 bytes in 2 parts are 5.000 MB each, and at 1 MB a part they make 10 parts.
    QTest::newRow("10 MB in MB") << qint64(10000000) << 2 << int(MB) << 1 << 999 << 2 << "5.000"
                                 << 1 << 1 << "10";
    // The last part may be shorter: 10000000 / 3000000 is 3.33, so a fourth part takes the
    // remaining 1000000 bytes.
    QTest::newRow("10 MB, 3 parts, 3 MB")
        << qint64(10000000) << 3 << int(MB) << 3 << 999 << 3 << "3.333" << 1 << 3 << "4";
    // The equal parts are shown in units of 1000000 bytes even when MiB is selected: 123456789 / 4
    // gives 30.864. The part count does use MiB: 123456789 / 10485760 is 11.8, so 12 parts.
    QTest::newRow("123456789 in MiB")
        << qint64(123456789) << 4 << int(MiB) << 10 << 999 << 4 << "30.864" << 1 << 10 << "12";
    // 5000000000 / 999 rounds up to 5005006 bytes, which rounds up to 5006 KB. The old size of 1
    // KB would need 5000000 parts, so it is lifted to 5006, and 5000000000 / 5006000 then rounds
    // up to 999 parts.
    QTest::newRow("5 GB in KB lifts the size") << qint64(5000000000) << 7 << int(KB) << 1 << 999
                                               << 7 << "714.286" << 5006 << 5006 << "999";
    // With fewer than 999 bytes the size itself is the upper bound, since a part holds at least
    // one byte. Ten bytes allow 10 parts at most.
    QTest::newRow("10 bytes") << qint64(10) << 6 << int(KB) << 1 << 10 << 6 << "0.000" << 1 << 1
                              << "1";
    // The smallest size that can be split: minimum and maximum of the part count are both 2.
    QTest::newRow("2 bytes") << qint64(2) << 2 << int(MB) << 1 << 2 << 2 << "0.000" << 1 << 1
                             << "1";
    // The rows for 998 and 999 bytes stand on either side of the point where the limit of 999
    // takes over from the file size.
    QTest::newRow("998 bytes") << qint64(998) << 2 << int(KB) << 1 << 998 << 2 << "0.000" << 1 << 1
                               << "1";
    QTest::newRow("999 bytes") << qint64(999) << 999 << int(KB) << 1 << 999 << 999 << "0.000" << 1
                               << 1 << "1";
    // The maximum drops to 100, which pulls the 500 in the control down to 100 as well. The label
    // must be worked out from the corrected count.
    QTest::newRow("100 bytes pull 500 parts down")
        << qint64(100) << 500 << int(MB) << 1 << 100 << 100 << "0.000" << 1 << 1 << "1";
    QTest::newRow("999 parts of 500 MB")
        << qint64(500000000) << 999 << int(GB) << 1 << 999 << 999 << "0.501" << 1 << 1 << "1";
    QTest::newRow("5000 bytes in KiB")
        << qint64(5000) << 2 << int(KiB) << 2 << 999 << 2 << "0.003" << 1 << 2 << "3";
    // 5368709121 is 5 GiB plus one byte, so that single byte needs a sixth part. A size cut to 32
    // bits or a division rounded down would give another count.
    QTest::newRow("size above 32 bits in GiB")
        << qint64(5368709121) << 2 << int(GiB) << 1 << 999 << 2 << "2684.355" << 1 << 1 << "6";
}

void SplitPageTest::analysisOfALoadedFile() {
    QFETCH(qint64, size);
    QFETCH(int, parts);
    QFETCH(int, unit);
    QFETCH(int, sizeBefore);
    QFETCH(int, partsMax);
    QFETCH(int, partsAfter);
    QFETCH(QString, infoMB);
    QFETCH(int, sizeMin);
    QFETCH(int, sizeAfter);
    QFETCH(QString, infoParts);
    FilePage p;
    // The values go in before the file is loaded, so the checks below show what loading does to
    // existing input.
    p.SetControls(parts, unit, sizeBefore);
    const QString path = p.MakeFile("movie.avi", size);

    p.LoadThroughButton(path);

    QCOMPARE(FileDialogs::LastTitle(), QStringLiteral("Load any file to split"));
    QVERIFY2(p.w.messages.isEmpty(), qPrintable(p.w.messages.join('\n')));
    QCOMPARE(p.f.EditLoadSplitFile->text(), path);
    // The status names the file without its folder and gives the exact byte count, while the edit
    // field holds the full path.
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Size of movie.avi : %1 bytes").arg(size));
    QCOMPARE(p.f.SpinEditParts->minimum(), 2);
    QCOMPARE(p.f.SpinEditParts->maximum(), partsMax);
    QCOMPARE(p.f.SpinEditParts->value(), partsAfter);
    QCOMPARE(p.f.LabelInfoMB->text(), QStringLiteral("equal parts of %1 MB each").arg(infoMB));
    QCOMPARE(p.f.SpinEditSize->minimum(), sizeMin);
    // The upper bound of the part size is the same in every row; only the lower bound follows the
    // file and the unit.
    QCOMPARE(p.f.SpinEditSize->maximum(), 999999999);
    QCOMPARE(p.f.SpinEditSize->value(), sizeAfter);
    QCOMPARE(p.f.LabelInfoParts->text(), QStringLiteral("%1 parts to generate.").arg(infoParts));
    QVERIFY(p.f.GroupBoxSplitEvery->isEnabled());
    // Loading through the button leaves the output folder alone.
    QVERIFY(p.f.EditOutputPath->text().isEmpty());
}

// FormDropFiles is called directly, without drag events. Unlike loading through the button, a drop
// also fills the output folder with the folder of the file. The labels rest on the window's
// starting values of 2 parts and 1 MB: 10000000 bytes give 5.000 MB each, or 10 parts.
void SplitPageTest::dropLoadsAndDefaultsTheOutputFolder() {
    FilePage p;
    const QString path = p.MakeFile("movie.avi", 10000000);
    p.f.FormDropFiles({path});
    QVERIFY(p.w.messages.isEmpty());
    QCOMPARE(p.f.EditLoadSplitFile->text(), path);
    QCOMPARE(p.f.EditOutputPath->text(), QString::fromStdString(p.dir.Folder()));
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Size of movie.avi : 10000000 bytes"));
    QCOMPARE(p.f.LabelInfoMB->text(), QStringLiteral("equal parts of 5.000 MB each"));
    QCOMPARE(p.f.LabelInfoParts->text(), QStringLiteral("10 parts to generate."));
    QVERIFY(p.f.GroupBoxSplitEvery->isEnabled());
}

// An empty file and a missing one fail alike, before the status is written. One byte is a valid
// size, so the status already names the file when the split is refused for want of a second byte.
void SplitPageTest::failedAnalysis_data() {
    QTest::addColumn<qint64>("size"); // -1: no such file
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    const QString noSize = QStringLiteral("Could not calculate the filesize");
    QTest::newRow("empty file") << qint64(0) << "previous" << noSize;
    QTest::newRow("missing file") << qint64(-1) << "previous" << noSize;
    QTest::newRow("one byte") << qint64(1) << "Size of tiny : 1 bytes"
                              << "File too small to be splitted";
}

void SplitPageTest::failedAnalysis() {
    QFETCH(qint64, size);
    QFETCH(QString, status);
    QFETCH(QString, message);
    FilePage p;
    // A file analysed before: its bounds and labels stay after the failure.
    p.SetControls(2, MB, 1);
    // A successful load first enables the group box and sets a part maximum of 10. Without it, the
    // later checks could not tell a group box that was disabled from one that was never enabled.
    p.LoadThroughButton(p.MakeFile("before", 10));
    QVERIFY(p.f.GroupBoxSplitEvery->isEnabled());
    // A marker text: if it is still there after the failure, the analysis did not touch the
    // status.
    p.f.SetStatus("previous");

    // For a negative size only the path is formed and no file is created.
    const QString path =
        size < 0 ? QString::fromStdString(p.dir.Path("tiny")) : p.MakeFile("tiny", size);
    p.LoadThroughButton(path);

    QCOMPARE(p.w.messages, QStringList{message});
    QCOMPARE(p.f.StatusPanel->text(), status);
    QVERIFY(!p.f.GroupBoxSplitEvery->isEnabled());
    // The field takes the new path even though the analysis failed, while the bounds and labels
    // below still belong to the file of 10 bytes.
    QCOMPARE(p.f.EditLoadSplitFile->text(), path);
    QCOMPARE(p.f.SpinEditParts->maximum(), 10);
    QCOMPARE(p.f.LabelInfoMB->text(), QStringLiteral("equal parts of 0.000 MB each"));
    QCOMPARE(p.f.LabelInfoParts->text(), QStringLiteral("1 parts to generate."));
}

// Changing the unit alone must run the analysis again. The steps build on each other, as each one
// starts from the size value that the one before left in the control.
void SplitPageTest::unitChangesOnALargeFile() {
    FilePage p;
    p.SetControls(2, GB, 1);
    p.LoadThroughButton(p.MakeFile("movie.avi", 5000000000));
    QCOMPARE(p.f.SpinEditSize->value(), 1);
    QCOMPARE(p.f.LabelInfoParts->text(), QStringLiteral("5 parts to generate."));

    p.f.ComboBoxSizeType->setCurrentIndex(KB);
    QCOMPARE(p.f.SpinEditSize->minimum(), 5006);
    QCOMPARE(p.f.SpinEditSize->value(), 5006);
    QCOMPARE(p.f.LabelInfoParts->text(), QStringLiteral("999 parts to generate."));

    // The minimum falls again, the value stays where it was lifted to.
    p.f.ComboBoxSizeType->setCurrentIndex(GB);
    QCOMPARE(p.f.SpinEditSize->minimum(), 1);
    QCOMPARE(p.f.SpinEditSize->value(), 5006);
    // 5006 now counts in GB, far more than the file holds, so a single part remains.
    QCOMPARE(p.f.LabelInfoParts->text(), QStringLiteral("1 parts to generate."));

    // A value typed below the minimum cannot stay there.
    p.f.ComboBoxSizeType->setCurrentIndex(KiB);
    QCOMPARE(p.f.SpinEditSize->minimum(), 4888); // CeilDiv(5005006, 1024)
    p.f.SpinEditSize->setValue(1);
    // 4888 KiB are 5005312 bytes, and 5000000000 divided by that rounds up to 999, the highest
    // count allowed.
    QCOMPARE(p.f.SpinEditSize->value(), 4888);
    QCOMPARE(p.f.LabelInfoParts->text(), QStringLiteral("999 parts to generate."));
    QVERIFY(p.w.messages.isEmpty());
}

void SplitPageTest::commaDecimalSeparator() {
    // The locale is set before the window is built, since QLocale::setDefault leaves existing
    // QLocale objects as they are. Declared first, it is also destroyed last, so the old locale
    // returns after the window is gone.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    FilePage p;
    p.SetControls(2, MB, 1);
    p.LoadThroughButton(p.MakeFile("movie.avi", 10000000));
    QCOMPARE(p.f.LabelInfoMB->text(), QStringLiteral("equal parts of 5,000 MB each"));
    // No grouping of thousands, in the label or the status.
    p.f.SpinEditParts->setValue(3);
    p.LoadThroughButton(p.MakeFile("big", 5000000000));
    // 5000000000 bytes in 3 parts are 1666.667 MB. The value exceeds 1000 so that a thousands
    // separator would show up, as in 1.666,667.
    QCOMPARE(p.f.LabelInfoMB->text(), QStringLiteral("equal parts of 1666,667 MB each"));
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Size of big : 5000000000 bytes"));
}

void SplitPageTest::sizeIsReadAgainOnEveryChange() {
    FilePage p;
    p.SetControls(2, MB, 1);
    const QString path = p.MakeFile("movie.avi", 10);
    p.LoadThroughButton(path);
    QCOMPARE(p.f.SpinEditParts->maximum(), 10);
    // The file grows behind the window's back, from 10 to 10000000 bytes, with nothing to tell the
    // window about it.
    std::filesystem::resize_file(path.toStdString(), 10000000);
    // 4 lies within the old maximum of 10 and differs from the current 2, so the control accepts
    // it and reports a change. That change makes the analysis read the size again and raise the
    // maximum to 999.
    p.f.SpinEditParts->setValue(4);
    QCOMPARE(p.f.SpinEditParts->maximum(), 999);
    QCOMPARE(p.f.LabelInfoMB->text(), QStringLiteral("equal parts of 2.500 MB each"));
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Size of movie.avi : 10000000 bytes"));
}

void SplitPageTest::splitWithNoFileIsRefused() {
    FilePage p;
    // The window must be visible at the start, or the last check of this test would mean nothing.
    // With the close option ticked, that check shows that a refused split does not count as done
    // and leaves the window open.
    p.f.show();
    p.f.CheckBoxCloseWhenDone->setChecked(true);
    p.f.SetStatus("before");
    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("before"));
    QCOMPARE(p.w.messages, QStringList{"Please load a file to split"});
    QCOMPARE(PlainCaption(p.f.BitBtnSplit->text()), QStringLiteral("Split"));
    QVERIFY(p.f.BitBtnSplit->isEnabled());
    QVERIFY(!p.f.IsRunning(JobSlot::Split));
    for (QWidget* side :
         {static_cast<QWidget*>(p.f.BitBtnLoadLOFix), static_cast<QWidget*>(p.f.BitBtnLoadFile),
          static_cast<QWidget*>(p.f.BitBtnOutputPath), static_cast<QWidget*>(p.f.PageControlMode)})
        QVERIFY(side->isEnabled());
    QVERIFY(p.f.isVisible());
}

// A file that is gone when Split is pressed: the job is refused with the system's reason and
// writes nothing but its log, when the log is on, which says why.
void SplitPageTest::splitOfAFileGoneSinceItWasLoadedIsRefusedAndLogged_data() {
    QTest::addColumn<bool>("log");
    QTest::newRow("with log") << true;
    QTest::newRow("without log") << false;
}

void SplitPageTest::splitOfAFileGoneSinceItWasLoadedIsRefusedAndLogged() {
    QFETCH(bool, log);
    FilePage p;
    // A folder of its own for the output, so that listing it shows exactly what the job wrote and
    // not the input.
    TempDir out;
    const std::string input = p.dir.Write("movie.avi", PatternBytes(10000));
    p.f.EditOutputPath->setText(QString::fromStdString(out.Folder()));
    p.f.CheckBoxGenerateLog->setChecked(log);
    p.LoadThroughButton(QString::fromStdString(input));
    // The file goes only after the analysis has succeeded, so the failure arises in the split
    // itself and not in loading.
    std::filesystem::remove(input);

    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);

    // The same text is expected in the message and as the last line of the log: the full path
    // followed by the system's reason.
    const QString reason = QString::fromStdString(input + ": No such file or directory");
    QCOMPARE(p.w.messages, QStringList{reason});
    QVERIFY(!p.f.IsRunning(JobSlot::Split));
    QCOMPARE(PlainCaption(p.f.BitBtnSplit->text()), QStringLiteral("Split"));
    if (log) {
        QCOMPARE(LogMessages(out.Path("Split.log")),
                 (std::vector<std::string>{"Start splitting " + input + " into " + out.Folder(),
                                           reason.toStdString()}));
        QCOMPARE(NamesIn(out.Folder()), std::vector<std::string>{"Split.log"});
    } else {
        QVERIFY(NamesIn(out.Folder()).empty());
    }
}

void SplitPageTest::splitWritesPartsWhoseConcatenationIsTheFile_data() {
    QTest::addColumn<bool>("outputFolderSet");
    QTest::newRow("into the output folder") << true;
    QTest::newRow("no output folder: beside the file") << false;
}

void SplitPageTest::splitWritesPartsWhoseConcatenationIsTheFile() {
    QFETCH(bool, outputFolderSet);
    FilePage p;
    TempDir out;
    const std::string bytes = PatternBytes(10000);
    const QString input = QString::fromStdString(p.dir.Write("movie.avi", bytes));
    if (outputFolderSet)
        p.f.EditOutputPath->setText(QString::fromStdString(out.Folder()));
    p.LoadThroughButton(input);
    p.f.RadioButtonSplitEqually->setChecked(true);
    p.f.SpinEditParts->setValue(3);

    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);

    QVERIFY2(p.w.messages.isEmpty(), qPrintable(p.w.messages.join('\n')));
    // A reference to whichever folder should hold the parts. With no output folder set, that is
    // the folder of the input file.
    const TempDir& target = outputFolderSet ? out : p.dir;
    std::string joined;
    for (const char* name : {"movie.avi.001", "movie.avi.002", "movie.avi.003"})
        joined += ReadAll(target.Path(name));
    // 10000 does not divide by 3, so the part size is rounded up from 3333.3 to 3334 bytes.
    QCOMPARE(ReadAll(target.Path("movie.avi.001")).size(), std::size_t{3334});
    QVERIFY(joined == bytes);
    QVERIFY(!std::filesystem::exists(target.Path("movie.avi.004")));
    QVERIFY(!std::filesystem::exists(target.Path("Split.log")));
    if (outputFolderSet)
        QVERIFY(!std::filesystem::exists(p.dir.Path("movie.avi.001")));
    // Falling back to the input's folder must not write that folder into the field: an empty field
    // stays empty.
    QCOMPARE(p.f.EditOutputPath->text(),
             outputFolderSet ? QString::fromStdString(out.Folder()) : QString());
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Split done"));
    QCOMPARE(PlainCaption(p.f.BitBtnSplit->text()), QStringLiteral("Split"));
    QVERIFY(p.f.BitBtnSplit->isEnabled());
    QVERIFY(p.f.GroupBoxSplitEvery->isEnabled());
}

// What the field shows, the preview and the split must agree: a value typed below the bound
// that the file sets is corrected, visibly, before it is used.
void SplitPageTest::typedValueBelowTheMinimumIsCorrectedAndUsed_data() {
    QTest::addColumn<bool>("leaveFieldFirst");
    QTest::newRow("Split pressed while typing") << false;
    QTest::newRow("field left, then Split") << true;
}

void SplitPageTest::typedValueBelowTheMinimumIsCorrectedAndUsed() {
    QFETCH(bool, leaveFieldFirst);
    FilePage p;
    TempDir out;
    p.f.show();
    // Typing and leaving a field depend on keyboard focus, which a widget gets only in the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&p.f.form));
    p.f.EditOutputPath->setText(QString::fromStdString(out.Folder()));
    const std::string bytes = PatternBytes(5000000);
    p.LoadThroughButton(QString::fromStdString(p.dir.Write("data", bytes)));
    QTest::mouseClick(p.f.RadioButtonSplitAfterX, Qt::LeftButton);
    p.f.ComboBoxSizeType->setCurrentIndex(KB);
    // 5000000 bytes in at most 999 parts: at least 6 KB a part.
    QCOMPARE(p.f.SpinEditSize->minimum(), 6);

    p.f.SpinEditSize->setFocus();
    // With the old text selected, the typed digit replaces it. Otherwise the 1 would join the
    // digits already there and could form a value above the minimum.
    p.f.SpinEditSize->selectAll();
    QTest::keyClicks(p.f.SpinEditSize, QStringLiteral("1"));
    QCOMPARE(p.f.SpinEditSize->text(), QStringLiteral("1")); // typed, not yet taken
    // Moving the focus ends the editing, so the correction comes before the click. In the other
    // row the field still holds the unaccepted 1 when Split is pressed, and the press itself has
    // to bring the correction about.
    if (leaveFieldFirst)
        p.f.SpinEditParts->setFocus();
    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);

    QCOMPARE(p.f.SpinEditSize->text(), QStringLiteral("6"));
    QCOMPARE(p.f.SpinEditSize->value(), 6);
    // 5000000 / 6000 is 833.3, so 834 parts, the last with 2000 bytes. The files checked below
    // must agree with this preview; at the typed 1 KB there would be 5000.
    QCOMPARE(p.f.LabelInfoParts->text(), QStringLiteral("834 parts to generate."));
    QVERIFY(std::filesystem::exists(out.Path("data.834")));
    QVERIFY(!std::filesystem::exists(out.Path("data.835")));
    QCOMPARE(static_cast<qint64>(FileSizeOf(out.Path("data.001"))), qint64(6000));
}

// The expected sizes are full parts followed by the rest, as in 5000 = 2048 + 2048 + 904. A file
// smaller than one part gives a single part of its own size.
void SplitPageTest::splitAfterASizeInEachUnit_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QList<qint64>>("parts");
    QTest::newRow("3 KB") << int(KB) << 3 << qint64(7000) << QList<qint64>{3000, 3000, 1000};
    QTest::newRow("2 KiB") << int(KiB) << 2 << qint64(5000) << QList<qint64>{2048, 2048, 904};
    QTest::newRow("1 MB") << int(MB) << 1 << qint64(2500000)
                          << QList<qint64>{1000000, 1000000, 500000};
    QTest::newRow("1 MiB") << int(MiB) << 1 << qint64(1048577) << QList<qint64>{1048576, 1};
    QTest::newRow("1 GB, a smaller file") << int(GB) << 1 << qint64(1234) << QList<qint64>{1234};
    QTest::newRow("1 GiB, a smaller file") << int(GiB) << 1 << qint64(10) << QList<qint64>{10};
}

void SplitPageTest::splitAfterASizeInEachUnit() {
    QFETCH(int, unit);
    QFETCH(int, size);
    QFETCH(qint64, fileSize);
    QFETCH(QList<qint64>, parts);
    FilePage p;
    TempDir out;
    const std::string bytes = PatternBytes(static_cast<std::size_t>(fileSize));
    p.f.EditOutputPath->setText(QString::fromStdString(out.Folder()));
    p.LoadThroughButton(QString::fromStdString(p.dir.Write("data", bytes)));
    // As a user does: pick the mode, the unit, then type the size.
    QTest::mouseClick(p.f.RadioButtonSplitAfterX, Qt::LeftButton);
    p.f.ComboBoxSizeType->setCurrentIndex(unit);
    // The unit is already set here because the minimum for the size depends on it. All files in
    // the table are small enough for a minimum of 1, so each size is taken unchanged.
    p.f.SpinEditSize->setValue(size);

    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);

    QVERIFY2(p.w.messages.isEmpty(), qPrintable(p.w.messages.join('\n')));
    std::string joined;
    for (int i = 0; i < parts.size(); ++i) {
        // The fixed two zeros suit single-digit part numbers only. As the check after the loop
        // looks for one number more, a row may list at most 8 parts.
        const std::string part = out.Path("data.00" + std::to_string(i + 1));
        QCOMPARE(static_cast<qint64>(FileSizeOf(part)), parts[i]);
        joined += ReadAll(part);
    }
    QVERIFY(!std::filesystem::exists(out.Path("data.00" + std::to_string(parts.size() + 1))));
    QVERIFY(joined == bytes);
}

void SplitPageTest::groupBoxIsEnabledAfterAnExtraction() {
    FilePage p;
    TempDir out;
    const std::string set = WriteLofx(p.dir, "set.lofx", BuildLofSet({Hashed("a.txt", "abc")}));
    p.f.PageControlMode->setCurrentIndex(0);
    p.f.EditLoadLOFix->setText(QString::fromStdString(set));
    p.f.EditOutputPath->setText(QString::fromStdString(out.Folder()));
    // The group box starts out disabled and no file is loaded for splitting in this test, so only
    // the extraction can have enabled it at the end.
    QVERIFY(!p.f.GroupBoxSplitEvery->isEnabled());

    // The same button serves both pages: with the first page of the Split tab selected, it
    // extracts the loaded set and does not split a file.
    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);

    QVERIFY2(p.w.messages.isEmpty(), qPrintable(p.w.messages.join('\n')));
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Split done"));
    QVERIFY(p.f.GroupBoxSplitEvery->isEnabled());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below, after the class is complete.
QTEST_MAIN(SplitPageTest)
#include "split_page_test.moc"
