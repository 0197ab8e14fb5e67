// The window by keyboard: every captioned button, check box, radio button, tab and labelled
// field has an Alt+letter of its own on the page shown, in every language and while a job
// runs, and the letter works.
#include "gui_test_support.h"

#include "temp_dir.h"

#include "text/languages.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <optional>

using namespace trevo;
using namespace trevo::test;

// Drives the real window with synthetic key events and checks where the focus, the clicks and the
// page turns end up. The _data slots supply rows, and the tests read them with QFETCH and build a
// fresh window for each row. For the caption test, ShownCaptions gathers what the current page
// offers, Mnemonic turns each caption into its key, and Press sends that key. Each window test
// waits until its window is active before sending keys, because focus and shortcuts depend on it.
Q_DECLARE_METATYPE(trevo::JobSlot)

namespace {

// One thing on the page shown that an Alt+letter reaches.
struct Reachable {
    QString what;    // for the messages
    QString caption; // as set, with its marker
    // Null for a tab, so look at tabs before using it.
    QWidget* widget = nullptr;
    // Set together with index, and only for a tab.
    QTabWidget* tabs = nullptr; // a tab: its page control and index
    int index = -1;
};

// Every captioned control shown in the window, and every tab of a page control shown.
std::vector<Reachable> ShownCaptions(TFormMain& form) {
    std::vector<Reachable> found;
    for (QTabWidget* tabs : form.findChildren<QTabWidget*>()) {
        // An inner page control counts only while the outer page that holds it is shown.
        if (!tabs->isVisible())
            continue;
        // All the tabs are taken, not just the current one, since their letters share the page
        // with the controls. The name is the page control's with the index, as in
        // "PageControlMain/2".
        for (int i = 0; i < tabs->count(); ++i)
            found.push_back({tabs->objectName() + "/" + QString::number(i), tabs->tabText(i),
                             nullptr, tabs, i});
    }
    // findChildren also descends into child dialogs, whose buttons have another window() and so
    // cannot clash with this window's letters. Buttons without text have no place for a marker.
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->window() == &form && !button->text().isEmpty())
            found.push_back({button->objectName(), button->text(), button});
    // A label's letter moves the focus to its buddy, so a label without one has nothing to reach.
    for (QLabel* label : form.findChildren<QLabel*>())
        if (label->isVisible() && label->buddy())
            found.push_back({label->objectName(), label->text(), label});
    return found;
}

// "&Join" gives Alt+J. A caption without a marker gives an empty sequence, which becomes the
// default combination with Key_unknown; callers test for that.
QKeyCombination Mnemonic(const QString& caption) {
    const QKeySequence keys = QKeySequence::mnemonic(caption);
    return keys.isEmpty() ? QKeyCombination() : keys[0];
}

// Presses the letter's keys as a keyboard of the caption's script sends them.
void Press(QWidget* window, QKeyCombination keys) {
    // The key code of a letter is its upper-case character, Greek ones included, while a keyboard
    // without Shift sends the lower-case text.
    const QString text = QString(QChar(char16_t(keys.key()))).toLower();
    QTest::sendKeyEvent(QTest::Click, window, keys.key(), text, keys.keyboardModifiers());
}

} // namespace

// Qt Test runs the private slots and pairs each with the slot of the same name ending in _data.
class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    void markedCaptionShowsItsTextWithOneLetter_data();
    void markedCaptionShowsItsTextWithOneLetter();
    void everyCaptionHasALetterOfItsOwnOnItsPage_data();
    void everyCaptionHasALetterOfItsOwnOnItsPage();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void ctrlPageKeysTurnThePageWhereverTheFocusIs_data();
    void ctrlPageKeysTurnThePageWhereverTheFocusIs();
};

