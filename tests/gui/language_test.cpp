// The interface languages on the window: every caption after a change of language, compared
// with the delivered catalogues; English without a catalogue of its own; the saved language at
// start; messages and job buttons after a change; the owner-drawn language list and its flags.
#include "gui_test_support.h"

#include "file_faults.h"
#include "language_combo_box.h"
#include "temp_dir.h"
#include "wrapping_check_box.h"

#include "text/languages.h"
#include "text/po_catalogue.h"
#include "text/texts.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

using namespace trevo;
using namespace trevo::test;

Q_DECLARE_METATYPE(trevo::JobSlot)
Q_DECLARE_METATYPE(std::optional<trevo::Rs>)

namespace {

// The code of the language at index i of the list.
QString Code(int i) {
    const std::string_view code = kLanguages[static_cast<std::size_t>(i)].Code;
    return QString::fromLatin1(code.data(), qsizetype(code.size()));
}

// The delivered catalogue's translation of a resource string (found by its name).
QString Translation(const QString& code, Rs id) {
    const std::string path = std::string(TREVO_LANG_DIR) + "/default." + code.toStdString() + ".po";
    const std::string name = ResourceStrings()[static_cast<std::size_t>(id)].name;
    for (const PoEntry& e : ParsePoCatalogue(ReadAll(path)))
        if (e.Reference == name)
            return QString::fromStdString(e.Msgstr);
    qFatal("%s has no translation of %s", path.c_str(), name.c_str());
}

// The text of a language; English is the table's own.
QString Expected(const QString& code, Rs id) {
    if (code == QLatin1String("en"))
        return QString::fromUtf8(ResourceStrings()[static_cast<std::size_t>(id)].english);
    return Translation(code, id);
}

// A program folder of its own: lang/ with the delivered catalogues (the English one only
// when asked: a folder without it is what an older delivery left) and a Settings.ini with
// the given lines.
struct ProgramFolder {
    explicit ProgramFolder(const std::string& settingsLines = "", bool withEnglish = false) {
        std::filesystem::create_directory(dir.Path("lang"));
        for (const Language& language : kLanguages) {
            if (language.Code == "en" && !withEnglish)
                continue;
            const std::string name = "default." + std::string(language.Code) + ".po";
            WriteAll(dir.Path("lang/" + name), ReadAll(std::string(TREVO_LANG_DIR) + "/" + name));
        }
        WriteAll(dir.Path("lang/qt.el.po"), ReadAll(std::string(TREVO_LANG_DIR) + "/qt.el.po"));
        WriteAll(dir.Path("Settings.ini"), "[Settings]\n" + settingsLines);
    }
    QString Folder() const { return QString::fromStdString(dir.Folder()); }
    TempDir dir;
};

// What a control shows: a button's caption (or its hint when it has none, without the keys
// the tooltip adds), a label's text, a group box's title, a dialog's window title.
QString Shown(QWidget* widget) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        if (!b->text().isEmpty())
            return PlainCaption(b->text());
        static const QRegularExpression keys(QStringLiteral(" \\(Ctrl\\+[^()]*\\)$"));
        return b->toolTip().remove(keys);
    }
    if (auto* l = qobject_cast<QLabel*>(widget))
        return PlainCaption(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(widget))
        return g->title();
    return widget->windowTitle();
}

struct Caption {
    const char* control;
    Rs text;
};

// Every control with a caption of its own, and the resource string it shows while idle.
const Caption kCaptions[] = {
    {"BitBtnAdd", Rs::unit1bitbtnaddcaption},
    {"BitBtnRemoveSelected", Rs::unit1bitbtnremoveselectedcaption},
    {"BitBtnRemoveAll", Rs::unit1bitbtnremoveallcaption},
    {"BitBtnJoin", Rs::unit1join},
    {"BitBtnMoveUp", Rs::unit1bitbtnmoveuphint},
    {"BitBtnMoveDown", Rs::unit1bitbtnmovedownhint},
    {"OpenDialogFiles", Rs::unit1opendialogfilestitle},
    {"GroupBoxMode", Rs::unit1groupboxmodecaption},
    {"BitBtnOutputPath", Rs::unit1bitbtnoutputpathcaption},
    {"BitBtnSplit", Rs::unit1split},
    {"SelectDirectoryDialogSaveExtractedFiles",
     Rs::unit1selectdirectorydialogsaveextractedfilestitle},
    {"BitBtnLoadLOFix", Rs::unit1bitbtnloadlofixcaption},
    {"LabelExtractionInfo", Rs::unit1labelextractioninfocaption},
    {"OpenDialogLOFI", Rs::unit1opendialoglofititle},
    {"BitBtnLoadFile", Rs::unit1bitbtnloadfilecaption},
    {"RadioButtonSplitEqually", Rs::unit1radiobuttonsplitequallycaption},
    {"RadioButtonSplitAfterX", Rs::unit1radiobuttonsplitafterxcaption},
    {"LabelInfoMB", Rs::unit1labelinfombcaption},
    {"LabelInfoParts", Rs::unit1labelinfopartscaption},
    {"OpenDialogSplitFile", Rs::unit1opendialogsplitfiletitle},
    {"CheckBoxEnableHashing", Rs::unit1checkboxenablehashingcaption},
    {"LabelLanguage", Rs::unit1labellanguagecaption},
    {"CheckBoxRegisterLOFixFiles", Rs::unit1checkboxregisterlofixfilescaption},
    {"CheckBoxGenerateLOFx", Rs::unit1checkboxgeneratelofxcaption},
    {"CheckBoxGenerateLog", Rs::unit1checkboxgeneratelogcaption},
    {"CheckBoxRunMinimized", Rs::unit1checkboxrunminimizedcaption},
    {"CheckBoxCloseWhenDone", Rs::unit1checkboxclosewhendonecaption},
    {"GroupBoxSupport", Rs::unit1groupboxsupportcaption},
    {"BitBtnDocumentation", Rs::unit1bitbtndocumentationcaption},
    {"BitBtnEmail", Rs::unit1bitbtnemailcaption},
    {"BitBtnForum", Rs::unit1bitbtnforumcaption},
    {"BitBtnOfficialPage", Rs::unit1bitbtnofficialpagecaption},
    {"BitBtnDownloadLatestVersion", Rs::unit1bitbtndownloadlatestversioncaption},
};

