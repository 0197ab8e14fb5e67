// The LOF page of the Split tab: loading a LOFi or LOFx by the button or by a drop, the
// extraction info, the output folder button, refused starts of the Split button, and a
// real extraction with its hash report.
#include "gui_test_support.h"

#include "formats/lof_format.h"
#include "lof_fixtures.h"
#include "platform/platform_text.h"
#include "temp_dir.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <filesystem>

using namespace trevo;
using namespace trevo::test;

namespace {

// Drives the extraction page as a user would: a set is written to a temporary folder, loaded by a
// dialog answer or a drop, and extracted by a click on the Split button. LofPage holds the folder
// and the window, TwoFiles builds the small set, and InfoLines gives the text that loading it must
// show. A dialog's answer has to be queued before the click that opens the dialog. The click on
// Split returns once the job has ended, so the checks after it read the widgets, the collected
// messages and the extracted files without waiting.
const std::string kWrongHash = "0123456789ABCDEF0123456789ABCDEF";

// A window showing the LOF page of the Split tab, and a folder for the sets.
struct LofPage {
    // The page has to be chosen first because a drop is routed by the page on show. Index 1 of the
    // main tabs is Split, and index 0 of its inner tabs is LOF.
    LofPage() {
        f.PageControlMain->setCurrentIndex(1);
        f.PageControlMode->setCurrentIndex(0);
    }
    // The callers append a file name straight to this, as in Folder() + "alone.lofi", so it has to
    // end in a path delimiter.
    QString Folder() const { return QString::fromStdString(dir.Folder()); }
    // Writes the set as a LOFi (with its LOF) or a LOFx, after the name's extension.
    QString WriteSet(const std::string& name, const LofSet& set) const {
        // Takes the last four characters: "set.lofx" gives "lofx". The name must have at least
        // four, since with fewer the unsigned subtraction wraps round and substr throws. Just the
        // two spellings below make a LOFx; "set.LoFi" gives "LoFi" and is written as a LOFi with
        // its LOF.
        const std::string ext = name.substr(name.size() - 4);
        const bool lofx = ext == "lofx" || ext == "LOFX";
        return QString::fromStdString(lofx ? WriteLofx(dir, name, set)
                                           : WriteLofiSet(dir, name, set));
    }
    // Splitting an empty string yields a list with one empty string, not an empty list. The case
    // is answered apart, so that isEmpty() and size() tell the real number of lines.
    QStringList Memo() const {
        const QString text = f.MemoSplitInfo->toPlainText();
        return text.isEmpty() ? QStringList{} : text.split('\n');
    }

