// The Join page through its real buttons: adding, removing and moving rows with the list
// view's selection, dragging rows within the list, and the Join button with the real join
// engine, including a join that fails on a missing file.
#include "gui_test_support.h"

#include "lof_fixtures.h"
#include "temp_dir.h"
#include "thread_faults.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

using namespace trevo;
using namespace trevo::test;

namespace {

// Files "a".."d" of 1..4 bytes in a temporary folder, listed in that order in a shown
// window.
struct JoinFixture {
    // Each file's size follows from its letter: "a" holds 1 byte and "d" holds 4. Shown relies on
    // this to check the size column. The rows themselves come with List, so a test can also start
    // from an empty list.
    JoinFixture() {
        for (int i = 0; i < 4; ++i)
            dir.Write(std::string(1, static_cast<char>('a' + i)), std::string(i + 1, 'x'));
        f.show();
    }
    // Builds the path without looking at the disk, so tests also use it to name files that were
    // never written, such as "missing".
    QString Path(const QString& name) const {
        return QString::fromStdString(dir.Path(name.toStdString()));
    }
    // Takes one letter per row, so "abab" lists two files twice. The rows are appended: a second
    // call adds after those already there.
    void List(const QString& names) {
        QStringList paths;
        for (QChar c : names)
            paths << Path(c);
        f.AddFilesToJoinList(paths);
    }
    // Selects rows the way a user does, in the list view.
    void Select(const QList<int>& rows) {
        // Clears first, so that rows chosen by an earlier call do not stay selected. Selecting
        // through the items leaves the view's current row where it was, so a test that goes on
        // with arrow keys has to click a row instead.
        f.ListViewFiles->clearSelection();
        for (int row : rows)
            f.ListViewFiles->topLevelItem(row)->setSelected(true);
    }
    // The rows as shown: file names, "*" after a selected one. Each row's size column and
    // the model's row must agree with the file, or the row shows as "?".
    QString Shown() const {
        QString out;
        const JoinList& model = f.JoinRows();
        // Must come before the loop, which reads the model at the view's indexes. The text
        // returned equals no expected list, so the comparison fails and prints the reason.
        if (model.Count() != static_cast<std::size_t>(f.ListViewFiles->topLevelItemCount()))
            return QStringLiteral("model and view differ in length");
        for (int i = 0; i < f.ListViewFiles->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = f.ListViewFiles->topLevelItem(i);
            const JoinEntry& row = model.Row(static_cast<std::size_t>(i));
            const QString name = QFileInfo(item->text(0)).fileName();
            // The expected size is worked out from the name's first letter: "c" gives 'c' - 'a' +
            // 1 = 3. This holds for the four fixture files alone; a row for "missing" would expect
            // 13 and show as "?".
            const QString size = QString::number(name.at(0).unicode() - 'a' + 1);
            const bool agree = item->text(1) == size && item->text(0) == Path(name) &&
                               QString::fromStdString(row.Path) == item->text(0) &&
                               QString::fromStdString(row.SizeText) == size &&
                               row.Selected == item->isSelected();
            out += agree ? name : QStringLiteral("?");
            // The star comes from the view. A model that disagrees about the selection has already
            // turned the name into "?", so "c*" means that both sides have the row selected.
            if (item->isSelected())
                out += '*';
        }
        return out;
    }
    // The buttons that must be usable again whenever the window is idle. The Join button is not
    // among them, so the tests check it on its own.
    QList<QPushButton*> ListButtons() const {
        return {f.BitBtnAdd, f.BitBtnRemoveSelected, f.BitBtnRemoveAll, f.BitBtnMoveUp,
                f.BitBtnMoveDown};
    }

    // The order of these members matters. The folder is built first and destroyed last, so it
    // outlives the window that lists its files, and f is bound through w, so w must stand before
    // it.
    TempDir dir;
    WindowFixture w;
    Window& f = *w.view;
};

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per data row.
// The class has no fields: tests build their own JoinFixture, so no rows or messages carry over
// from one run to the next.
class JoinPageTest : public QObject {
    Q_OBJECT