// Compares every caption, tab, column header, language item and the title of the window with
// the language's texts. figures: the equal part's megabytes and the count of parts that the
// File page shows for a file it measured; none: its two captions with their placeholders.
void CheckWindowShows(Window& f, const QString& code, const QStringList& figures = {}) {
    for (const Caption& c : kCaptions) {
        if (auto* dialog = f.form.findChild<FileDialog*>(QString::fromLatin1(c.control))) {
            QCOMPARE(dialog->Title(), Expected(code, c.text));
            continue;
        }
        QWidget* widget = f.form.findChild<QWidget*>(QString::fromLatin1(c.control));
        QVERIFY2(widget, c.control);
        QString expected = Expected(code, c.text);
        if (!figures.isEmpty() && widget == f.LabelInfoMB)
            expected = Expected(code, Rs::equal_parts_of_s_mb_each).replace("%s", figures.value(0));
        if (!figures.isEmpty() && widget == f.LabelInfoParts)
            expected = Expected(code, Rs::s_parts_to_generate).replace("%s", figures.value(1));
        QVERIFY2(
            Shown(widget) == expected,
            qPrintable(
                QStringLiteral("%1 shows \"%2\"").arg(QLatin1String(c.control), Shown(widget))));
    }
    const Rs tabs[] = {Rs::unit1tabsheetjoincaption, Rs::unit1tabsheetsplitcaption,
                       Rs::unit1tabsheetsettingscaption, Rs::unit1tabsheetaboutcaption};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(PlainCaption(f.PageControlMain->tabText(i)), Expected(code, tabs[i]));
    QCOMPARE(PlainCaption(f.PageControlMode->tabText(0)),
             Expected(code, Rs::unit1tabsheetlofcaption));
    QCOMPARE(PlainCaption(f.PageControlMode->tabText(1)),
             Expected(code, Rs::unit1tabsheetfilecaption));
    QCOMPARE(f.ListViewFiles->headerItem()->text(0),
             Expected(code, Rs::unit1listviewfilescolumnsitems0caption));
    QCOMPARE(f.ListViewFiles->headerItem()->text(1),
             Expected(code, Rs::unit1listviewfilescolumnsitems1caption));
    for (int i = 0; i < kLanguageCount; ++i)
        QCOMPARE(f.ComboBoxLanguage->itemText(i),
                 Expected(code, kLanguages[static_cast<std::size_t>(i)].Name));
    // The version is the program's, whatever the catalogue's title says around it.
    QCOMPARE(f.form.windowTitle(),
             Expected(code, Rs::unit1formcaption).replace(QStringLiteral("%s"), "1.2.2"));
}

