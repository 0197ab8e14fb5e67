#include "join_page.h"

#include "file_dialogs.h"
#include "painted_icon.h"
#include "paths.h"

#include "platform/file_io.h"

#include <algorithm>

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace trevo {
namespace {

// The arrow of a move button: a triangle in the button text's colour, drawn when the button
// is painted. The style's standard arrow icons would look up the icon theme and load the
// image plugins while the window is built, which made up a fifth of the start of a job
// from the command line.
QIcon ArrowIcon(bool up) {
    // The direction is captured by value because the painting happens after this function has
    // returned.
    return PaintedIcon([up](QPainter* painter, const QRect& rect, QIcon::Mode mode) {
        const QPalette::ColorGroup group =
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QRectF r(rect);
        // In a 16 by 16 rectangle at the origin the up arrow has its tip at y = 3.2 and its base
        // at y = 12, running from x = 2.4 to 13.6; the down arrow has them at 12.8 and 4. QRectF's
        // bottom and right are the true edges (16 here), where QRect's would be 15.
        const qreal tip = up ? r.top() + r.height() * 0.2 : r.bottom() - r.height() * 0.2;
        const qreal base = up ? r.bottom() - r.height() * 0.25 : r.top() + r.height() * 0.25;
        const QPolygonF triangle{QPointF(r.left() + r.width() * 0.15, base),
                                 QPointF(r.right() - r.width() * 0.15, base),
                                 QPointF(r.center().x(), tip)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // The palette is looked up at each painting, not when the icon is made, so a changed
        // colour scheme is picked up by the next one.
        painter->setBrush(QApplication::palette().color(group, QPalette::ButtonText));
        painter->drawPolygon(triangle);
        painter->restore();
    });
}

// The list of files to join. Rows dragged within the list move to just before the row
// they are dropped on; files dragged in from the desktop are taken like files dropped
// anywhere else on the Join page. A row's tooltip is made when it is asked for, so that a
// list of a million files costs nothing for tooltips nobody looks at.
class JoinListView final : public QTreeWidget {
  public:
    using RowsDropped = std::function<void(int dropRow)>;
    using FilesDropped = std::function<void(const std::vector<std::string>& paths)>;
    using RowToolTip = std::function<QString(int row)>;

    JoinListView(QWidget* parent, RowsDropped rowsDropped, FilesDropped filesDropped,
                 RowToolTip rowToolTip)
        : QTreeWidget(parent), rowsDropped_(std::move(rowsDropped)),
          filesDropped_(std::move(filesDropped)), rowToolTip_(std::move(rowToolTip)) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setDropIndicatorShown(true);
    }

  protected:
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = indexAt(help->pos());
            if (index.isValid())
                QToolTip::showText(help->globalPos(), rowToolTip_(index.row()), viewport(),
                                   visualRect(index));
            else
                QToolTip::hideText();
            return true;
        }
        return QTreeWidget::viewportEvent(event);
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        QTreeWidget::dragEnterEvent(event);
        event->acceptProposedAction();
    }
    // The list's own line shows where rows dragged within it go: above or below the row
    // under the mouse (rows take no drops onto themselves), or after the last row.
    void dragMoveEvent(QDragMoveEvent* event) override {
        QTreeWidget::dragMoveEvent(event);
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        if (event->source() == this) {
            // The rows move in the model; Qt's own move of the items is not used.
            const int row = DropRow(event->position().toPoint());
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
            // The drag's state ends as Qt's own drop would end it, and the line goes.
            setState(NoState);
            viewport()->update();
            rowsDropped_(row);
            return;
        }
        const std::vector<std::string> paths = DroppedPaths(event->mimeData());
        event->acceptProposedAction();
        // Taken once the drop has returned to the program that dragged.
        if (!paths.empty())
            QTimer::singleShot(0, this, [this, paths] { filesDropped_(paths); });
    }

  private:
    // The row that rows dropped at pos go before, as the line showed it; the row count for
    // the end of the list.
    int DropRow(const QPoint& pos) const {
        QTreeWidgetItem* target = itemAt(pos);
        if (!target)
            return topLevelItemCount();
        const int row = indexOfTopLevelItem(target);
        return dropIndicatorPosition() == BelowItem ? row + 1 : row;
    }

    RowsDropped rowsDropped_;
    FilesDropped filesDropped_;
    RowToolTip rowToolTip_;
};

} // namespace