  private slots:
    void listButtons_data();
    void listButtons();
    void listKeysAndTheirTooltips();
    void filesColumnTakesTheFreeWidth();
    void rowTooltipShowsThePathAndASizeForPeople();
    void repeatedMoveUpCarriesTheFileToTheTop();
    void moveButtonsShowArrowsThatPointTheirWay();
    void selectionInTheViewReachesTheModel();
    void addThroughTheDialog();
    void dragDropWithinTheList_data();
    void dragDropWithinTheList();
    void keysGoOnFromTheRowTheLastActionLeft_data();
    void keysGoOnFromTheRowTheLastActionLeft();
    void sizeColumnHoldsTheLongestSizeWhole();

    void joinWithAnEmptyListIsRefused();
    void joinThroughTheButton_data();
    void joinThroughTheButton();
    void failedJoinReturnsToIdle();
    void joinWithoutAJobThreadReturnsToIdle();
    void jobShowsOutsideTheWindow_data();
    void jobShowsOutsideTheWindow();
};

// The "after" column is in the notation of Shown, with a star after a selected row, so it pins the
// order and the selection at once. An empty "message" means that the click must say nothing.
void JoinPageTest::listButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    const QString one = QStringLiteral("Please select one element");
    const QString onlyOne = QStringLiteral("Please select only one element");
    // Row 2 is "c". It changes places with "b" and stays selected, which gives "ac*bd".
    QTest::newRow("up: middle row") << "BitBtnMoveUp" << QList<int>{2} << "ac*bd"
                                    << "";
    QTest::newRow("up: last row") << "BitBtnMoveUp" << QList<int>{3} << "abd*c"
                                  << "";
    // At either end of the list a move is a silent no-op, not an error, and the row stays
    // selected.
    QTest::newRow("up: first row stays") << "BitBtnMoveUp" << QList<int>{0} << "a*bcd"
                                         << "";
    QTest::newRow("up: none selected") << "BitBtnMoveUp" << QList<int>{} << "abcd" << one;
    // A refused move must leave both the order and the selection of two rows as they were.
    QTest::newRow("up: two selected") << "BitBtnMoveUp" << QList<int>{1, 2} << "ab*c*d" << onlyOne;
    QTest::newRow("down: middle row") << "BitBtnMoveDown" << QList<int>{1} << "acb*d"
                                      << "";
    QTest::newRow("down: first row") << "BitBtnMoveDown" << QList<int>{0} << "ba*cd"
                                     << "";
    QTest::newRow("down: last row stays") << "BitBtnMoveDown" << QList<int>{3} << "abcd*"
                                          << "";
    QTest::newRow("down: none selected") << "BitBtnMoveDown" << QList<int>{} << "abcd" << one;
    QTest::newRow("down: all selected")
        << "BitBtnMoveDown" << QList<int>{0, 1, 2, 3} << "a*b*c*d*" << onlyOne;
    // After a removal the selection goes to the row now standing where the first removed one
    // stood. Taking out "b" and "d" leaves "ac", and index 1 is now "c".
    QTest::newRow("remove selected: rows 1 and 3")
        << "BitBtnRemoveSelected" << QList<int>{1, 3} << "ac*"
        << "";
    QTest::newRow("remove selected: first and last")
        << "BitBtnRemoveSelected" << QList<int>{0, 3} << "b*c"
        << "";
    // Nothing follows the removed rows here, so index 2 is past the end and the new last row, "b",
    // is selected instead.
    QTest::newRow("remove selected: the last rows")
        << "BitBtnRemoveSelected" << QList<int>{2, 3} << "ab*"
        << "";
    // Unlike the move buttons, removing with no selection does nothing and shows no message.
    QTest::newRow("remove selected: none selected")
        << "BitBtnRemoveSelected" << QList<int>{} << "abcd"
        << "";
    QTest::newRow("remove all") << "BitBtnRemoveAll" << QList<int>{2} << ""
                                << "";
}