    // Members are built in this order and destroyed in the reverse one: the window is gone before
    // the folder object that its loaded paths come from.
    TempDir dir;
    WindowFixture w;
    // Bound through w, so it must stay declared after it. The constructor's body already uses it.
    Window& f = *w.view;
};

// The lengths, 3 and 12 bytes, come back in the expected texts as "Size : 3", "Size : 12" and "of
// its 12 bytes". A change here has to be carried over to them.
const std::string kA = "abc";
const std::string kB = "hello, world";

// The first entry has its right hash; the second takes the one given, which lets a test store a
// right hash, a wrong one or kNoHash without touching the data.
LofSet TwoFiles(const std::string& secondHash) {
    return BuildLofSet({Hashed("a.txt", kA), FixtureEntry("b.bin", kB, secondHash)});
}

// Three lines for an entry: its number and name, its size, its hash as stored in the index. Tests
// count on that three when they work out line numbers.
QStringList InfoLines(const std::string& secondHash) {
    return {"[1]a.txt", "Size : 3",  QString::fromStdString("LOFi hash : " + Md5Of(kA)),
            "[2]b.bin", "Size : 12", QString::fromStdString("LOFi hash : " + secondHash)};
}

bool FolderIsEmpty(const TempDir& d) {
    return std::filesystem::is_empty(std::filesystem::path(d.Folder()));
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each one from the slot of the
// same name with _data, once per row. Each run makes its own LofPage, so no window or folder
// carries over from one row to the next.
class ExtractPageTest : public QObject {
    Q_OBJECT

  private slots:
    void loadShowsTheExtractionInfo_data();
    void loadShowsTheExtractionInfo();
    void dialogAnswerOfNeitherKindIsNotRead();
    void cancelledDialogChangesNothing();
    void unreadableSetShowsTheError_data();
    void unreadableSetShowsTheError();
    void lofxTooShortForItsTrailerShowsADamagedIndex();
    void setThatItsDataDoesNotFitIsSaidToBeDamaged_data();
    void setThatItsDataDoesNotFitIsSaidToBeDamaged();

    void outputPathButton_data();
    void outputPathButton();
    void outputPathDialogOpensAtTheCurrentFolder();

    void refusedStartsStayIdle_data();
    void refusedStartsStayIdle();
    void extractionThroughTheButton_data();
    void extractionThroughTheButton();
    void withoutOutputFolderExtractsBesideTheSet();
    void infoShowsItsLastLineAfterAJob();
    void longReportShowsItsEndsAndTheCountBetween();
    void closeWhenDoneClosesAfterTheExtraction();
};

void ExtractPageTest::loadShowsTheExtractionInfo_data() {
    // A row fixes the spelling of the name, the way it is loaded and the output folder found
    // beforehand. The status follows the kind of set and not the spelling: "set.LOFX" still gives
    // "Reading LOFx done".
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byDrop");
    QTest::addColumn<QString>("outputBefore"); // empty: none set
    QTest::addColumn<QString>("status");
    QTest::newRow("LOFi by the button") << "set.lofi" << false << ""
                                        << "Reading LOFi done";
    QTest::newRow("LOFx by the button") << "set.lofx" << false << ""
                                        << "Reading LOFx done";
    QTest::newRow("LOFi by the button, folder kept") << "set.lofi" << false << "/kept/"
                                                     << "Reading LOFi done";
    QTest::newRow("LOFi by a drop") << "set.lofi" << true << ""
                                    << "Reading LOFi done";
    QTest::newRow("upper-case LOFX by a drop, folder kept") << "set.LOFX" << true << "/kept/"
                                                            << "Reading LOFx done";
    QTest::newRow("mixed-case LoFi by the button") << "set.LoFi" << false << ""
                                                   << "Reading LOFi done";
}

void ExtractPageTest::loadShowsTheExtractionInfo() {
    QFETCH(QString, name);
    QFETCH(bool, byDrop);
    QFETCH(QString, outputBefore);
    QFETCH(QString, status);
    LofPage p;
    // With kNoHash as the second hash, the info is expected to print that stored text as it is,
    // like a real hash.
    const QString path = p.WriteSet(name.toStdString(), TwoFiles(std::string(kNoHash)));
    p.f.EditOutputPath->setText(outputBefore);
    // Old text in the info shows that loading replaces it. Were the new lines appended, the exact
    // comparison with InfoLines below would fail.
    p.f.MemoSplitInfo->setPlainText("left from before");

    if (byDrop) {
        p.f.FormDropFiles({path});
    } else {
        // One button and one title serve both kinds of set, so the title says LOFi for the LOFx
        // row too.
        FileDialogs::QueueAnswer({path});
        QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
        QCOMPARE(FileDialogs::LastTitle(), QStringLiteral("Load LOFi file"));
    }

    QVERIFY2(p.w.messages.isEmpty(), qPrintable(p.w.messages.join('\n')));
    QCOMPARE(p.f.EditLoadLOFix->text(), path);
    // The set's own folder is filled in just where the field was empty; a folder already there,
    // "/kept/" in two rows, stays.
    QCOMPARE(p.f.EditOutputPath->text(), outputBefore.isEmpty() ? p.Folder() : outputBefore);
    QCOMPARE(p.Memo(), InfoLines(std::string(kNoHash)));
    // The status names the kind by the extension, whatever its case, and gets its "done" once the
    // info is in.
    QCOMPARE(p.f.StatusPanel->text(), status);
    // Loading is no job.
    QCOMPARE(PlainCaption(p.f.BitBtnSplit->text()), QStringLiteral("Split"));
    QVERIFY(!p.f.IsRunning(JobSlot::Split));
}

void ExtractPageTest::dialogAnswerOfNeitherKindIsNotRead() {
    LofPage p;
    // A LOFi's bytes under another extension: read, it would list an entry.
    const QString path = QString::fromStdString(p.dir.Write("x.txt", TwoFiles(Md5Of(kB)).index));
    // A text no load would write: finding it again at the end proves that the refused file never
    // reached the status line.
    p.f.SetStatus("previous");
    p.f.MemoSplitInfo->setPlainText("left from before");
    FileDialogs::QueueAnswer({path});
    QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
    QCOMPARE(p.w.messages, QStringList{"Please drag and drop a LOFi/LOFx file."});
    // The refusal still empties the info, so the lines of an earlier set cannot be taken for those
    // of the file just chosen.
    QVERIFY(p.Memo().isEmpty());
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("previous"));
}

void ExtractPageTest::cancelledDialogChangesNothing() {
    LofPage p;
    const QString path = p.WriteSet("set.lofi", TwoFiles(Md5Of(kB)));
    FileDialogs::QueueAnswer({path});
    QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
    const QStringList info = p.Memo();
    // Two entries of three lines each. Without this check an empty info before and after the
    // cancel would compare equal and prove nothing.
    QCOMPARE(info.size(), 6);

    // An empty list is how a cancelled dialog answers. The path, folder, info and status must then
    // stay those of the set loaded above.
    FileDialogs::QueueAnswer({});
    QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
    QCOMPARE(p.f.EditLoadLOFix->text(), path);
    QCOMPARE(p.f.EditOutputPath->text(), p.Folder());
    QCOMPARE(p.Memo(), info);
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Reading LOFi done"));
    QVERIFY(p.w.messages.isEmpty());
}

void ExtractPageTest::unreadableSetShowsTheError_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes"); // -1: no such file
    QTest::addColumn<QString>("status");
    QTest::newRow("missing LOFi") << "gone.lofi" << -1 << "Reading LOFi";
    QTest::newRow("missing LOFx") << "gone.lofx" << -1 << "Reading LOFx";
}