// Standard error into a file for as long as the object lives.
class StderrCapture {
  public:
    explicit StderrCapture(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StderrCapture() { Restore(); }
    std::string Text() {
        Restore();
        return ReadAll(path_);
    }

  private:
    void Restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT

  private slots:
    // The resource strings are the program's one set: each test starts and ends in English.
    void cleanup() { ResetTexts(); }

    void everyCaptionFollowsTheChosenLanguage_data();
    void outcomeOnTheStatusLineIsToldAgain_data();
    void outcomeOnTheStatusLineIsToldAgain();
    void everyCaptionFollowsTheChosenLanguage();
    void englishWithoutItsCatalogueKeepsTheLanguageShown();
    void englishChosenAtRunTimeAppliesAtOnce_data();
    void englishChosenAtRunTimeAppliesAtOnce();
    void catalogueThatCannotBeReadChangesNothingAndSaysWhy();
    void savedLanguageIsShownBeforeTheWindowIs();
    void messagesAfterTheChangeAreInTheNewLanguage();
    void jobButtonOfARunningJobKeepsItsPhase_data();
    void jobButtonOfARunningJobKeepsItsPhase();
    void everyPageLaysOutAtTheMinimumSize_data();
    void everyPageLaysOutAtTheMinimumSize();
    void checkBoxCaptionWrapsWhenTheRowIsNarrow();
    void languageBoxShowsTheWholeNameAfterAChange();
    void languageBoxMeasuresAsABoxWithFlagIcons_data();
    void languageBoxMeasuresAsABoxWithFlagIcons();
    void fileDialogsSpeakTheChosenLanguage_data();
    void fileDialogsSpeakTheChosenLanguage();
    void tooltipsNameTheKeysInTheChosenLanguage_data();
    void tooltipsNameTheKeysInTheChosenLanguage();

    void languageListIsDrawnByItsDelegate();
    void flagsAreTheirCountriesColours();
    void itemIsDrawnFlagFirstThenText_data();
    void itemIsDrawnFlagFirstThenText();
};

// ---- Captions ---------------------------------------------------------------------------------

void LanguageTest::everyCaptionFollowsTheChosenLanguage_data() {
    QTest::addColumn<QList<int>>("choices"); // items chosen one after the other
    QTest::addColumn<bool>("fileLoaded");    // on the File page, before the change
    QTest::newRow("Greek") << QList<int>{1} << true;
    QTest::newRow("Italian") << QList<int>{2} << true;
    // Nothing of the first language is left behind by the second.
    QTest::newRow("Greek, then Italian") << QList<int>{1, 2} << true;
    QTest::newRow("Italian, then Greek") << QList<int>{2, 1} << true;
    QTest::newRow("Greek, no file") << QList<int>{1} << false;
    QTest::newRow("Italian, no file") << QList<int>{2} << false;
}

void LanguageTest::everyCaptionFollowsTheChosenLanguage() {
    QFETCH(QList<int>, choices);
    QFETCH(bool, fileLoaded);
    ProgramFolder program;
    TempDir data;
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    CheckWindowShows(f, QStringLiteral("en"));

    // An analysis fills the File page's previews (and the status line); a change of language
    // tells the same figures in the new language's words. Without a file the previews keep
    // their placeholders.
    f.PageControlMain->setCurrentIndex(1);
    f.PageControlMode->setCurrentIndex(1);
    f.SpinEditParts->setValue(3);
    w.messages.clear(); // no file to measure yet
    if (fileLoaded) {
        f.FormDropFiles(
            {QString::fromStdString(data.Write("movie.avi", std::string(5000000, 'x')))});
        QCOMPARE(f.LabelInfoMB->text(), QStringLiteral("equal parts of 1.667 MB each"));
    }

    for (int choice : choices)
        f.ComboBoxLanguage->setCurrentIndex(choice);
    f.PageControlMain->setCurrentIndex(1);

    const QString code = Code(choices.back());
    if (fileLoaded) {
        CheckWindowShows(f, code, {QStringLiteral("1.667"), QStringLiteral("5")});
        QString status = Expected(code, Rs::size_of_s_s_bytes);
        for (const char* value : {"movie.avi", "5000000"})
            status.replace(status.indexOf(QStringLiteral("%s")), 2, QLatin1String(value));
        QCOMPARE(f.StatusPanel->text(), status);
    } else {
        CheckWindowShows(f, code);
        QVERIFY(f.LabelInfoMB->text().contains(QStringLiteral("%s")));
        QVERIFY(f.LabelInfoParts->text().contains(QStringLiteral("%s")));
    }
    QVERIFY(w.messages.isEmpty());
}

// Qt's own texts of a file dialog follow the language: Qt's translations where it has them
// (Italian), the program's catalogue where it has none (Greek), English again for English.
void LanguageTest::fileDialogsSpeakTheChosenLanguage_data() {
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Greek") << QList<int>{1} << QStringLiteral("Αναζήτηση σε:")
                           << QStringLiteral("Άκυρο");
    QTest::newRow("Italian") << QList<int>{2} << QStringLiteral("Cerca in:")
                             << QStringLiteral("Annulla");
    QTest::newRow("Greek, then English")
        << QList<int>{1, 0} << QStringLiteral("Look in:") << QStringLiteral("Cancel");
}

void LanguageTest::fileDialogsSpeakTheChosenLanguage() {
    QFETCH(QList<int>, choices);
    QFETCH(QString, lookIn);
    QFETCH(QString, cancel);
    if (choices.back() == 2 &&
        !QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_it.qm"))
        QSKIP("Qt's Italian translations are not installed (qt6-translations-l10n)");
    ProgramFolder program;
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    for (int choice : choices)
        f.ComboBoxLanguage->setCurrentIndex(choice);
    QFileDialog dialog(&f.form);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(Control<QLabel>(dialog, "lookInLabel")->text(), lookIn);
    QCOMPARE(
        Control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->text(),
        cancel);
}

// A tooltip names its keys as the keyboard of the language does: Qt's translations of the
// key names where it has them (Italian), the program's catalogue where it has none (Greek).
void LanguageTest::tooltipsNameTheKeysInTheChosenLanguage_data() {
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QString>("control");
    QTest::addColumn<std::optional<Rs>>("hint");
    QTest::addColumn<QString>("keys");
    const std::optional<Rs> up = Rs::unit1bitbtnmoveuphint;
    const std::optional<Rs> down = Rs::unit1bitbtnmovedownhint;
    const std::optional<Rs> none;
    QTest::newRow("Greek, up") << QList<int>{1} << "BitBtnMoveUp" << up << "Ctrl+Πάνω";
    QTest::newRow("Greek, down") << QList<int>{1} << "BitBtnMoveDown" << down << "Ctrl+Κάτω";
    QTest::newRow("Italian, up") << QList<int>{2} << "BitBtnMoveUp" << up << "Ctrl+Su";
    QTest::newRow("Italian, down") << QList<int>{2} << "BitBtnMoveDown" << down << "Ctrl+Giù";
    QTest::newRow("Italian, remove") << QList<int>{2} << "BitBtnRemoveSelected" << none << "Canc";
    QTest::newRow("Greek, then Italian") << QList<int>{1, 2} << "BitBtnMoveUp" << up << "Ctrl+Su";
    QTest::newRow("Italian, then Greek")
        << QList<int>{2, 1} << "BitBtnMoveDown" << down << "Ctrl+Κάτω";
}

void LanguageTest::tooltipsNameTheKeysInTheChosenLanguage() {
    QFETCH(QList<int>, choices);
    QFETCH(QString, control);
    QFETCH(std::optional<Rs>, hint);
    QFETCH(QString, keys);
    if (choices.contains(2) &&
        !QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_it.qm"))
        QSKIP("Qt's Italian translations are not installed (qt6-translations-l10n)");
    ProgramFolder program;
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    for (int choice : choices)
        f.ComboBoxLanguage->setCurrentIndex(choice);
    const QString code = Code(choices.back());
    const QString expected = hint ? Expected(code, *hint) + " (" + keys + ")" : keys;
    QCOMPARE(Control<QPushButton>(f.form, control.toLatin1().constData())->toolTip(), expected);
}

void LanguageTest::outcomeOnTheStatusLineIsToldAgain_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("said"); // the resource string; -1: the failure's own text
    QTest::newRow("join done") << "done" << 0 << int(Rs::join_done);
    QTest::newRow("join aborted") << "aborted" << 0 << int(Rs::join_aborted);
    QTest::newRow("split done") << "done" << 1 << int(Rs::split_done);
    QTest::newRow("join failed") << "failed" << 0 << -1;
    QTest::newRow("set read") << "read" << 1 << int(Rs::reading_lofi_done);
}

// The status line's last outcome follows a change of language; the text of a failure is the
// system's and stays as it is.
void LanguageTest::outcomeOnTheStatusLineIsToldAgain() {
    QFETCH(QString, outcome);
    QFETCH(int, page);
    QFETCH(int, said);
    ProgramFolder program;
    TempDir data;
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    const FileError failure("/data/a.txt.lof", "No space left on device");
    auto engine = [&](JobProgress& progress) {
        progress.BeginJob();
        if (outcome == QLatin1String("failed"))
            throw failure;
        progress.FinishJob(outcome == QLatin1String("aborted"));
        JobResult result;
        result.Outcome =
            outcome == QLatin1String("aborted") ? JobOutcome::Aborted : JobOutcome::Finished;
        return result;
    };
    f.JoinEngine = [&](const JoinRequest&, JobProgress& progress) { return engine(progress); };
    f.SplitEngine = [&](const SplitRequest&, JobProgress& progress) { return engine(progress); };
    f.PageControlMain->setCurrentIndex(page);
    f.PageControlMode->setCurrentIndex(outcome == QLatin1String("read") ? SplitPage::LofMode
                                                                        : SplitPage::FileMode);
    if (outcome == QLatin1String("read")) {
        f.FormDropFiles({QString::fromStdString(data.Write("set.lofi", ""))});
    } else if (page == 0) {
        f.AddFilesToJoinList({QString::fromStdString(data.Write("a.txt", "abc"))});
        QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton);
    } else {
        f.Split.FileSplit().SetFilePath(data.Write("a.txt", "abc"));
        QTest::mouseClick(f.BitBtnSplit, Qt::LeftButton);
    }
    w.messages.clear();

    for (const char* code : {"el", "it"}) {
        f.ComboBoxLanguage->setCurrentIndex(code == std::string("el") ? 1 : 2);
        f.PageControlMain->setCurrentIndex(page);
        const QString expected = said < 0 ? QString::fromStdString(failure.what())
                                          : Expected(QLatin1String(code), Rs(said));
        QCOMPARE(f.StatusPanel->text(), expected);
    }
    QVERIFY(w.messages.isEmpty());
}

void LanguageTest::englishWithoutItsCatalogueKeepsTheLanguageShown() {
    ProgramFolder program;
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    f.ComboBoxLanguage->setCurrentIndex(1);
    f.ComboBoxLanguage->setCurrentIndex(0);
    QCOMPARE(f.ComboBoxLanguage->currentIndex(), 0);
    CheckWindowShows(f, QStringLiteral("el"));
    QCOMPARE(QTr(Rs::join_done), Translation(QStringLiteral("el"), Rs::join_done));
}

// With the delivered English catalogue, English chosen at run time reaches every caption, the
// texts read later and Qt's own texts at once: no dialog shows English buttons under a title
// of the language before.
void LanguageTest::englishChosenAtRunTimeAppliesAtOnce_data() {
    QTest::addColumn<QList<int>>("choices");
    QTest::newRow("Greek, then English") << QList<int>{1, 0};
    QTest::newRow("Italian, then English") << QList<int>{2, 0};
    QTest::newRow("Greek, Italian, then English") << QList<int>{1, 2, 0};
}

void LanguageTest::englishChosenAtRunTimeAppliesAtOnce() {
    QFETCH(QList<int>, choices);
    ProgramFolder program("", true);
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    for (int choice : choices)
        f.ComboBoxLanguage->setCurrentIndex(choice);
    CheckWindowShows(f, QStringLiteral("en"));
    QCOMPARE(QTr(Rs::join_done), QStringLiteral("Join done"));
    QCOMPARE(QTr(Rs::please_load_some_files), QStringLiteral("Please load some files"));
    QFileDialog dialog(&f.form);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(Control<QLabel>(dialog, "lookInLabel")->text(), QStringLiteral("Look in:"));
    QCOMPARE(
        Control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->text(),
        QStringLiteral("Cancel"));
    QVERIFY(w.messages.isEmpty());
}

void LanguageTest::catalogueThatCannotBeReadChangesNothingAndSaysWhy() {
    ProgramFolder program;
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    std::string path = program.dir.Path("lang/default.el.po");
#ifdef Q_OS_WIN
    path = QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
#endif
    std::string printed;
    {
        FileFaults faults;
        faults.Fail(FileOperation::Read, "default.el.po", EIO);
        StderrCapture capture(program.dir.Path("stderr.txt"));
        f.ComboBoxLanguage->setCurrentIndex(1);
        printed = capture.Text();
    }
    CheckWindowShows(f, QStringLiteral("en"));
    QVERIFY2(printed.find(path) != std::string::npos, printed.c_str());
    QVERIFY(w.messages.isEmpty()); // standard error only: no box at every start
}

void LanguageTest::savedLanguageIsShownBeforeTheWindowIs() {
    ProgramFolder program("Language=1\nActiveTab=2\n");
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    QVERIFY(!f.isVisible());
    QCOMPARE(f.ComboBoxLanguage->currentIndex(), 1);
    CheckWindowShows(f, QStringLiteral("el"));
    QCOMPARE(QTr(Rs::please_load_some_files),
             Translation(QStringLiteral("el"), Rs::please_load_some_files));
}

void LanguageTest::messagesAfterTheChangeAreInTheNewLanguage() {
    ProgramFolder program;
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    f.show();
    f.PageControlMain->setCurrentIndex(2);
    f.ComboBoxLanguage->setCurrentIndex(1);
    f.PageControlMain->setCurrentIndex(0);
    QTest::mouseClick(f.BitBtnJoin, Qt::LeftButton);
    f.FormDropFiles({QStringLiteral("/")});
    f.ComboBoxLanguage->setCurrentIndex(2);
    f.PageControlMain->setCurrentIndex(3);
    f.FormDropFiles({QStringLiteral("/")});
    QCOMPARE(w.messages,
             (QStringList{Translation(QStringLiteral("el"), Rs::please_load_some_files),
                          Translation(QStringLiteral("el"), Rs::folders_not_accepted),
                          Translation(QStringLiteral("it"), Rs::drag_and_drop_not_supported)}));
}

// ---- Job buttons ------------------------------------------------------------------------------

void LanguageTest::jobButtonOfARunningJobKeepsItsPhase_data() {
    QTest::addColumn<JobSlot>("slot");
    QTest::addColumn<bool>("aborting");
    QTest::newRow("join running") << JobSlot::Join << false;
    QTest::newRow("join aborting") << JobSlot::Join << true;
    QTest::newRow("split running") << JobSlot::Split << false;
    QTest::newRow("split aborting") << JobSlot::Split << true;
}

void LanguageTest::jobButtonOfARunningJobKeepsItsPhase() {
    QFETCH(JobSlot, slot);
    QFETCH(bool, aborting);
    ProgramFolder program;
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    const bool join = slot == JobSlot::Join;
    QPushButton* busy = join ? f.BitBtnJoin : f.BitBtnSplit;
    QPushButton* idle = join ? f.BitBtnSplit : f.BitBtnJoin;
    f.BeginJob(slot);
    if (aborting)
        f.RequestAbort(slot);

    f.ComboBoxLanguage->setCurrentIndex(1);
    const QString el = QStringLiteral("el");
    QCOMPARE(PlainCaption(busy->text()),
             Translation(el, aborting ? Rs::unit1aborting : Rs::unit1abort));
    QCOMPARE(busy->isEnabled(), !aborting);
    QCOMPARE(PlainCaption(idle->text()), Translation(el, join ? Rs::unit1split : Rs::unit1join));
    QCOMPARE(f.Jobs.Slot(slot).Phase(), aborting ? JobPhase::Aborting : JobPhase::Running);

    // The job ends in the new language.
    f.FinishJob(slot);
    f.OutcomeTold(slot);
    QCOMPARE(PlainCaption(busy->text()), Translation(el, join ? Rs::unit1join : Rs::unit1split));
    const Rs ended = join ? (aborting ? Rs::join_aborted : Rs::join_done)
                          : (aborting ? Rs::split_aborted : Rs::split_done);
    QCOMPARE(f.StatusPanel->text(), Translation(el, ended));
}

// ---- Layout ----------------------------------------------------------------------------------

// Each language at the toolkit's font, at a common desktop font (DejaVu Sans 11 pt, as set
// through qt6ct), and at a large one.
void LanguageTest::everyPageLaysOutAtTheMinimumSize_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("points"); // 0: the toolkit's own font
    const std::pair<const char*, int> languages[] = {{"English", 0}, {"Greek", 1}, {"Italian", 2}};
    for (const auto& [name, language] : languages)
        for (const int points : {0, 11, 14})
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2 pt").arg(QLatin1String(name)).arg(points)))
                << language << points;
}