void JoinPageTest::listButtons() {
    QFETCH(QString, button);
    QFETCH(QList<int>, selected);
    QFETCH(QString, after);
    QFETCH(QString, message);
    JoinFixture p;
    p.List("abcd");
    p.Select(selected);
    // The button is looked up by its object name, so the names in the data rows must match those
    // in the form.
    QTest::mouseClick(p.f.form.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(p.Shown(), after);
    // Compares the whole list of messages, so an unexpected or repeated message fails the test as
    // well as a missing one.
    QCOMPARE(p.w.messages, message.isEmpty() ? QStringList{} : QStringList{message});
}

// The list's keys do what its buttons do, with the same messages, and the buttons' tooltips
// name them; while a job runs they do nothing.
void JoinPageTest::listKeysAndTheirTooltips() {
    struct Case {
        QList<int> selected;
        QKeySequence keys;
        QString after;
        QString message;
    };
    const Case cases[] = {
        {{2}, QKeySequence(Qt::CTRL | Qt::Key_Up), "ac*bd", ""},
        {{0}, QKeySequence(Qt::CTRL | Qt::Key_Down), "ba*cd", ""},
        {{1, 2}, QKeySequence(Qt::CTRL | Qt::Key_Down), "ab*c*d", "Please select only one element"},
        {{1, 3}, QKeySequence(QKeySequence::Delete), "ac*", ""},
    };
    // A fresh window for each case, because the keys change the rows and the messages are compared
    // as a whole.
    for (const Case& c : cases) {
        JoinFixture p;
        p.List("abcd");
        p.Select(c.selected);
        p.f.form.activateWindow();
        // Qt matches a window's shortcuts only while that window is active, so keys sent before
        // this wait could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&p.f.form));
        p.f.ListViewFiles->setFocus();
        QTest::keySequence(p.f.ListViewFiles, c.keys);
        QCOMPARE(p.Shown(), c.after);
        QCOMPARE(p.w.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }

    JoinFixture p;
    p.f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.f.form));
    // The answer has to be queued before the key is pressed, since the dialog asks for it while
    // the key is being handled.
    FileDialogs::QueueAnswer({p.Path("a")});
    QTest::keySequence(p.f.ListViewFiles, QKeySequence::Open);
    QCOMPARE(FileDialogs::LastTitle(), QStringLiteral("Load files"));
    QCOMPARE(p.Shown(), QStringLiteral("a"));
    // While a job runs the list's buttons are disabled, and so are their keys.
    p.Select({0});
    // The row was selected just before, so a Delete key that still worked would empty the list.
    // The job state is set directly here instead of by clicking Join.
    p.f.BeginJob(JobSlot::Join);
    QTest::keySequence(p.f.ListViewFiles, QKeySequence(QKeySequence::Delete));
    QCOMPARE(p.Shown(), QStringLiteral("a*"));
    p.f.CancelJob(JobSlot::Join);

    QCOMPARE(p.f.BitBtnMoveUp->toolTip(), QStringLiteral("Move selected file up (Ctrl+Up)"));
    QCOMPARE(p.f.BitBtnMoveDown->toolTip(), QStringLiteral("Move selected file down (Ctrl+Down)"));
    QCOMPARE(p.f.BitBtnAdd->toolTip(), QStringLiteral("Ctrl+O"));
    QCOMPARE(p.f.BitBtnRemoveSelected->toolTip(), QStringLiteral("Del"));
}

// The Files column grows and shrinks with the window; the size column keeps its width.
void JoinPageTest::filesColumnTakesTheFreeWidth() {
    JoinFixture p;
    p.List("ab");
    QHeaderView* header = p.f.ListViewFiles->header();
    for (const int width : {600, 1000}) {
        p.f.form.resize(width, 500);
        // The layout may settle some time after the resize, hence the retry. Both columns together
        // must fill the viewport exactly, so with a size column of 100 the Files column gets the
        // viewport's width less 100.
        QTRY_COMPARE(header->sectionSize(0) + header->sectionSize(1),
                     p.f.ListViewFiles->viewport()->width());
        QCOMPARE(header->sectionSize(1), 100);
    }
}

void JoinPageTest::rowTooltipShowsThePathAndASizeForPeople() {
    JoinFixture p;
    const std::string big = p.dir.Path("big.bin");
    WriteAll(big, "");
    // Growing the file this way writes no data. 1.4 times 1073741824 is 1503238553.6, rounded up
    // here to a whole byte.
    std::filesystem::resize_file(big, 1503238554); // 1.4 GiB, sparse
    p.f.AddFilesToJoinList({p.Path("a"), QString::fromStdString(big), p.Path("missing")});
    QCOMPARE(p.f.Join.RowToolTip(0), p.Path("a") + "\n1 bytes");
    QCOMPARE(p.f.Join.RowToolTip(1), QString::fromStdString(big) + "\n1.4 GiB");
    // A file that cannot be found has no size to tell, so its tooltip is the path alone, without a
    // second line.
    QCOMPARE(p.f.Join.RowToolTip(2), p.Path("missing"));
    // The column keeps the exact number of bytes; the rounding is for the tooltip.
    QCOMPARE(p.f.ListViewFiles->topLevelItem(1)->text(1), QStringLiteral("1503238554"));
    // Asked for by the mouse, over the row.
    QWidget* viewport = p.f.ListViewFiles->viewport();
    const QPoint at =
        p.f.ListViewFiles->visualItemRect(p.f.ListViewFiles->topLevelItem(1)).center();
    // Sent to the viewport, because an item view gets its mouse and help events there and the row
    // is found from viewport coordinates.
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &help);
    QTRY_COMPARE(QToolTip::text(), p.f.Join.RowToolTip(1));
    // The tooltip belongs to the whole application, so it is hidden here and not left over for the
    // tests that follow.
    QToolTip::hideText();
}