void ExtractPageTest::unreadableSetShowsTheError() {
    QFETCH(QString, name);
    QFETCH(int, bytes);
    QFETCH(QString, status);
    LofPage p;
    // A set loaded before: its info must go.
    FileDialogs::QueueAnswer({p.WriteSet("before.lofi", TwoFiles(Md5Of(kB)))});
    QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
    QVERIFY(!p.Memo().isEmpty());

    // Path() gives just the name in the folder; for the rows with -1 no file is made there, and
    // the load has nothing to open.
    const std::string path = p.dir.Path(name.toStdString());
    if (bytes >= 0)
        WriteAll(path, std::string(static_cast<std::size_t>(bytes), 'x'));
    FileDialogs::QueueAnswer({QString::fromStdString(path)});
    QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);

    // One box, with some text in it. The wording is left open here, and the checks below pin down
    // what the page shows.
    QCOMPARE(p.w.messages.size(), 1);
    QVERIFY(!p.w.messages.front().isEmpty());
    QVERIFY(p.Memo().isEmpty());
    // The status stops at "Reading LOFi", without "done": the text set before the reading is not
    // replaced after a failure.
    QCOMPARE(p.f.StatusPanel->text(), status);
    QCOMPARE(p.f.EditLoadLOFix->text(), QString::fromStdString(path));
    // The path field already shows the file that failed, while the output folder is the one filled
    // in by the first load, which is the same temporary folder.
    QCOMPARE(p.f.EditOutputPath->text(), p.Folder());
}

void ExtractPageTest::lofxTooShortForItsTrailerShowsADamagedIndex() {
    // The trailer of a LOFx takes 8 bytes, so 7 is the longest file that cannot hold one, and 0 is
    // the empty file.
    for (const int bytes : {0, 7}) {
        LofPage p;
        const std::string path = p.dir.Path("short.lofx");
        WriteAll(path, std::string(static_cast<std::size_t>(bytes), 'x'));
        FileDialogs::QueueAnswer({QString::fromStdString(path)});
        QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
        // Unlike a missing file, a file that opens but makes no sense raises no box. The damage is
        // told in the info, and the status still ends in "done". No entry was read, hence "after
        // entry 0".
        QCOMPARE(p.w.messages, QStringList{});
        QCOMPARE(p.Memo(), QStringList{QStringLiteral("The index is damaged after entry 0; the "
                                                      "entries after it were not read.")});
        QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Reading LOFx done"));
    }
}