void KeyboardTest::markedCaptionShowsItsTextWithOneLetter_data() {
    QTest::addColumn<QString>("plain");
    // The letters already in use, in lower case; the search for a free one ignores case.
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("letter"); // the key's letter, empty for none
    QTest::newRow("first letter") << "Join"
                                  << ""
                                  << "J";
    // R is taken, so the next word start, the a of "all", wins over the e that comes earlier in
    // the caption.
    QTest::newRow("a word's first letter before others") << "Remove all"
                                                         << "r"
                                                         << "A";
    // Both word starts, r and a, are taken, so the search goes through the caption in order and
    // stops at e.
    QTest::newRow("any letter once word starts are taken") << "Remove all"
                                                           << "ra"
                                                           << "E";
    // Both words start with the taken r and the ampersand is no candidate, which leaves o.
    QTest::newRow("an ampersand stays text") << "Rock & Roll"
                                             << "r"
                                             << "O";
    QTest::newRow("ampersands only") << "&&"
                                     << ""
                                     << "";
    // The word start is accented, so the unaccented ν after it is preferred.
    QTest::newRow("unaccented before accented") << "Άνοιγμα"
                                                << ""
                                                << "Ν";
    QTest::newRow("accented when nothing else is free") << "Άνοιγμα"
                                                        << "νοιγμα"
                                                        << "Ά";
    // l, o and f are all taken; only then does the 2 serve.
    QTest::newRow("a digit only without letters") << "LOF 2"
                                                  << "lof"
                                                  << "2";
    QTest::newRow("nothing free") << "Join"
                                  << "join"
                                  << "";
}

void KeyboardTest::markedCaptionShowsItsTextWithOneLetter() {
    QFETCH(QString, plain);
    QFETCH(QString, taken);
    QFETCH(QString, letter);
    // MarkMnemonic adds the letter it picks to this string, so the row's own value is kept for the
    // comparison at the end.
    QString nowTaken = taken;
    const QString marked = MarkMnemonic(plain, nowTaken);
    // Removing the marker must give back the exact text, including ampersands that belong to it,
    // as in "Rock & Roll".
    QCOMPARE(PlainCaption(marked), plain);
    const QKeySequence keys = QKeySequence::mnemonic(marked);
    QCOMPARE(keys.isEmpty() ? QString() : QString(QChar(char16_t(keys[0].key()))), letter);
    // With "r" taken, "Rock & Roll" leaves "ro"; when no letter is found the string stays as it
    // was.
    QCOMPARE(nowTaken, letter.isEmpty() ? taken : taken + letter.toLower());
}

void KeyboardTest::everyCaptionHasALetterOfItsOwnOnItsPage_data() {
    QTest::addColumn<int>("language");
    // An empty optional stands for no job running.
    QTest::addColumn<std::optional<JobSlot>>("running");
    for (int language = 0; language < kLanguageCount; ++language) {
        const std::string code(kLanguages[static_cast<std::size_t>(language)].Code);
        QTest::newRow((code + ", idle").c_str()) << language << std::optional<JobSlot>();
        QTest::newRow((code + ", joining").c_str()) << language << std::optional(JobSlot::Join);
        QTest::newRow((code + ", splitting").c_str()) << language << std::optional(JobSlot::Split);
    }
}