void JoinPageTest::repeatedMoveUpCarriesTheFileToTheTop() {
    JoinFixture p;
    p.List("abcd");
    p.Select({3});
    // The selection has to travel with the row, or the second click would move another file. The
    // steps are "abd*c", "ad*bc" and "d*abc".
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(p.f.BitBtnMoveUp, Qt::LeftButton);
    QCOMPARE(p.Shown(), QStringLiteral("d*abc"));
    QTest::mouseClick(p.f.BitBtnMoveUp, Qt::LeftButton);
    QCOMPARE(p.Shown(), QStringLiteral("d*abc"));
    QTest::mouseClick(p.f.BitBtnMoveDown, Qt::LeftButton);
    QCOMPARE(p.Shown(), QStringLiteral("ad*bc"));
    QVERIFY(p.w.messages.isEmpty());
}

// The move buttons' pictures are drawn when shown: on a clear ground (a picture drawn over
// memory that was never cleared shows noise), the up arrow wide at the bottom and the
// down arrow wide at the top.
void JoinPageTest::moveButtonsShowArrowsThatPointTheirWay() {
    JoinFixture p;
    // Counts the pixels of one row that are more than about half opaque, so faint smoothed edges
    // do not count as part of the arrow.
    const auto inked = [](const QImage& image, int row) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, row)) > 128 ? 1 : 0;
        return count;
    };
    for (const bool up : {true, false}) {
        QPushButton* button = up ? p.f.BitBtnMoveUp : p.f.BitBtnMoveDown;
        const QImage image =
            button->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
        // Checked before any pixel is read, since the fixed coordinates below are valid only in a
        // picture of 32 by 32.
        QCOMPARE(image.size(), QSize(32, 32));
        for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        // Rows 10 and 21 lie equally far from the top and bottom edges, so their widths can be
        // compared directly to tell which way the arrow points.
        const int top = inked(image, 10);
        const int bottom = inked(image, 21);
        // Both rows must have some ink, so an empty picture fails, and so does one whose arrow
        // misses either row.
        QVERIFY2(up ? bottom > top && top > 0 : top > bottom && bottom > 0,
                 qPrintable(QStringLiteral("%1: %2 inked at the top, %3 at the bottom")
                                .arg(up ? "up" : "down")
                                .arg(top)
                                .arg(bottom)));
    }
}

void JoinPageTest::selectionInTheViewReachesTheModel() {
    JoinFixture p;
    p.List("abcd");
    p.Select({0, 2});
    // A reference and not a copy, so the checks below see the changes made through the view
    // without asking for the model again.
    const JoinList& model = p.f.JoinRows();
    QCOMPARE(model.SelectedCount(), std::size_t{2});
    QVERIFY(model.Row(0).Selected && model.Row(2).Selected);
    // Unselecting in the view unselects in the model; the next click sees it.
    p.f.ListViewFiles->topLevelItem(0)->setSelected(false);
    QCOMPARE(model.SelectedCount(), std::size_t{1});
    // Works only if the model has dropped row 0 from its selection. With two rows still selected
    // the click would be refused and the order would stay "abcd".
    QTest::mouseClick(p.f.BitBtnMoveUp, Qt::LeftButton);
    QCOMPARE(p.Shown(), QStringLiteral("ac*bd"));
    // Adding rows keeps the selection the user made.
    p.List("a");
    QCOMPARE(p.Shown(), QStringLiteral("ac*bda"));
}

