// The window under a real X server with a window manager, driven as a user drives it (the
// keyboard and the mouse through xdotool, not events made inside the program): after a file
// dialog closed by Enter while its name field's completion list was open, the next click on
// the window reaches the window; the keys a user types reach the controls they name.
#include "gui_test_support.h"
#include "temp_dir.h"

#include "text/texts.h"

#include <filesystem>
#include <iterator>

#include <QGuiApplication>
#include <QKeySequence>
#include <QProcess>
#include <QScopeGuard>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

using namespace trevo;
using namespace trevo::test;

namespace {

// Runs xdotool with the arguments and waits for it (it sends its input, it does not wait for
// the program to take it).
bool Xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool ClickAt(const QPoint& global) {
    return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                    QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Presses keys as xdotool names them ("alt+s", "ctrl+Next", "Return").
bool Key(const QString& keys) {
    return Xdotool({QStringLiteral("key"), keys});
}

// The Alt+letter of a caption, as xdotool names it.
QString AltKey(const QString& caption) {
    const QKeySequence keys = QKeySequence::mnemonic(caption);
    if (keys.isEmpty())
        return {};
    return QStringLiteral("alt+") + QString(QChar(char16_t(keys[0].key()))).toLower();
}

// The X keysym name of a Greek letter's key ("Greek_sigma"), as a Greek keyboard sends it.
QString GreekKeysym(QChar letter) {
    static const char* const names[] = {
        "alpha", "beta",  "gamma",   "delta", "epsilon", "zeta",
        "eta",   "theta", "iota",    "kappa", "lamda",   "mu",
        "nu",    "xi",    "omicron", "pi",    "rho",     "finalsmallsigma",
        "sigma", "tau",   "upsilon", "phi",   "chi",     "psi",
        "omega"};
    const int index = letter.toLower().unicode() - 0x03B1;
    if (index < 0 || index >= int(std::size(names)))
        return {};
    return QStringLiteral("Greek_") + QLatin1String(names[index]);
}

bool ClickOn(QWidget* widget) {
    return ClickAt(widget->mapToGlobal(widget->rect().center()));
}

// Once a file dialog is up, types the text into its name field letter by letter (so that
// the completion list opens), the last letter after a pause, then Enter.
void TypeIntoTheNextDialog(const QString& text, bool* typed) {
    auto* poll = new QTimer;
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, text, typed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isActiveWindow())
            return;
        poll->stop();
        poll->deleteLater();
        QTest::qWait(300);
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                 text.chopped(1)});
        // The completion list opens while the name is typed; Enter comes while it is open.
        QTest::qWait(500);
        Xdotool({QStringLiteral("type"), text.right(1)});
        QTest::qWait(200);
        *typed = Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    });
    poll->start();
}

} // namespace

class RealInputTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void nextClickAfterADialogReachesTheWindow_data();
    void nextClickAfterADialogReachesTheWindow();
    void keysTypedReachTheControls();
    void greekLettersReachTheControlsOnAGreekKeyboard();
};

void RealInputTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (tests/gui/x11/with_x_server.sh runs this test on one)");
}

void RealInputTest::nextClickAfterADialogReachesTheWindow_data() {
    QTest::addColumn<QString>("button"); // opens the dialog
    QTest::addColumn<int>("page");       // of PageControlMain
    QTest::addColumn<int>("mode");       // of PageControlMode
    QTest::addColumn<QString>("typed");  // in the folder of the test, after its path
    QTest::addColumn<QString>("field");  // shows the choice; empty: the join list
    QTest::newRow("join inputs") << "BitBtnAdd" << 0 << 0 << "aaa1.txt"
                                 << "";
    QTest::newRow("set") << "BitBtnLoadLOFix" << 1 << 0 << "set1.lofi"
                         << "EditLoadLOFix";
    QTest::newRow("file to split") << "BitBtnLoadFile" << 1 << 1 << "aaa1.txt"
                                   << "EditLoadSplitFile";
    QTest::newRow("output folder") << "BitBtnOutputPath" << 1 << 1 << "subfolder1"
                                   << "EditOutputPath";
}

void RealInputTest::nextClickAfterADialogReachesTheWindow() {
    QFETCH(QString, button);
    QFETCH(int, page);
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    TempDir dir;
    // Names that the completion list offers once their common start is typed.
    for (const char* name : {"aaa1.txt", "aaa2.txt", "set1.lofi", "set2.lofi"})
        dir.Write(name, std::string(100, 'x'));
    for (const char* name : {"subfolder1", "subfolder2"})
        std::filesystem::create_directory(dir.Path(name));
    WindowFixture w;
    Window& f = *w.view;
    FileDialogs::SetTestMode(false); // the real dialogs, shown
    f.PageControlMain->setCurrentIndex(page);
    f.PageControlMode->setCurrentIndex(mode);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));

    bool typed_ = false;
    TypeIntoTheNextDialog(QString::fromStdString(dir.Folder()) + typed, &typed_);
    QVERIFY(ClickOn(f.form.findChild<QPushButton*>(button)));
    QTRY_VERIFY_WITH_TIMEOUT(typed_, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
    if (field.isEmpty()) {
        QTRY_COMPARE(f.ListViewFiles->topLevelItemCount(), 1);
    } else {
        auto* edit = f.form.findChild<QLineEdit*>(field);
        QTRY_VERIFY2(edit->text().startsWith(QString::fromStdString(dir.Folder()) + typed),
                     qPrintable(edit->text()));
    }
    QTRY_VERIFY(f.form.isActiveWindow());

    // The next click goes to the window: the About page's tab.
    QTabBar* tabs = f.PageControlMain->tabBar();
    QVERIFY(ClickAt(tabs->mapToGlobal(tabs->tabRect(TFormMain::AboutPageIndex).center())));
    QTRY_COMPARE_WITH_TIMEOUT(f.PageControlMain->currentIndex(), int(TFormMain::AboutPageIndex),
                              5000);
    QCOMPARE(w.messages, QStringList{});
}