void KeyboardTest::everyCaptionHasALetterOfItsOwnOnItsPage() {
    QFETCH(int, language);
    QFETCH(std::optional<JobSlot>, running);
    // Declared before the window, so the folder is still there while the window is destroyed.
    CataloguedProgramFolder program(language);
    WindowFixture w({QStringLiteral("trevo")}, program.Folder());
    Window& f = *w.view;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    if (running)
        f.BeginJob(*running);

    // The pages a user can see: with a job running, only that job's page.
    std::vector<std::pair<int, int>> pages = {{0, -1}, {1, 0}, {1, 1}, {2, -1}, {3, -1}};
    // The second number is the inner page of the Split page; -1 leaves the inner page control
    // alone.
    if (running == JobSlot::Join)
        pages = {{0, -1}};
    else if (running == JobSlot::Split)
        pages = {{1, 0}, {1, 1}};
    for (const auto& [page, mode] : pages) {
        f.PageControlMain->setCurrentIndex(page);
        if (mode >= 0)
            f.PageControlMode->setCurrentIndex(mode);
        const QString where = QStringLiteral("page %1 mode %2: ").arg(page).arg(mode);
        const std::vector<Reachable> shown = ShownCaptions(f.form);
        // An empty list would let both loops below pass without checking anything.
        QVERIFY(!shown.empty());
        std::map<int, QString> owners;
        for (const Reachable& r : shown) {
            const QKeyCombination key = Mnemonic(r.caption);
            QVERIFY2(key.key() != Qt::Key_unknown && key.key() != Qt::Key(0),
                     qPrintable(where + r.what + " \"" + r.caption + "\" has no letter"));
            // emplace keeps the first owner of a key, so on a clash the message can name both
            // controls.
            const auto [at, added] = owners.emplace(key.toCombined(), r.what);
            QVERIFY2(added, qPrintable(where + r.what + " and " + at->second +
                                       " share their letter: \"" + r.caption + "\""));
        }

        // The letter reaches its control: a button is pressed, a label's field gets the
        // focus. Tabs come last, since they change what is shown.
        for (const Reachable& r : shown) {
            // The test for tabs has to come first, as a tab's widget is null.
            if (r.tabs || !r.widget->isEnabled())
                continue;
            const QKeyCombination key = Mnemonic(r.caption);
            if (auto* label = qobject_cast<QLabel*>(r.widget)) {
                Press(&f.form, key);
                QVERIFY2(label->buddy()->hasFocus(), qPrintable(where + r.what));
                continue;
            }
            // A letter that two controls share only moves the focus between them.
            auto* button = static_cast<QAbstractButton*>(r.widget);
            Press(&f.form, key);
            // A button's shortcut starts an animated click: it goes down at once and comes up a
            // moment later, so this has to be checked straight after the key.
            QVERIFY2(button->isDown(), qPrintable(where + r.what));
            // The click follows (the window's message boxes and dialogs answer themselves);
            // a second letter while the button is down would do nothing.
            QTRY_VERIFY(!button->isDown());
        }
        for (const Reachable& r : shown) {
            if (!r.tabs || !r.tabs->isTabEnabled(r.index) || !r.tabs->isEnabled())
                continue;
            // The tab tried before may have turned the page, so each one starts again from the
            // page whose letters were collected.
            f.PageControlMain->setCurrentIndex(page);
            if (mode >= 0)
                f.PageControlMode->setCurrentIndex(mode);
            Press(&f.form, Mnemonic(r.caption));
            // While a job runs the window keeps its page; an inner tab always follows.
            if (!running || r.tabs != f.PageControlMain)
                QVERIFY2(r.tabs->currentIndex() == r.index, qPrintable(where + r.what));
        }
    }
    // The job was begun by hand with no engine behind it, so it is ended by hand too before the
    // window goes.
    if (running)
        f.CancelJob(*running);
}

void KeyboardTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
}