void JoinPageTest::addThroughTheDialog() {
    JoinFixture p;
    p.List("c");
    // Chosen files come after the rows already listed, in the dialog's order; a missing
    // file is listed with the size -1.
    FileDialogs::QueueAnswer({p.Path("b"), p.Path("a"), p.Path("missing"), p.Path("b")});
    QTest::mouseClick(p.f.BitBtnAdd, Qt::LeftButton);
    QCOMPARE(FileDialogs::LastTitle(), QStringLiteral("Load files"));
    const QStringList paths = {p.Path("c"), p.Path("b"), p.Path("a"), p.Path("missing"),
                               p.Path("b")};
    const QStringList sizes = {"3", "2", "1", "-1", "2"};
    QCOMPARE(p.f.ListViewFiles->topLevelItemCount(), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        QCOMPARE(p.f.ListViewFiles->topLevelItem(i)->text(0), paths[i]);
        QCOMPARE(p.f.ListViewFiles->topLevelItem(i)->text(1), sizes[i]);
        QCOMPARE(QString::fromStdString(p.f.JoinRows().Row(i).Path), paths[i]);
    }

    // Cancel changes nothing.
    p.Select({1});
    // An empty answer stands for a cancelled dialog.
    FileDialogs::QueueAnswer({});
    QTest::mouseClick(p.f.BitBtnAdd, Qt::LeftButton);
    QCOMPARE(p.f.ListViewFiles->topLevelItemCount(), paths.size());
    QCOMPARE(p.f.JoinRows().Count(), std::size_t(paths.size()));
    QVERIFY(p.f.ListViewFiles->topLevelItem(1)->isSelected());
    QVERIFY(p.w.messages.isEmpty());
}

void JoinPageTest::dragDropWithinTheList_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("dropRow");
    QTest::addColumn<QString>("after");
    // The drop row is an index into the list before the move. The dragged rows are taken out and
    // put back together, in their order, after the unselected rows that stood above the drop row.
    // Above row 3 only "b" is unselected, so "a" and "c" land between "b" and "d".
    QTest::newRow("two apart onto the last") << "abcd" << QList<int>{0, 2} << 3 << "ba*c*d";
    QTest::newRow("last onto the first") << "abc" << QList<int>{2} << 0 << "c*ab";
    QTest::newRow("one onto itself") << "abcd" << QList<int>{1} << 1 << "ab*cd";
    // The target is itself being dragged, and the same count applies: one unselected row, "b",
    // stands above it, so the result is the same as for a drop onto row 3.
    QTest::newRow("onto a selected row") << "abcd" << QList<int>{0, 2} << 2 << "ba*c*d";
    QTest::newRow("nothing selected") << "abcd" << QList<int>{} << 2 << "abcd";
    QTest::newRow("outside the list") << "abcd" << QList<int>{1} << -1 << "ab*cd";
    // A drop row equal to the number of rows means the end of the list. One more, as in the next
    // case, is out of range and changes nothing, just like -1.
    QTest::newRow("after the last row") << "abcd" << QList<int>{0, 1} << 4 << "cda*b*";
    QTest::newRow("past the end") << "abcd" << QList<int>{1} << 5 << "ab*cd";
    // Rows are told apart by position, not by path: the last "b" moves and is starred, while the
    // other "b" stays unselected.
    QTest::newRow("duplicates") << "abab" << QList<int>{3} << 0 << "b*aba";
}

void JoinPageTest::dragDropWithinTheList() {
    QFETCH(QString, rows);
    QFETCH(QList<int>, selected);
    QFETCH(int, dropRow);
    QFETCH(QString, after);
    JoinFixture p;
    p.List(rows);
    p.Select(selected);
    // Calls the drop handler directly with the target row, so no mouse drag has to be simulated.
    p.f.Join.ListViewFilesDragDrop(dropRow);
    QCOMPARE(p.Shown(), after);
    QVERIFY(p.w.messages.isEmpty());
}