void LanguageTest::everyPageLaysOutAtTheMinimumSize() {
    QFETCH(int, language);
    QFETCH(int, points);
    const QFont toolkitFont = QApplication::font();
    if (points != 0)
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    struct RestoreFont {
        QFont font;
        ~RestoreFont() { QApplication::setFont(font); }
    } restore{toolkitFont};
    ProgramFolder program("Language=" + std::to_string(language) + "\n");
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    f.form.resize(f.form.minimumSize());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    // The design's size, or what the captions need, whichever is larger.
    QCOMPARE(f.form.size(), f.form.minimumSize());
    QVERIFY(f.form.width() >= 469 && f.form.height() >= 378);
    // Every page, the Split page in both modes: no control gets less room than its caption
    // needs (a button or check box would be cut off, a wrapped label would lose lines), and
    // none reaches outside its page.
    const std::pair<int, int> pages[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {3, 0}};
    for (const auto& [page, mode] : pages) {
        f.PageControlMain->setCurrentIndex(page);
        f.PageControlMode->setCurrentIndex(mode);
        QCoreApplication::processEvents();
        QWidget* shown = f.PageControlMain->currentWidget();
        for (QWidget* control : shown->findChildren<QWidget*>()) {
            const bool captioned =
                qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control) ||
                qobject_cast<QComboBox*>(control) || qobject_cast<QGroupBox*>(control);
            if (!captioned || !control->isVisible())
                continue;
            const QString where = QStringLiteral("page %1/%2, %3 \"%4\"")
                                      .arg(page)
                                      .arg(mode)
                                      .arg(control->objectName(), Shown(control));
            const QSize least = control->minimumSizeHint();
            QVERIFY2(control->width() >= least.width(), qPrintable(where));
            const int height = control->hasHeightForWidth()
                                   ? control->heightForWidth(control->width())
                                   : least.height();
            QVERIFY2(control->height() >= height, qPrintable(where));
            const QRect inPage(control->mapTo(shown, QPoint(0, 0)), control->size());
            QVERIFY2(shown->rect().contains(inPage), qPrintable(where));
        }
    }
}

