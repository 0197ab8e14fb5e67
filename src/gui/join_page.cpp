// The Join page: the list of files to join, its buttons, and the Join button.
#include "form_main.h"
#include "pages.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace trevo {
namespace {

// The list of files to join. Rows dragged within the list move to just before the row
// they are dropped on; files dragged in from the desktop go through the window's drop
// routing like files dropped anywhere else on it.
class JoinListView : public QTreeWidget {
  public:
    JoinListView(TFormMain& form, QWidget* parent) : QTreeWidget(parent), form_(form) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
    }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        if (event->source() == this) {
            // The rows move in the model; Qt's own move of the items is not used.
            QTreeWidgetItem* target = itemAt(event->position().toPoint());
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
            if (target)
                form_.ListViewFilesDragDrop(indexOfTopLevelItem(target));
            return;
        }
        QStringList paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        event->acceptProposedAction();
        if (!paths.isEmpty())
            form_.FormDropFiles(paths);
    }

  private:
    TFormMain& form_;
};

} // namespace

QWidget* BuildJoinPage(TFormMain& f) {
    auto* page = Named(new QWidget, "TabSheetJoin");

    f.ListViewFiles = Named(new JoinListView(f, page), "ListViewFiles");
    f.ListViewFiles->setColumnCount(2);
    f.ListViewFiles->setRootIsDecorated(false);
    f.ListViewFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    f.ListViewFiles->setUniformRowHeights(true);
    f.ListViewFiles->header()->setMinimumSectionSize(60);
    f.ListViewFiles->header()->resizeSection(0, 270);
    f.ListViewFiles->header()->resizeSection(1, 100);
    f.ListViewFiles->header()->setStretchLastSection(false);

    f.BitBtnMoveUp = Named(new QPushButton(page), "BitBtnMoveUp");
    f.BitBtnMoveUp->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowUp));
    f.BitBtnMoveDown = Named(new QPushButton(page), "BitBtnMoveDown");
    f.BitBtnMoveDown->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));

    f.BitBtnAdd = Named(new QPushButton(page), "BitBtnAdd");
    f.BitBtnRemoveSelected = Named(new QPushButton(page), "BitBtnRemoveSelected");
    f.BitBtnRemoveAll = Named(new QPushButton(page), "BitBtnRemoveAll");
    f.BitBtnJoin = Named(new QPushButton(page), "BitBtnJoin");
    QFont bold = f.BitBtnJoin->font();
    bold.setBold(true);
    f.BitBtnJoin->setFont(bold);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(f.BitBtnMoveUp);
    moves->addWidget(f.BitBtnMoveDown);
    moves->addStretch();

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(f.ListViewFiles, 1);
    listRow->addLayout(moves);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(f.BitBtnAdd);
    buttons->addWidget(f.BitBtnRemoveSelected);
    buttons->addWidget(f.BitBtnRemoveAll);
    buttons->addStretch();
    buttons->addWidget(f.BitBtnJoin);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(listRow, 1);
    layout->addLayout(buttons);
    return page;
}

} // namespace trevo