// A user who clicks a row and then uses the keys: after a move, a removal or a drop the next
// arrow key goes on from the row the action left selected.
void JoinPageTest::keysGoOnFromTheRowTheLastActionLeft_data() {
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("dropRow"); // -1: no drop
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QString>("after");
    const QKeySequence up(Qt::Key_Up), down(Qt::Key_Down), del(QKeySequence::Delete);
    const QKeySequence moveUp(Qt::CTRL | Qt::Key_Up), moveDown(Qt::CTRL | Qt::Key_Down);
    // The move makes "ac*bd", and Down then goes on from "c" at index 1 to "b". Had the view's
    // current row stayed at index 2, Down would have reached "d" instead.
    QTest::newRow("move up, then down") << 2 << -1 << QList{moveUp, down} << "acb*d";
    QTest::newRow("move up, then up") << 3 << -1 << QList{moveUp, up} << "ab*dc";
    QTest::newRow("move down, then up") << 0 << -1 << QList{moveDown, up} << "b*acd";
    // The first Delete leaves "ac*d", so the second removes "c" without another click.
    QTest::newRow("delete twice") << 1 << -1 << QList{del, del} << "ad*";
    QTest::newRow("delete the last row, then up") << 3 << -1 << QList{del, up} << "ab*c";
    // The drop puts "a" before "d", giving "bca*d", and Down goes on from there to "d".
    QTest::newRow("drop, then down") << 0 << 3 << QList{down} << "bcad*";
    QTest::newRow("drop at the end, then up") << 1 << 4 << QList{up} << "acd*b";
}

void JoinPageTest::keysGoOnFromTheRowTheLastActionLeft() {
    QFETCH(int, clicked);
    QFETCH(int, dropRow);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QString, after);
    JoinFixture p;
    p.List("abcd");
    p.f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.f.form));
    QTreeWidget* list = p.f.ListViewFiles;
    list->setFocus();
    // A real click is needed because it sets the current row, from which the arrow keys start, as
    // well as the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(clicked)).center());
    QCOMPARE(list->currentItem(), list->topLevelItem(clicked));
    // Here -1 means that the case has no drop, so the handler is not called at all.
    if (dropRow >= 0)
        p.f.Join.ListViewFilesDragDrop(dropRow);
    for (const QKeySequence& key : keys)
        QTest::keySequence(list, key);
    QCOMPARE(p.Shown(), after);
    QVERIFY(p.w.messages.isEmpty());
}

// A size of ten digits (a 6 GiB file) shows whole in its column, also in a large font.
void JoinPageTest::sizeColumnHoldsTheLongestSizeWhole() {
    JoinFixture p;
    QFont large = p.f.ListViewFiles->font();
    large.setPointSize(14);
    p.f.ListViewFiles->setFont(large);
    const std::string big = p.dir.Path("big");
    { std::ofstream(big).close(); }
    // This is 6 times 1073741824, more than 32 bits can hold, so the number is written as a 64-bit
    // value.
    std::filesystem::resize_file(big, std::int64_t{6442450944}); // sparse
    p.List("ab");
    p.f.AddFilesToJoinList({QString::fromStdString(big)});
    QTreeWidget* list = p.f.ListViewFiles;
    // Row 2, because "a" and "b" were listed first.
    QTreeWidgetItem* row = list->topLevelItem(2);
    QCOMPARE(row->text(1), QStringLiteral("6442450944"));
    // What the list's own delegate needs for the column's widest text, margins included.
    const int needed = list->sizeHintForIndex(list->model()->index(2, 1)).width();
    QVERIFY2(list->header()->sectionSize(1) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(list->header()->sectionSize(1)).arg(needed)));
    // The path gives way: it loses its middle rather than the size its digits.
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
}

void JoinPageTest::joinWithAnEmptyListIsRefused() {
    JoinFixture p;
    // A marker text: it must still be there at the end, which shows that a refused click does not
    // touch the status.
    p.f.SetStatus("before");
    QTest::mouseClick(p.f.BitBtnJoin, Qt::LeftButton);
    QCOMPARE(p.w.messages, QStringList{"Please load some files"});
    QCOMPARE(PlainCaption(p.f.BitBtnJoin->text()), QStringLiteral("Join"));
    QVERIFY(p.f.BitBtnJoin->isEnabled());
    for (QPushButton* b : p.ListButtons())
        QVERIFY(b->isEnabled());
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("before"));
}

void JoinPageTest::joinThroughTheButton_data() {
    QTest::addColumn<bool>("lofx");
    QTest::newRow("LOF and LOFi") << false;
    QTest::newRow("LOFx") << true;
}