// The language names are translated too ("Ελληνικά" is wider than "Greek"): after a change
// made in the shown window, the closed box still has room for flag, gap and whole name.
void LanguageTest::languageBoxShowsTheWholeNameAfterAChange() {
    ProgramFolder program("Language=0\n");
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    f.PageControlMain->setCurrentIndex(2);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    QComboBox* box = f.ComboBoxLanguage;
    for (int language : {1, 2, 1}) {
        box->setCurrentIndex(language);
        QCoreApplication::processEvents();
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        const int needed =
            kFlagWidth + kFlagTextGap + box->fontMetrics().horizontalAdvance(box->currentText());
        QVERIFY2(field.width() >= needed, qPrintable(QStringLiteral("%1: %2 < %3")
                                                         .arg(box->currentText())
                                                         .arg(field.width())
                                                         .arg(needed)));
    }
}

// The box measures itself without making its popup: exactly as a combo box that takes the
// width of its contents measures items with icons of the flag's size, in every language's
// names and in small and large fonts.
void LanguageTest::languageBoxMeasuresAsABoxWithFlagIcons_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("pointSize");
    const QStringList english = {QStringLiteral("English"), QStringLiteral("Greek"),
                                 QStringLiteral("Italian")};
    const QStringList greek = {QStringLiteral("Αγγλικά"), QStringLiteral("Ελληνικά"),
                               QStringLiteral("Ιταλικά")};
    QTest::newRow("english") << english << 0;
    QTest::newRow("greek") << greek << 0;
    QTest::newRow("greek, small font") << greek << 5;
    QTest::newRow("english, large font") << english << 24;
    QTest::newRow("no names") << QStringList{QString(), QString(), QString()} << 0;
}

