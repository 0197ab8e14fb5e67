// What a screen reader finds in the window: every control that takes the focus, and both
// progress bars, have a name in the language shown, on every page; a label is tied to the
// field it names; a figure not known yet is not read out as "%s".
#include "gui_test_support.h"

#include "temp_dir.h"

#include "text/languages.h"
#include "text/texts.h"

#include <QAccessible>
#include <QtTest>

#include <filesystem>
#include <map>

using namespace trevo;
using namespace trevo::test;

namespace {

struct Spoken {
    QString name;
    QString role;
    QString where; // the control's objectName, or its parent's
};

QString WhereOf(QAccessibleInterface* item) {
    for (QObject* o = item->object(); o; o = o->parent())
        if (!o->objectName().isEmpty())
            return o->objectName();
    return QStringLiteral("?");
}

// What the accessibility tree shows below item: the shown items that take the focus and
// every progress bar, and every shown label.
void Walk(QAccessibleInterface* item, std::vector<Spoken>& focusable, std::vector<Spoken>& labels) {
    if (!item || item->state().invisible)
        return;
    const QString name = item->text(QAccessible::Name);
    const QString role = QString::number(item->role());
    if (item->state().focusable || item->role() == QAccessible::ProgressBar)
        focusable.push_back({name, role, WhereOf(item)});
    if (item->role() == QAccessible::StaticText)
        labels.push_back({name, role, WhereOf(item)});
    for (int i = 0; i < item->childCount(); ++i)
        Walk(item->child(i), focusable, labels);
}

// The pages a user can see: the main page and, on the Split page, the mode.
const std::pair<int, int> kPages[] = {{0, -1}, {1, 0}, {1, 1}, {2, -1}, {3, -1}};

// Every named item on each page, by control and role.
std::map<QString, QString> NamesShown(Window& f, std::vector<QString>& problems) {
    std::map<QString, QString> names;
    for (const auto& [page, mode] : kPages) {
        f.PageControlMain->setCurrentIndex(page);
        if (mode >= 0)
            f.PageControlMode->setCurrentIndex(mode);
        std::vector<Spoken> focusable, labels;
        Walk(QAccessible::queryAccessibleInterface(&f.form), focusable, labels);
        for (const Spoken& s : focusable) {
            if (s.name.trimmed().isEmpty())
                problems.push_back(QStringLiteral("page %1/%2: %3 (role %4) has no name")
                                       .arg(page)
                                       .arg(mode)
                                       .arg(s.where, s.role));
            names[s.where + "/" + s.role] = s.name;
        }
        for (const Spoken& s : labels)
            if (s.name.contains(QStringLiteral("%s")))
                problems.push_back(QStringLiteral("%1 is read out as \"%2\"").arg(s.where, s.name));
    }
    return names;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void everyFocusableControlHasANameInTheLanguageShown();
    void languageLabelNamesItsList();
    void figuresReadOutOnceKnown();
};

void AccessibilityTest::everyFocusableControlHasANameInTheLanguageShown() {
    std::map<QString, QString> english;
    for (int language = 0; language < kLanguageCount; ++language) {
        CataloguedProgramFolder program(language);
        WindowFixture w({QStringLiteral("trevo")}, program.Folder());
        Window& f = *w.view;
        f.AddFilesToJoinList({QStringLiteral("/nonexistent/a")});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        std::vector<QString> problems;
        const std::map<QString, QString> names = NamesShown(f, problems);
        QVERIFY2(problems.empty(),
                 qPrintable(QStringList(problems.begin(), problems.end()).join(QLatin1Char('\n'))));
        if (language == 0) {
            english = names;
            continue;
        }
        // The names given to controls without a caption follow the language.
        for (QWidget* widget : f.form.findChildren<QWidget*>()) {
            if (widget->accessibleName().isEmpty())
                continue;
            for (const auto& [where, name] : english)
                if (where.startsWith(widget->objectName() + "/") &&
                    name == widget->accessibleName())
                    QFAIL(qPrintable(widget->objectName() + " is still called \"" + name + "\""));
        }
    }
}

void AccessibilityTest::languageLabelNamesItsList() {
    WindowFixture w;
    Window& f = *w.view;
    auto* label = Control<QLabel>(f.form, "LabelLanguage");
    QCOMPARE(label->buddy(), f.ComboBoxLanguage);
    QCOMPARE(Control<QLabel>(f.form, "LabelExtractionInfo")->buddy(), f.MemoSplitInfo);
    // Tied to each other in the tree a screen reader reads.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f.ComboBoxLanguage);
    bool labelled = false;
    for (const auto& [other, relation] : list->relations(QAccessible::Label))
        labelled = labelled || other->object() == label;
    QVERIFY(labelled);
}

void AccessibilityTest::figuresReadOutOnceKnown() {
    ResetTexts(); // in English, whatever the test before left
    TempDir dir;
    WindowFixture w;
    Window& f = *w.view;
    const auto spoken = [](QLabel* label) {
        return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    };
    QCOMPARE(spoken(f.LabelInfoMB), QStringLiteral("equal parts of MB each"));
    QCOMPARE(spoken(f.LabelInfoParts), QStringLiteral("parts to generate."));
    f.Split.FileSplit().SetFilePath(dir.Write("movie.avi", std::string(3000000, 'x')));
    f.Split.FileSplit().AnalyseSplitFile(f.Split.FileSplit().FilePath());
    QCOMPARE(spoken(f.LabelInfoMB), f.LabelInfoMB->text());
    QVERIFY2(!f.LabelInfoMB->text().contains(QStringLiteral("%s")),
             qPrintable(f.LabelInfoMB->text()));
    QCOMPARE(spoken(f.LabelInfoParts), f.LabelInfoParts->text());
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