void JoinPageTest::joinThroughTheButton() {
    QFETCH(bool, lofx);
    JoinFixture p;
    const std::string first = PatternBytes(5000, 1);
    const std::string second = PatternBytes(3000, 2);
    p.dir.Write("first.bin", first);
    p.dir.Write("second.txt", second);
    p.f.AddFilesToJoinList({p.Path("first.bin"), p.Path("second.txt")});
    // Must be on, because the expected set below is built from hashed entries and the output is
    // compared byte for byte.
    p.f.CheckBoxEnableHashing->setChecked(true);
    p.f.CheckBoxGenerateLOFx->setChecked(lofx);

    QTest::mouseClick(p.f.BitBtnJoin, Qt::LeftButton);

    QVERIFY2(p.w.messages.isEmpty(), qPrintable(p.w.messages.join('\n')));
    // The expected output is built from the same names and contents, in the order of the rows.
    const LofSet set = BuildLofSet({Hashed("first.bin", first), Hashed("second.txt", second)});
    // The output takes its name from the first row and lies beside that file: "first.bin" gives
    // "first.bin.lof", and the index adds an "i" to that.
    const std::string lof = p.dir.Path("first.bin.lof");
    namespace fs = std::filesystem;
    if (lofx) {
        // The two formats exclude each other, so each branch also checks that the other one's file
        // was not written.
        QVERIFY(!fs::exists(lof));
        QVERIFY(!fs::exists(lof + "i"));
        QVERIFY(ReadAll(p.dir.Path("first.bin.lofx")) == LofxBytes(set));
    } else {
        QVERIFY(ReadAll(lof) == set.data);
        QVERIFY(ReadAll(lof + "i") == set.index);
        QVERIFY(!fs::exists(p.dir.Path("first.bin.lofx")));
    }
    QVERIFY(!fs::exists(lof + ".log"));
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Join done"));
    QCOMPARE(PlainCaption(p.f.BitBtnJoin->text()), QStringLiteral("Join"));
    QVERIFY(p.f.BitBtnJoin->isEnabled());
    for (QPushButton* b : p.ListButtons())
        QVERIFY(b->isEnabled());
    // The click returns after the join has ended, so these checks need no wait. A finished job
    // leaves both bars at 0, not full.
    QCOMPARE(p.f.ProgressBarCurrentFile->value(), 0);
    QCOMPARE(p.f.ProgressBarAllFiles->value(), 0);
    QVERIFY(!p.f.IsRunning(JobSlot::Join));
    // The list is kept for the next join.
    QCOMPARE(p.f.ListViewFiles->topLevelItemCount(), 2);
}

void JoinPageTest::failedJoinReturnsToIdle() {
    JoinFixture p;
    const QString missing = p.Path("vanished.bin");
    // A missing file can be listed without complaint; the failure comes with the join. It stands
    // between two good files, so the engine meets it partway through the list.
    p.f.AddFilesToJoinList({p.Path("a"), missing, p.Path("b")});
    p.f.CheckBoxEnableHashing->setChecked(true);

    QTest::mouseClick(p.f.BitBtnJoin, Qt::LeftButton);

    QCOMPARE(p.w.messages.size(), 1);
    QVERIFY2(p.w.messages.front().contains(missing), qPrintable(p.w.messages.front()));
    QVERIFY(p.f.StatusPanel->text() != QStringLiteral("Join done"));
    QCOMPARE(PlainCaption(p.f.BitBtnJoin->text()), QStringLiteral("Join"));
    QVERIFY(p.f.BitBtnJoin->isEnabled());
    for (QPushButton* b : p.ListButtons())
        QVERIFY(b->isEnabled());
    QVERIFY(!p.f.IsRunning(JobSlot::Join));
    // Cleared so that the last check sees only what closing adds. An idle window must close at
    // once and without a message.
    p.w.messages.clear();
    QVERIFY(p.f.close());
    QVERIFY(p.w.messages.isEmpty());
}