void LanguageTest::languageBoxMeasuresAsABoxWithFlagIcons() {
    QFETCH(QStringList, names);
    QFETCH(int, pointSize);
    LanguageComboBox box;
    QComboBox reference;
    reference.setIconSize(QSize(kFlagWidth, kFlagHeight));
    reference.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QPixmap flag(kFlagWidth, kFlagHeight);
    flag.fill(Qt::red);
    for (int i = 0; i < kLanguageCount; ++i)
        reference.addItem(QIcon(flag), QString());
    for (QComboBox* each : {static_cast<QComboBox*>(&box), &reference}) {
        if (pointSize > 0) {
            QFont font = each->font();
            font.setPointSize(pointSize);
            each->setFont(font);
        }
        for (int i = 0; i < kLanguageCount; ++i)
            each->setItemText(i, names.at(i));
    }
    QCOMPARE(box.sizeHint(), reference.sizeHint());
    QCOMPARE(box.minimumSizeHint(), reference.minimumSizeHint());
}

void LanguageTest::checkBoxCaptionWrapsWhenTheRowIsNarrow() {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* box = new WrappingCheckBox(&page);
    box->setText(QStringLiteral("Associate LOFi and LOFx file extensions with Trevo"));
    QCheckBox plain(box->text());
    layout->addWidget(box);
    layout->addStretch();
    const int oneLine = plain.sizeHint().height();

    page.resize(box->sizeHint().width() + 60, 200);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
#ifdef Q_OS_WIN
    QEXPECT_FAIL("", "under the windows style the wrapping box is one pixel taller", Continue);
#endif
    QCOMPARE(box->height(), oneLine); // as a plain check box where the caption fits

    page.resize(box->minimumSizeHint().width() + 20, 200);
    QCoreApplication::processEvents();
    QVERIFY2(box->height() >= 3 * box->fontMetrics().height(), "a caption of three lines or more");
    // The last line takes the click as the first does.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() - 3));
    QVERIFY(box->isChecked());
}