JoinPage::JoinPage(ProgressPanel& panel, JobOptionsSource options, QWidget* parent)
    : Page(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("TabSheetJoin"));

    ListViewFiles = Named(new JoinListView(
                              this, [this](int row) { ListViewFilesDragDrop(row); },
                              [this](const std::vector<std::string>& paths) { DropFiles(paths); },
                              [this](int row) { return RowToolTip(row); }),
                          "ListViewFiles");
    ListViewFiles->setColumnCount(2);
    ListViewFiles->setRootIsDecorated(false);
    ListViewFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewFiles->setUniformRowHeights(true);
    // The path takes the free width and, where it is too long, loses its middle: the file
    // name at its end stays in sight.
    ListViewFiles->setTextElideMode(Qt::ElideMiddle);
    ListViewFiles->header()->setMinimumSectionSize(60);
    ListViewFiles->header()->setStretchLastSection(false);
    ListViewFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListViewFiles->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    ListViewFiles->header()->resizeSection(1, kSizeColumnWidth);

    BitBtnMoveUp = Named(new QPushButton(this), "BitBtnMoveUp");
    BitBtnMoveUp->setIcon(ArrowIcon(true));
    BitBtnMoveDown = Named(new QPushButton(this), "BitBtnMoveDown");
    BitBtnMoveDown->setIcon(ArrowIcon(false));
    BitBtnAdd = Named(new QPushButton(this), "BitBtnAdd");
    BitBtnRemoveSelected = Named(new QPushButton(this), "BitBtnRemoveSelected");
    BitBtnRemoveAll = Named(new QPushButton(this), "BitBtnRemoveAll");
    BitBtnJoin = MakeJobButton(this, "BitBtnJoin");

    OpenDialogFiles =
        new FileDialog(this, "OpenDialogFiles", FileDialog::Kind::Files, DialogFolder::JoinInputs);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(BitBtnMoveUp);
    moves->addWidget(BitBtnMoveDown);
    moves->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(ListViewFiles, 1);
    listRow->addLayout(moves);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnAdd);
    buttons->addWidget(BitBtnRemoveSelected);
    buttons->addWidget(BitBtnRemoveAll);
    buttons->addStretch();
    buttons->addWidget(BitBtnJoin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(listRow, 1);
    layout->addLayout(buttons);

    presenter_ = std::make_unique<JobPresenter>(JobSlot::Join, panel, BitBtnJoin, this);
    presenter_->SetSideControls(
        {BitBtnAdd, BitBtnRemoveSelected, BitBtnRemoveAll, BitBtnMoveUp, BitBtnMoveDown});

    AddShortcut(this, QKeySequence::Open, BitBtnAdd);
    AddShortcut(ListViewFiles, QKeySequence::Delete, BitBtnRemoveSelected, Qt::WidgetShortcut);
    AddShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_Up), BitBtnMoveUp);
    AddShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_Down), BitBtnMoveDown);

    connect(BitBtnAdd, &QPushButton::clicked, this, [this] { BitBtnAddClick(); });
    connect(BitBtnRemoveSelected, &QPushButton::clicked, this,
            [this] { BitBtnRemoveSelectedClick(); });
    connect(BitBtnRemoveAll, &QPushButton::clicked, this, [this] { BitBtnRemoveAllClick(); });
    connect(BitBtnMoveUp, &QPushButton::clicked, this, [this] { BitBtnMoveUpClick(); });
    connect(BitBtnMoveDown, &QPushButton::clicked, this, [this] { BitBtnMoveDownClick(); });
    connect(BitBtnJoin, &QPushButton::clicked, this, [this] { BitBtnJoinClick(); });
    connect(ListViewFiles, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (syncingSelection_)
            return;
        for (int i = 0; i < ListViewFiles->topLevelItemCount(); ++i)
            list_.SetSelected(static_cast<std::size_t>(i),
                              ListViewFiles->topLevelItem(i)->isSelected());
    });
}

JoinPage::~JoinPage() = default;

