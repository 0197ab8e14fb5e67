// The Join page: the list of files to join, its buttons, and the Join button.
#include "form_main.h"
#include "pages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace trevo {

QWidget* BuildJoinPage(TFormMain& f) {
    auto* page = Named(new QWidget, "TabSheetJoin");

    f.ListViewFiles = Named(new QTreeWidget(page), "ListViewFiles");
    f.ListViewFiles->setColumnCount(2);
    f.ListViewFiles->setRootIsDecorated(false);
    f.ListViewFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    f.ListViewFiles->setUniformRowHeights(true);
    f.ListViewFiles->setAcceptDrops(false);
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