// ---- The language list ------------------------------------------------------------------------

void LanguageTest::languageListIsDrawnByItsDelegate() {
    WindowFixture w;
    QComboBox* box = w.view->ComboBoxLanguage;
    box->showPopup();
    QVERIFY(qobject_cast<LanguageItemDelegate*>(box->itemDelegate()));
    box->hidePopup();
    QVERIFY(qobject_cast<LanguageComboBox*>(box));
    QCOMPARE(box->count(), kLanguageCount);
    const QSize item =
        box->itemDelegate()->sizeHint(QStyleOptionViewItem(), box->model()->index(0, 0));
    QCOMPARE(item.height(), qMax(16, QFontMetrics(QStyleOptionViewItem().font).height()));
    for (int i = 0; i < kLanguageCount; ++i) {
        const QPixmap flag = LanguageFlag(i);
        QVERIFY(!flag.isNull());
        QCOMPARE(flag.size(), QSize(22, 14));
    }
    QVERIFY(LanguageFlag(kLanguageCount).isNull());
    QVERIFY(LanguageFlag(-1).isNull());
}

void LanguageTest::flagsAreTheirCountriesColours() {
    // The flags' colours at points where each flag is unmistakable, with room for the
    // smoothing of edges.
    struct Point {
        int flag, x, y;
        QColor colour;
    };
    const QColor blueUk(0x01, 0x21, 0x69), red(0xc8, 0x10, 0x2e), white(Qt::white);
    const QColor blueGr(0x0d, 0x5e, 0xaf), green(0x00, 0x92, 0x46), redIt(0xce, 0x2b, 0x37);
    const Point points[] = {
        // Union Flag: the red cross, the blue between the saltire's arms.
        {0, 11, 7, red},
        {0, 11, 1, red},
        {0, 1, 7, red},
        {0, 7, 1, blueUk},
        {0, 14, 12, blueUk},
        // Greece: blue canton with its white cross; the stripes, blue at top and bottom; a
        // white stripe beside the canton where the canton is blue.
        {1, 1, 1, blueGr},
        {1, 4, 1, white},
        {1, 1, 5, blueGr},
        {1, 20, 5, white},
        {1, 20, 0, blueGr},
        {1, 20, 2, white},
        {1, 20, 13, blueGr},
        {1, 7, 8, white},
        // Italy: green, white, red from the hoist.
        {2, 2, 7, green},
        {2, 11, 7, white},
        {2, 19, 7, redIt},
    };
    // Opaque everywhere: no seam between two colours lets the list's background through.
    for (int i = 0; i < 3; ++i) {
        const QImage flag = LanguageFlag(i).toImage();
        for (int y = 0; y < flag.height(); ++y)
            for (int x = 0; x < flag.width(); ++x)
                QVERIFY2(flag.pixelColor(x, y).alpha() == 255,
                         qPrintable(QStringLiteral("flag %1 at %2,%3").arg(i).arg(x).arg(y)));
    }
    for (const Point& p : points) {
        const QColor got = LanguageFlag(p.flag).toImage().pixelColor(p.x, p.y);
        const int distance = qAbs(got.red() - p.colour.red()) +
                             qAbs(got.green() - p.colour.green()) +
                             qAbs(got.blue() - p.colour.blue());
        QVERIFY2(distance < 90, qPrintable(QStringLiteral("flag %1 at %2,%3 is %4, not %5")
                                               .arg(p.flag)
                                               .arg(p.x)
                                               .arg(p.y)
                                               .arg(got.name(), p.colour.name())));
    }
}