void JoinPage::ApplyTexts() {
    ListViewFiles->setHeaderLabels({QTr(Rs::unit1listviewfilescolumnsitems0caption),
                                    QTr(Rs::unit1listviewfilescolumnsitems1caption)});
    BitBtnAdd->setText(QTr(Rs::unit1bitbtnaddcaption));
    BitBtnRemoveSelected->setText(QTr(Rs::unit1bitbtnremoveselectedcaption));
    BitBtnRemoveAll->setText(QTr(Rs::unit1bitbtnremoveallcaption));
    presenter_->ApplyTexts();
    BitBtnMoveUp->setToolTip(
        WithKeys(QTr(Rs::unit1bitbtnmoveuphint), QKeySequence(Qt::CTRL | Qt::Key_Up)));
    BitBtnMoveDown->setToolTip(
        WithKeys(QTr(Rs::unit1bitbtnmovedownhint), QKeySequence(Qt::CTRL | Qt::Key_Down)));
    // The arrows show no caption: a screen reader says their hints.
    BitBtnMoveUp->setAccessibleName(QTr(Rs::unit1bitbtnmoveuphint));
    BitBtnMoveDown->setAccessibleName(QTr(Rs::unit1bitbtnmovedownhint));
    ListViewFiles->setAccessibleName(QTr(Rs::unit1listviewfilescolumnsitems0caption));
    BitBtnAdd->setToolTip(WithKeys({}, QKeySequence::Open));
    BitBtnRemoveSelected->setToolTip(WithKeys({}, QKeySequence::Delete));
    OpenDialogFiles->SetTitle(QTr(Rs::unit1opendialogfilestitle));
}

void JoinPage::DropFiles(const std::vector<std::string>& paths) {
    // Files up to the first folder are taken; the folder stops the drop.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (IsDirectory(paths[i])) {
            // For a, b, folder, c the loop stops at i = 2: a and b are added, c is not. With the
            // folder first, the range is empty and only the message comes.
            AddFiles({paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(i)});
            Message(Tr(Rs::folders_not_accepted));
            return;
        }
    }
    AddFiles(paths);
}

void JoinPage::AddFiles(const std::vector<std::string>& paths) {
    list_.AddRows(paths);
    RefreshListView();
}

void JoinPage::SetFiles(const std::vector<std::string>& paths) {
    // No refresh is needed in between, as AddFiles brings the view up to date for both steps, even
    // when paths is empty.
    list_.RemoveAll();
    AddFiles(paths);
}

void JoinPage::RefreshListView(int currentRow) {
    syncingSelection_ = true;
    ListViewFiles->setUpdatesEnabled(false);
    const int count = static_cast<int>(list_.Count());
    while (ListViewFiles->topLevelItemCount() > count)
        delete ListViewFiles->takeTopLevelItem(ListViewFiles->topLevelItemCount() - 1);
    while (ListViewFiles->topLevelItemCount() < count) {
        // Rows take no drops onto themselves: a drag goes between them.
        auto* item = new QTreeWidgetItem;
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        ListViewFiles->addTopLevelItem(item);
    }
    for (int i = 0; i < count; ++i) {
        const JoinEntry& row = list_.Row(static_cast<std::size_t>(i));
        QTreeWidgetItem* item = ListViewFiles->topLevelItem(i);
        item->setText(0, PathText(row.Path));
        item->setText(1, QString::fromStdString(row.SizeText));
        item->setSelected(row.Selected);
    }
    // The keyboard goes on from the row the user's last action left selected.
    if (currentRow >= 0 && currentRow < count) {
        ListViewFiles->selectionModel()->setCurrentIndex(
            ListViewFiles->model()->index(currentRow, 0), QItemSelectionModel::NoUpdate);
        ListViewFiles->scrollToItem(ListViewFiles->topLevelItem(currentRow));
    }
    FitSizeColumn();
    ListViewFiles->setUpdatesEnabled(true);
    syncingSelection_ = false;
}

void JoinPage::changeEvent(QEvent* event) {
    Page::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitSizeColumn();
}

void JoinPage::FitSizeColumn() {
    // Sizes are digits (and "-1"): the longest text is the widest. The column holds it
    // whole, and never gets narrower than its design width or its caption.
    qsizetype longest = 0;
    for (const JoinEntry& row : list_.Rows())
        longest = std::max(longest, static_cast<qsizetype>(row.SizeText.size()));
    const QFontMetrics metrics(ListViewFiles->font());
    const int margin = 2 * (ListViewFiles->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                nullptr, ListViewFiles) +
                            1);
    const int text = metrics.horizontalAdvance(QString(longest, QLatin1Char('0'))) + margin;
    QHeaderView* header = ListViewFiles->header();
    const int wanted = std::max({kSizeColumnWidth, text, header->sectionSizeHint(1)});
    if (header->sectionSize(1) < wanted)
        header->resizeSection(1, wanted);
}