void KeyboardTest::enterPressesTheFocusedButton() {
    QFETCH(Qt::Key, key);
    WindowFixture w;
    Window& f = *w.view;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    int pressed = 0;
    // The Settings page, index 2, is left out here; its check box is tried separately below.
    for (const auto& [page, mode] :
         std::vector<std::pair<int, int>>{{0, -1}, {1, 0}, {1, 1}, {3, -1}}) {
        f.PageControlMain->setCurrentIndex(page);
        if (mode >= 0)
            f.PageControlMode->setCurrentIndex(mode);
        for (QPushButton* button : f.form.findChildren<QPushButton*>()) {
            if (!button->isVisible() || !button->isEnabled() || button->window() != &f.form)
                continue;
            button->setFocus();
            // Made anew for each button, so the count covers this one key press.
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            // The Enter key of the number pad carries the keypad modifier on a real keyboard;
            // Return does not.
            QTest::keyClick(button, key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QVERIFY2(clicked.count() == 1, qPrintable(button->objectName()));
            ++pressed;
        }
    }
    // Fails if the loop skipped every button as hidden or disabled.
    QVERIFY(pressed > 0);
    // A check box keeps its state: Enter is not Space there.
    f.PageControlMain->setCurrentIndex(TFormMain::SettingsPageIndex);
    f.CheckBoxGenerateLog->setFocus();
    const bool before = f.CheckBoxGenerateLog->isChecked();
    QTest::keyClick(f.CheckBoxGenerateLog, key);
    QCOMPARE(f.CheckBoxGenerateLog->isChecked(), before);
}

void KeyboardTest::ctrlPageKeysTurnThePageWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("mode");
    QTest::addColumn<Qt::Key>("key");
    // The page control expected to turn, and below it the index it should then show.
    QTest::addColumn<QString>("turned");
    QTest::addColumn<int>("shown");
    const QString main = QStringLiteral("PageControlMain");
    const QString inner = QStringLiteral("PageControlMode");
    QTest::newRow("language list, next")
        << "ComboBoxLanguage" << 2 << -1 << Qt::Key_PageDown << main << 3;
    QTest::newRow("language list, previous")
        << "ComboBoxLanguage" << 2 << -1 << Qt::Key_PageUp << main << 1;
    // The focus is inside the inner page control, so that one turns; it has two pages, and next
    // from 1 wraps to 0.
    QTest::newRow("size unit list")
        << "ComboBoxSizeType" << 1 << 1 << Qt::Key_PageDown << inner << 0;
    QTest::newRow("parts spin box") << "SpinEditParts" << 1 << 1 << Qt::Key_PageUp << inner << 0;
    QTest::newRow("size spin box") << "SpinEditSize" << 1 << 1 << Qt::Key_PageDown << inner << 0;
    QTest::newRow("join list, next") << "ListViewFiles" << 0 << -1 << Qt::Key_PageDown << main << 1;
    // Previous from page 0 wraps to the last page, 3.
    QTest::newRow("join list, previous wraps")
        << "ListViewFiles" << 0 << -1 << Qt::Key_PageUp << main << 3;
    QTest::newRow("extraction info") << "MemoSplitInfo" << 1 << 0 << Qt::Key_PageDown << inner << 1;
    // On the Split page too, but here the outer page control turns, from 1 to 2, and not the inner
    // one.
    QTest::newRow("output field") << "EditOutputPath" << 1 << 0 << Qt::Key_PageDown << main << 2;
    QTest::newRow("link button, next wraps")
        << "BitBtnDocumentation" << 3 << -1 << Qt::Key_PageDown << main << 0;
    QTest::newRow("check box") << "CheckBoxGenerateLog" << 2 << -1 << Qt::Key_PageUp << main << 1;
}

void KeyboardTest::ctrlPageKeysTurnThePageWhereverTheFocusIs() {
    QFETCH(QString, focus);
    QFETCH(int, page);
    QFETCH(int, mode);
    QFETCH(Qt::Key, key);
    QFETCH(QString, turned);
    QFETCH(int, shown);
    WindowFixture w;
    Window& f = *w.view;
    // Gives the join list rows, since a list view has its own use for the page keys.
    f.AddFilesToJoinList({QStringLiteral("/nonexistent/a"), QStringLiteral("/nonexistent/b")});
    // As after a file to split was analysed: its choices take the focus.
    f.GroupBoxSplitEvery->setEnabled(true);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.PageControlMain->setCurrentIndex(page);
    if (mode >= 0)
        f.PageControlMode->setCurrentIndex(mode);
    auto* widget = Control<QWidget>(f.form, focus.toLatin1().constData());
    widget->setFocus();
    // A hidden or disabled control would not take the focus, and the key would then test something
    // else.
    QVERIFY(widget->hasFocus());
    auto* tabs = Control<QTabWidget>(f.form, turned.toLatin1().constData());
    const int mainBefore = f.PageControlMain->currentIndex();

    // hasFocus is also true when a focus proxy holds the focus, so the key goes to the widget that
    // really has it.
    QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), shown);
    if (tabs != f.PageControlMain)
        QCOMPARE(f.PageControlMain->currentIndex(), mainBefore);
}

// Supplies main() with a QApplication; the moc output is included below because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