void LanguageTest::itemIsDrawnFlagFirstThenText_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<qreal>("ratio"); // device pixels to each of the screen's (the scale)
    QTest::newRow("English") << 0 << false << 1.0;
    QTest::newRow("Greek, selected") << 1 << true << 1.0;
    QTest::newRow("Italian") << 2 << false << 1.0;
    QTest::newRow("English at scale 2") << 0 << false << 2.0;
    QTest::newRow("Greek at scale 2") << 1 << true << 2.0;
    QTest::newRow("Italian at scale 1.5") << 2 << false << 1.5;
}

// The flag sits at the item's left edge, centred in its height, drawn with every device pixel
// of a scaled screen (not a 22 x 14 picture blown up); the text follows after the gap.
void LanguageTest::itemIsDrawnFlagFirstThenText() {
    QFETCH(int, index);
    QFETCH(bool, selected);
    QFETCH(qreal, ratio);
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Highlight, QColor(4, 5, 6));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::yellow);
    const QColor background = selected ? QColor(4, 5, 6) : QColor(1, 2, 3);
    QImage image(qRound(130 * ratio), qRound(40 * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    const QRect rect(10, 5, 110, 24);
    {
        QPainter painter(&image);
        ComboBoxLanguageDrawItem(&painter, rect, index, QStringLiteral("Ellhnika"), selected,
                                 palette, QFont());
    }
    const QImage flag = LanguageFlag(index, ratio).toImage();
    QCOMPARE(flag.size(), QSize(qRound(22 * ratio), qRound(14 * ratio)));
    // Device pixels, and the flag's place in them: centred, (24 - 14) / 2 below the top.
    const auto device = [ratio](int logical) { return qRound(logical * ratio); };
    const QRect item(device(rect.left()), device(rect.top()), device(rect.width()),
                     device(rect.height()));
    const QRect flagAt(QPoint(item.left(), device(rect.top() + 5)), flag.size());
    bool textDrawn = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor got = image.pixelColor(x, y);
            const QPoint at(x, y);
            if (!item.contains(at)) {
                QCOMPARE(got, QColor(Qt::magenta)); // nothing outside the item
            } else if (flagAt.contains(at)) {
                QCOMPARE(got, flag.pixelColor(at - flagAt.topLeft()));
            } else if (x < device(rect.left() + 22 + 4)) {
                QCOMPARE(got, background); // around the flag, and the gap before the text
            } else {
                textDrawn = textDrawn || got != background;
            }
        }
    QVERIFY(textDrawn);
    // Sharp: a flag drawn for the scale has detail inside each of its screen pixels, which
    // one made for 1 and enlarged (all its device pixels of one screen pixel alike) has not.
    if (ratio == 2.0) {
        bool detail = false;
        for (int y = 0; y + 1 < flag.height() && !detail; y += 2)
            for (int x = 0; x + 1 < flag.width() && !detail; x += 2)
                detail = flag.pixel(x, y) != flag.pixel(x + 1, y) ||
                         flag.pixel(x, y) != flag.pixel(x, y + 1);
        QVERIFY(detail);
    }
}

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