QString JoinPage::RowToolTip(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= list_.Count())
        return {};
    const JoinEntry& entry = list_.Row(static_cast<std::size_t>(row));
    QString tip = PathText(entry.Path);
    // A file that was not found ("-1") shows its path alone.
    bool known = false;
    // "1536" adds a line such as "1.5 KiB" in the locale's format. Text that is no number leaves
    // known false, and "-1" parses but fails the test for a negative size; both leave the path
    // alone.
    const qint64 bytes = QString::fromStdString(entry.SizeText).toLongLong(&known);
    if (known && bytes >= 0)
        tip += QLatin1Char('\n') + QLocale().formattedDataSize(bytes, 1);
    return tip;
}

void JoinPage::ListViewFilesDragDrop(int dropRow) {
    const int count = static_cast<int>(list_.Count());
    if (dropRow < 0 || dropRow > count)
        return;
    // Where the moved rows land: together, just before the drop row (which stays where it
    // is, after them, when it was selected itself), or at the end.
    int selected = 0;
    int selectedBefore = 0;
    for (int i = 0; i < count; ++i) {
        if (list_.Row(static_cast<std::size_t>(i)).Selected) {
            ++selected;
            selectedBefore += i < dropRow ? 1 : 0;
        }
    }
    if (selected == 0)
        return;
    const int first = dropRow == count ? count - selected : dropRow - selectedBefore;
    if (dropRow == count)
        list_.DropSelectedAtEnd();
    else
        list_.DropSelectedBefore(static_cast<std::size_t>(dropRow));
    // The moved rows stay selected, as they were when they were dragged.
    for (int i = first; i < first + selected; ++i)
        list_.SetSelected(static_cast<std::size_t>(i), true);
    RefreshListView(first);
}

void JoinPage::BitBtnAddClick() {
    const QStringList chosen = OpenDialogFiles->Run();
    if (!chosen.isEmpty())
        AddFiles(TextPaths(chosen));
}

void JoinPage::BitBtnRemoveSelectedClick() {
    int firstRemoved = -1;
    for (std::size_t i = 0; i < list_.Count() && firstRemoved < 0; ++i)
        if (list_.Row(i).Selected)
            firstRemoved = static_cast<int>(i);
    list_.RemoveSelected();
    if (firstRemoved < 0 || list_.Count() == 0) {
        RefreshListView();
        return;
    }
    // The row that took the first removed row's place (or the new last row) is selected, so
    // that Delete can go on down the list.
    const int next = std::min(firstRemoved, static_cast<int>(list_.Count()) - 1);
    list_.SetSelected(static_cast<std::size_t>(next), true);
    RefreshListView(next);
}

void JoinPage::BitBtnRemoveAllClick() {
    list_.RemoveAll();
    RefreshListView();
}

void JoinPage::ShowMoveResult(JoinList::MoveResult result) {
    switch (result) {
    case JoinList::MoveResult::NoneSelected:
        Message(Tr(Rs::please_select_one_element));
        break;
    case JoinList::MoveResult::SeveralSelected:
        Message(Tr(Rs::please_select_only_one_element));
        break;
    default: {
        // The current row follows the moved file, so the next key goes on from there.
        int moved = -1;
        for (std::size_t i = 0; i < list_.Count() && moved < 0; ++i)
            if (list_.Row(i).Selected)
                moved = static_cast<int>(i);
        RefreshListView(moved);
    }
    }
}

void JoinPage::BitBtnMoveUpClick() {
    ShowMoveResult(list_.MoveUp());
}

void JoinPage::BitBtnMoveDownClick() {
    ShowMoveResult(list_.MoveDown());
}

void JoinPage::BitBtnJoinClick() {
    // The empty function is never called: with a job running, Click asks for the abort and returns
    // first. This also spares copying a long list of paths just to abort.
    if (presenter_->IsRunning()) {
        presenter_->Click({});
        return;
    }
    // Options and paths are read here, on the window's thread, because the function given to Click
    // runs on the job's thread and must not touch the widgets or list_.
    const JobOptions options = options_();
    JoinRequest request;
    request.Paths = list_.Paths();
    request.Hashing = options.Hashing;
    request.MakeLOFx = options.MakeLOFx;
    request.WriteLog = options.WriteLog;
    presenter_->Click([this, request = std::move(request)](JobProgress& progress) {
        return JoinEngine(request, progress);
    });
}

} // namespace trevo