// The keys a user types reach what they name: a tab's and a labelled field's Alt+letter,
// a check box's, Ctrl+PgDn in a drop-down list, Enter on a focused button.
void RealInputTest::keysTypedReachTheControls() {
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    for (const int page :
         {TFormMain::SplitPageIndex, TFormMain::AboutPageIndex, TFormMain::SettingsPageIndex}) {
        QVERIFY(Key(AltKey(f.PageControlMain->tabText(page))));
        QTRY_COMPARE_WITH_TIMEOUT(f.PageControlMain->currentIndex(), page, 5000);
    }
    const bool logBefore = f.CheckBoxGenerateLog->isChecked();
    QVERIFY(Key(AltKey(f.CheckBoxGenerateLog->text())));
    QTRY_COMPARE_WITH_TIMEOUT(f.CheckBoxGenerateLog->isChecked(), !logBefore, 5000);

    QVERIFY(Key(AltKey(Control<QLabel>(f.form, "LabelLanguage")->text())));
    QTRY_VERIFY_WITH_TIMEOUT(f.ComboBoxLanguage->hasFocus(), 5000);
    QVERIFY(Key(QStringLiteral("ctrl+Next")));
    QTRY_COMPARE_WITH_TIMEOUT(f.PageControlMain->currentIndex(), int(TFormMain::AboutPageIndex),
                              5000);
    QCOMPARE(f.ComboBoxLanguage->currentIndex(), 0);

    f.BitBtnForum->setFocus();
    QVERIFY(Key(QStringLiteral("Return")));
    QTRY_COMPARE_WITH_TIMEOUT(w.links->calls.size(), 1, 5000);
    QCOMPARE(w.messages, QStringList{});
}

// A Greek caption's letter is typed on a Greek keyboard layout.
void RealInputTest::greekLettersReachTheControlsOnAGreekKeyboard() {
    TempDir program;
    std::filesystem::create_directory(program.Path("lang"));
    WriteAll(program.Path("lang/default.el.po"),
             ReadAll(std::string(TREVO_LANG_DIR) + "/default.el.po"));
    WriteAll(program.Path("Settings.ini"), "[Settings]\nLanguage=1\n");
    if (QProcess::execute(QStringLiteral("setxkbmap"),
                          {QStringLiteral("-layout"), QStringLiteral("gr")}) != 0)
        QSKIP("setxkbmap cannot switch this X server to a Greek layout");
    // The layout and the texts go back to English for what comes next.
    const auto back = qScopeGuard([] {
        ResetTexts();
        QProcess::execute(QStringLiteral("setxkbmap"),
                          {QStringLiteral("-layout"), QStringLiteral("us")});
    });
    WindowFixture w({QStringLiteral("trevo")}, QString::fromStdString(program.Folder()));
    Window& f = *w.view;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    const auto greekKey = [](const QString& caption) {
        const QKeySequence keys = QKeySequence::mnemonic(caption);
        return keys.isEmpty() ? QString() : GreekKeysym(QChar(char16_t(keys[0].key())));
    };
    for (const int page :
         {TFormMain::SplitPageIndex, TFormMain::AboutPageIndex, TFormMain::SettingsPageIndex}) {
        const QString keysym = greekKey(f.PageControlMain->tabText(page));
        QVERIFY2(!keysym.isEmpty(), qPrintable(f.PageControlMain->tabText(page)));
        QVERIFY(Key(QStringLiteral("alt+") + keysym));
        QTRY_COMPARE_WITH_TIMEOUT(f.PageControlMain->currentIndex(), page, 5000);
    }
    const bool logBefore = f.CheckBoxGenerateLog->isChecked();
    const QString keysym = greekKey(f.CheckBoxGenerateLog->text());
    QVERIFY2(!keysym.isEmpty(), qPrintable(f.CheckBoxGenerateLog->text()));
    QVERIFY(Key(QStringLiteral("alt+") + keysym));
    QTRY_COMPARE_WITH_TIMEOUT(f.CheckBoxGenerateLog->isChecked(), !logBefore, 5000);
}

QTEST_MAIN(RealInputTest)
#include "real_input_test.moc"