void ExtractPageTest::setThatItsDataDoesNotFitIsSaidToBeDamaged_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keptEntries"); // of the two, in the index
    QTest::addColumn<QString>("addedData");
    QTest::addColumn<bool>("emptyData");
    QTest::addColumn<QStringList>("tail"); // after the entries' lines
    const QString damaged =
        QStringLiteral("The index is damaged after entry %1; the entries after it were not read.");
    // The index lists a.txt alone while the LOF still holds the data of both files. The bytes left
    // over show that entries are missing after entry 1.
    QTest::newRow("LOFi cut at an entry")
        << "set.lofi" << 1 << "" << false << QStringList{damaged.arg(1)};
    // Both entries are listed, and one byte more than they need follows their data: the damage is
    // put after entry 2.
    QTest::newRow("LOFx with bytes after its data")
        << "set.lofx" << 2 << "x" << false << QStringList{damaged.arg(2)};
    // Nothing is listed and nothing is stored. That is reported as damage after entry 0 and not
    // taken for a proper set without files.
    QTest::newRow("empty LOFi and LOF")
        << "set.lofi" << 0 << "" << true << QStringList{damaged.arg(0)};
    // Here the index is whole and the data is gone, so no damaged index is reported. Instead each
    // entry says how much of it was there: 0 of 3 bytes and 0 of 12.
    QTest::newRow("LOF cut short") << "set.lofi" << 2 << "" << true
                                   << QStringList{"[1]a.txt is short: the data file held only 0 "
                                                  "of its 3 bytes.",
                                                  "[2]b.bin is short: the data file held only 0 "
                                                  "of its 12 bytes."};
}

void ExtractPageTest::setThatItsDataDoesNotFitIsSaidToBeDamaged() {
    QFETCH(QString, name);
    QFETCH(int, keptEntries);
    QFETCH(QString, addedData);
    QFETCH(bool, emptyData);
    QFETCH(QStringList, tail);
    LofPage p;
    LofSet set = TwoFiles(Md5Of(kB));
    const std::vector<FixtureEntry> entries{Hashed("a.txt", kA), Hashed("b.bin", kB)};
    // Only the index is rebuilt, from the first keptEntries entries; the data stays that of the
    // full set, which is what makes the two disagree. The inner braces build a vector from a range
    // of iterators, and with 0 kept entries that range is empty.
    set.index =
        BuildLofSet({entries.begin(), entries.begin() + static_cast<long>(keptEntries)}).index;
    set.data = emptyData ? std::string() : set.data + addedData.toStdString();
    FileDialogs::QueueAnswer({p.WriteSet(name.toStdString(), set)});
    QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
    QCOMPARE(p.w.messages, QStringList{});
    const QStringList memo = p.Memo();
    // The entries' own lines come first, then the remarks: 1 * 3 + 1 = 4 lines for the cut LOFi, 2
    // * 3 + 2 = 8 for the short LOF.
    QCOMPARE(memo.size(), keptEntries * 3 + tail.size());
    QCOMPARE(memo.mid(keptEntries * 3), tail);
}

void ExtractPageTest::outputPathButton_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("answer"); // empty: cancel
    QTest::addColumn<QString>("after");
    // The delimiter added is the system's own ("\\" on Windows); "/" counts as one there too.
    const QString delimiter(QChar::fromLatin1(kPathDelimiter));
    QTest::newRow("delimiter appended")
        << "" << QStringList{"/some/dir"} << QStringLiteral("/some/dir") + delimiter;
    QTest::newRow("delimiter not doubled") << "" << QStringList{"/some/dir/"} << "/some/dir/";
    QTest::newRow("replaces a folder")
        << "/old/" << QStringList{"/new"} << QStringLiteral("/new") + delimiter;
    QTest::newRow("cancel keeps the folder") << "/old/" << QStringList{} << "/old/";
    QTest::newRow("cancel keeps it empty") << "" << QStringList{} << "";
}

void ExtractPageTest::outputPathButton() {
    QFETCH(QString, before);
    QFETCH(QStringList, answer);
    QFETCH(QString, after);
    LofPage p;
    p.f.EditOutputPath->setText(before);
    FileDialogs::QueueAnswer(answer);
    QTest::mouseClick(p.f.BitBtnOutputPath, Qt::LeftButton);
    // Checked for the cancel rows as well. It shows that the dialog did open there, and that the
    // field kept its text because of the cancel and not because the click went nowhere.
    QCOMPARE(FileDialogs::LastTitle(),
             QStringLiteral("Select the directory for the extracted files"));
    QCOMPARE(p.f.EditOutputPath->text(), after);
    QVERIFY(p.w.messages.isEmpty());
}