// The system may refuse the job its thread (a limit on processes): the click tells why, the
// slot stays idle and the next click joins.
void JoinPageTest::joinWithoutAJobThreadReturnsToIdle() {
    JoinFixture p;
    p.List(QStringLiteral("ab"));
    {
        // Job threads are refused for as long as this object lives. The braces end that before the
        // second click, which must be able to start its thread.
        ThreadFaults faults(ThreadRole::Job);
        QTest::mouseClick(p.f.BitBtnJoin, Qt::LeftButton);
        // Shows that the click really asked for a thread and was refused once, so the message
        // below has the cause the test means to check.
        QCOMPARE(faults.Refused(), 1);
    }
    // The wording for EAGAIN differs between systems, so the expected text is taken from the
    // standard library and not spelled out.
    const QString reason =
        QString::fromStdString("cannot start a thread: " + std::generic_category().message(EAGAIN));
    QCOMPARE(p.w.messages, QStringList{reason});
    QVERIFY(p.f.StatusPanel->text() != QStringLiteral("Join done"));
    QCOMPARE(PlainCaption(p.f.BitBtnJoin->text()), QStringLiteral("Join"));
    QVERIFY(p.f.BitBtnJoin->isEnabled());
    for (QPushButton* b : p.ListButtons())
        QVERIFY(b->isEnabled());
    QVERIFY(!p.f.IsRunning(JobSlot::Join));
    // The refused click must leave no output behind, which also makes the file found at the end
    // proof of the second join.
    QVERIFY(!QFileInfo::exists(p.Path("a") + ".lof"));

    p.w.messages.clear();
    QTest::mouseClick(p.f.BitBtnJoin, Qt::LeftButton);
    QCOMPARE(p.f.StatusPanel->text(), QStringLiteral("Join done"));
    QVERIFY(p.w.messages.isEmpty());
    QVERIFY(QFileInfo::exists(p.Path("a") + ".lof"));
}

// A running job's progress shows on the task bar or dock, and is taken away when it ends;
// when the window is not the active one the desktop says how the job ended.
void JoinPageTest::jobShowsOutsideTheWindow_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("fails");
    QTest::newRow("active window") << true << false;
    QTest::newRow("user elsewhere") << false << false;
    QTest::newRow("user elsewhere, failed") << false << true;
}

void JoinPageTest::jobShowsOutsideTheWindow() {
    QFETCH(bool, active);
    QFETCH(bool, fails);
    JoinFixture p;
    p.dir.Write("big.bin", PatternBytes(3 << 20, 1));
    p.f.AddFilesToJoinList({p.Path("a"), p.Path("big.bin"), p.Path("b")});
    // The real engine is replaced by one that takes one step of three and throws, so the last
    // percentage shown is known exactly: 33. The exception's text is what the notification must
    // carry.
    if (fails) {
        // A job that fails a third of the way.
        p.f.JoinEngine = [](const JoinRequest&, JobProgress& progress) -> JobResult {
            progress.BeginJob();
            progress.SetBarRange(Bar::AllFiles, 3);
            progress.StepBar(Bar::AllFiles);
            throw std::runtime_error("No space left on device");
        };
    }
    // Declared outside the branch so that it lives, and stays the active window, until the job is
    // over.
    QWidget elsewhere;
    if (active) {
        p.f.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.f.form));
    } else {
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    }
    // Drops whatever was recorded while the window was being set up, so that the list starts with
    // this job.
    p.w.indicator->calls.clear();
    QTest::mouseClick(p.f.BitBtnJoin, Qt::LeftButton);

    QStringList calls = p.w.indicator->calls;
    QVERIFY2(!calls.isEmpty(), "no progress shown");
    QString expectedEnd;
    if (!active)
        expectedEnd =
            QStringLiteral("notify %1 | %2")
                .arg(p.f.form.windowTitle(), fails ? QStringLiteral("No space left on device")
                                                   : QStringLiteral("Join done"));
    // The calls are checked from the end backwards: the notification, if one is due, is the very
    // last, and the progress is hidden just before it. What then remains must be percentages
    // alone.
    if (!expectedEnd.isEmpty())
        QCOMPARE(calls.takeLast(), expectedEnd);
    QCOMPARE(calls.takeLast(), QStringLiteral("progress hidden"));
    int last = -1;
    for (const QString& call : calls) {
        QVERIFY2(call.startsWith(QLatin1String("progress ")), qPrintable(call));
        // Skips the nine characters of "progress " to read the number. Starting last at -1 lets
        // the first value be 0, and from there the numbers may repeat but never fall.
        const int percent = call.mid(9).toInt();
        QVERIFY2(percent >= last && percent <= 100, qPrintable(calls.join(", ")));
        last = percent;
    }
    QCOMPARE(last, fails ? 33 : 100);
}

// Supplies main with an application object and runs the tests. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(JoinPageTest)
#include "join_page_test.moc"