void ExtractPageTest::outputPathDialogOpensAtTheCurrentFolder() {
    LofPage p;
    // A second folder, different from the one the page's sets live in, so that the dialog's start
    // folder can only have come from the field.
    TempDir chosen;
    const QString folder = QString::fromStdString(chosen.Folder());
    p.f.EditOutputPath->setText(folder);
    FileDialogs::QueueAnswer({});
    QTest::mouseClick(p.f.BitBtnOutputPath, Qt::LeftButton);
    QCOMPARE(FileDialogs::LastStartFolder(), folder);
    QCOMPARE(p.f.EditOutputPath->text(), folder);
}

// The "%1" in a message stands for the temporary folder, which is not known until the test runs.
// The last row expects an empty message: a file of neither kind is refused without a box.
void ExtractPageTest::refusedStartsStayIdle_data() {
    QTest::addColumn<QString>("lofix"); // a name in the folder, or empty
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing loaded") << ""
                                    << "Please load a LOFi/LOFx file.";
    QTest::newRow("LOFi without its LOF") << "alone.lofi"
                                          << "LOF file %1alone.lof not found.";
    QTest::newRow("neither kind") << "x.txt"
                                  << "";
}

void ExtractPageTest::refusedStartsStayIdle() {
    QFETCH(QString, lofix);
    QFETCH(QString, message);
    LofPage p;
    TempDir out;
    p.f.show();
    // A refused start counts as no finished job, so even with this box ticked the window must stay
    // open. It is shown above because isVisible() at the end would otherwise be false anyway.
    p.f.CheckBoxCloseWhenDone->setChecked(true);
    p.dir.Write("alone.lofi", TwoFiles(Md5Of(kB)).index);
    // The bytes are those of a good LOFx, so the name's extension alone is what gets the file
    // refused.
    p.dir.Write("x.txt", LofxBytes(TwoFiles(Md5Of(kB))));
    if (!lofix.isEmpty())
        p.f.EditLoadLOFix->setText(p.Folder() + lofix);
    p.f.EditOutputPath->setText(QString::fromStdString(out.Folder()));
    p.f.SetStatus("previous");

    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);

    // replace() leaves a message without "%1" as it is, where arg() would print a warning about a
    // missing marker.
    QCOMPARE(p.w.messages, message.isEmpty()
                               ? QStringList{}
                               : QStringList{QString(message).replace("%1", p.Folder())});
    QVERIFY(FolderIsEmpty(out));
    QCOMPARE(PlainCaption(p.f.BitBtnSplit->text()), QStringLiteral("Split"));
    QVERIFY(p.f.BitBtnSplit->isEnabled());
    QVERIFY(!p.f.IsRunning(JobSlot::Split));
    QVERIFY(p.f.BitBtnLoadLOFix->isEnabled());
    QVERIFY(p.f.BitBtnOutputPath->isEnabled());
    QVERIFY(p.f.PageControlMode->isEnabled());
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("previous"));
    QVERIFY(p.f.isVisible());
}

void ExtractPageTest::extractionThroughTheButton_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightHash");
    QTest::newRow("LOFi, hashes right") << "set.lofi" << true;
    QTest::newRow("LOFx, hashes right") << "set.lofx" << true;
    QTest::newRow("LOFi, second hash wrong") << "set.lofi" << false;
    QTest::newRow("LOFx, second hash wrong") << "set.lofx" << false;
}

void ExtractPageTest::extractionThroughTheButton() {
    QFETCH(QString, name);
    QFETCH(bool, rightHash);
    LofPage p;
    TempDir out;
    // The wrong hash has the 32 hex digits of an MD5, so the check fails on its value and not on
    // its form.
    const std::string stored = rightHash ? Md5Of(kB) : kWrongHash;
    FileDialogs::QueueAnswer({p.WriteSet(name.toStdString(), TwoFiles(stored))});
    QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
    // Picked after the load on purpose: the load has filled in the set's own folder, and this
    // answer replaces it.
    FileDialogs::QueueAnswer({QString::fromStdString(out.Folder())});
    QTest::mouseClick(p.f.BitBtnOutputPath, Qt::LeftButton);
    // A precondition: the hash section of the report expected below needs hashing on, and the
    // window starts with it on.
    QVERIFY(p.f.CheckBoxEnableHashing->isChecked());

    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);

    // A wrong hash is told once the job is done, in one box that names the file.
    const QString failed = QStringLiteral("1 of 2 files failed the check: [2]b.bin.");
    QCOMPARE(p.w.messages, rightHash ? QStringList{} : QStringList{failed});
    // The bytes are right in all rows, and a file that fails its check is still written and kept:
    // the wrong hash is reported, not acted on.
    QVERIFY(ReadAll(out.Path("[1]a.txt")) == kA);
    QVERIFY(ReadAll(out.Path("[2]b.bin")) == kB);
    QVERIFY(!std::filesystem::exists(out.Path("Extraction.log")));
    const QString a = QString::fromStdString(Md5Of(kA));
    const QString b = QString::fromStdString(Md5Of(kB));
    // The report takes the place of the loaded info: a line for each extracted file, a heading,
    // then three lines for each check. The hash lines show the stored value and the computed one,
    // which differ in the rows with a wrong hash.
    QStringList report = {
        "a.txt [1 of 2] extracted.",
        "b.bin [2 of 2] extracted.",
        "---Checking Hashes---",
        "Correct hash for : a.txt",
        "LOFi hash : " + a,
        "Extracted file hash : " + a,
        rightHash ? "Correct hash for : b.bin" : "WRONG HASH for : b.bin",
        "LOFi hash : " + QString::fromStdString(stored),
        "Extracted file hash : " + b,
    };
    if (!rightHash)
        report << failed;
    QCOMPARE(p.Memo(), report);
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Split done"));
    QCOMPARE(PlainCaption(p.f.BitBtnSplit->text()), QStringLiteral("Split"));
    QVERIFY(p.f.BitBtnSplit->isEnabled());
    QVERIFY(p.f.BitBtnLoadLOFix->isEnabled());
    QVERIFY(!p.f.IsRunning(JobSlot::Split));
    QCOMPARE(p.f.ProgressBarCurrentFile->value(), 0);
    QCOMPARE(p.f.ProgressBarAllFiles->value(), 0);
    // The fields keep what was loaded.
    QCOMPARE(p.f.EditOutputPath->text(), QString::fromStdString(out.Folder()));
}

void ExtractPageTest::withoutOutputFolderExtractsBesideTheSet() {
    LofPage p;
    // Typing the path into the field skips the load, and with it the filling in of the output
    // folder. That is how the folder comes to be empty here.
    p.f.EditLoadLOFix->setText(p.WriteSet("set.lofi", TwoFiles(Md5Of(kB))));
    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);
    QVERIFY2(p.w.messages.isEmpty(), qPrintable(p.w.messages.join('\n')));
    QVERIFY(ReadAll(p.dir.Path("[1]a.txt")) == kA);
    QVERIFY(ReadAll(p.dir.Path("[2]b.bin")) == kB);
    // The set's folder serves this one job and is not written back into the field.
    QVERIFY(p.f.EditOutputPath->text().isEmpty());
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Split done"));
}

void ExtractPageTest::closeWhenDoneClosesAfterTheExtraction() {
    LofPage p;
    TempDir out;
    p.f.show();
    p.f.CheckBoxCloseWhenDone->setChecked(true);
    p.f.EditLoadLOFix->setText(p.WriteSet("set.lofx", TwoFiles(Md5Of(kB))));
    p.f.EditOutputPath->setText(QString::fromStdString(out.Folder()));
    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);
    QVERIFY(p.w.messages.isEmpty());
    QVERIFY(std::filesystem::exists(out.Path("[2]b.bin")));
    QVERIFY(!p.f.isVisible());
}

// The outcome of an extraction (a failed check, the last verdicts) is in the info's last lines,
// which the text shows once the job is done.
void ExtractPageTest::infoShowsItsLastLineAfterAJob() {
    LofPage p;
    // The window must be shown and laid out, as the scroll bar gets its range from the height of
    // the visible text.
    p.f.form.show();
    TempDir out;
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back(Hashed("file" + std::to_string(i), std::to_string(i)));
    FileDialogs::QueueAnswer({p.WriteSet("many.lofi", BuildLofSet(entries))});
    QTest::mouseClick(p.f.BitBtnLoadLOFix, Qt::LeftButton);
    FileDialogs::QueueAnswer({QString::fromStdString(out.Folder())});
    QTest::mouseClick(p.f.BitBtnOutputPath, Qt::LeftButton);
    // While the job runs, once its report fills more than the text shows, the user scrolls
    // back to its first lines.
    QScrollBar* bar = p.f.MemoSplitInfo->verticalScrollBar();
    bool scrolled = false;
    // Connected after the load, whose own info lines could otherwise set it off before the job.
    // The flag lets the scroll happen once, so nothing pulls the bar back up after the job's end.
    QObject::connect(p.f.MemoSplitInfo, &QPlainTextEdit::blockCountChanged, p.f.MemoSplitInfo,
                     [bar, &scrolled](int lines) {
                         if (lines > 30 && !scrolled) {
                             scrolled = true;
                             // Once this line is in, as a user's scroll comes between two.
                             QTimer::singleShot(0, bar, [bar] { bar->setValue(0); });
                         }
                     });
    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);
    // Without the scroll the bar might have stood at the end all along, and the last check would
    // hold for no reason.
    QVERIFY(scrolled);
    QCoreApplication::processEvents();
    // A bar with nothing to scroll has value and maximum both 0, which would pass the comparison
    // below.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

// A report of more lines than the info text holds shows its first and last lines and how
// many are between; the log keeps every line. Loading such a set shows its info the same way.
void ExtractPageTest::longReportShowsItsEndsAndTheCountBetween() {
    LofPage p;
    TempDir out;
    std::vector<FixtureEntry> entries;
    for (int i = 1; i <= 600; ++i)
        entries.push_back(Hashed("file" + std::to_string(i), std::to_string(i)));
    const QString set = p.WriteSet("many.lofi", BuildLofSet(entries));
    p.f.FormDropFiles({set});
    const int head = ExtractPanel::kShownHeadLines, tail = ExtractPanel::kShownTailLines;
    const auto marker = [](int count) {
        return QStringLiteral("... %1 lines not shown here ...").arg(count);
    };
    // Three lines an entry.
    QStringList memo = p.Memo();
    // The first lines, one marker and the last lines. Loading gives 3 * 600 = 1800 lines, and the
    // marker's number is what remains of them after head and tail.
    QCOMPARE(memo.size(), head + 1 + tail);
    QCOMPARE(memo.at(0), QStringLiteral("[1]file1"));
    QCOMPARE(memo.at(head), marker(3 * 600 - head - tail));
    QCOMPARE(memo.last(), QString::fromStdString("LOFi hash : " + Md5Of("600")));

    // The whole report, as the engine gives it, beside what the window shows.
    QStringList report;
    // Stands between the engine and the panel: it records each line and passes it on. ClearInfo
    // empties the record too, so it holds just what the panel was given since its last clearing.
    struct Tee final : ExtractReport {
        Tee(ExtractReport& to, QStringList& lines) : to_(to), lines_(lines) {}
        void ClearInfo() override {
            lines_.clear();
            to_.ClearInfo();
        }
        void AddInfoLine(const std::string& line) override {
            lines_ << QString::fromStdString(line);
            to_.AddInfoLine(line);
        }
        ExtractReport& to_;
        QStringList& lines_;
    };
    // A copy taken before the member is replaced. Calling p.f.ExtractEngine from inside the new
    // function would call that function again without end.
    const auto engine = p.f.ExtractEngine;
    p.f.ExtractEngine = [&](const ExtractRequest& r, JobProgress& progress, ExtractReport& to) {
        Tee tee(to, report);
        return engine(r, progress, tee);
    };
    p.f.CheckBoxGenerateLog->setChecked(true);
    p.f.EditOutputPath->setText(QString::fromStdString(out.Folder()));
    QTest::mouseClick(p.f.BitBtnSplit, Qt::LeftButton);
    QVERIFY2(p.w.messages.isEmpty(), qPrintable(p.w.messages.join('\n')));
    // Makes sure that lines really were left out. With a shorter report there would be no marker,
    // and head and tail would overlap.
    QVERIFY(report.size() > head + tail);
    memo = p.Memo();
    QCOMPARE(memo.mid(0, head), report.mid(0, head));
    QCOMPARE(memo.at(head), marker(int(report.size()) - head - tail));
    QCOMPARE(memo.mid(head + 1), report.mid(report.size() - tail));
    // The log has a line for every entry, the middle ones too.
    const std::string log = ReadAll(out.Path("Extraction.log"));
    // The first, a middle and the last entry stand for the whole log.
    for (const char* line :
         {"File : file1 extracted.", "File : file300 extracted.", "File : file600 extracted."})
        QVERIFY2(log.find(line) != std::string::npos, line);
}

QTEST_MAIN(ExtractPageTest)
#include "extract_page_test.moc"
