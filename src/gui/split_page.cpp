// The Split page: the mode pages (extract a LOFi/LOFx, or cut a file into parts), the
// output folder shared by both, and the Split button.
#include "form_main.h"
#include "pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace trevo {

static QLineEdit* ReadOnlyField(QWidget* parent, const char* name) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setAcceptDrops(false);
    return edit;
}

static QWidget* BuildLofPage(TFormMain& f) {
    auto* page = Named(new QWidget, "TabSheetLOF");
    f.EditLoadLOFix = ReadOnlyField(page, "EditLoadLOFix");
    f.BitBtnLoadLOFix = Named(new QPushButton(page), "BitBtnLoadLOFix");
    f.LabelExtractionInfo = Named(new QLabel(page), "LabelExtractionInfo");
    f.MemoSplitInfo = Named(new QPlainTextEdit(page), "MemoSplitInfo");
    f.MemoSplitInfo->setReadOnly(true);
    f.MemoSplitInfo->setAcceptDrops(false);
    f.MemoSplitInfo->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* row = new QHBoxLayout;
    row->addWidget(f.EditLoadLOFix, 1);
    row->addWidget(f.BitBtnLoadLOFix);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(f.LabelExtractionInfo);
    layout->addWidget(f.MemoSplitInfo, 1);
    return page;
}

static QWidget* BuildFilePage(TFormMain& f) {
    auto* page = Named(new QWidget, "TabSheetFile");
    f.EditLoadSplitFile = ReadOnlyField(page, "EditLoadSplitFile");
    f.BitBtnLoadFile = Named(new QPushButton(page), "BitBtnLoadFile");

    f.GroupBoxSplitEvery = Named(new QGroupBox(page), "GroupBoxSplitEvery");
    f.GroupBoxSplitEvery->setEnabled(false);
    auto* g = f.GroupBoxSplitEvery;
    f.RadioButtonSplitEqually = Named(new QRadioButton(g), "RadioButtonSplitEqually");
    f.SpinEditParts = Named(new QSpinBox(g), "SpinEditParts");
    f.SpinEditParts->setRange(2, 999);
    f.SpinEditParts->setValue(2);
    f.LabelInfoMB = Named(new QLabel(g), "LabelInfoMB");
    f.RadioButtonSplitAfterX = Named(new QRadioButton(g), "RadioButtonSplitAfterX");
    f.RadioButtonSplitAfterX->setChecked(true);
    f.SpinEditSize = Named(new QSpinBox(g), "SpinEditSize");
    f.SpinEditSize->setRange(1, 999999999);
    f.SpinEditSize->setValue(1);
    f.ComboBoxSizeType = Named(new QComboBox(g), "ComboBoxSizeType");
    f.ComboBoxSizeType->addItems({"KB", "KiB", "MB", "MiB", "GB", "GiB"});
    f.ComboBoxSizeType->setCurrentIndex(2);
    f.LabelInfoParts = Named(new QLabel(g), "LabelInfoParts");
    for (QSpinBox* spin : {f.SpinEditParts, f.SpinEditSize})
        spin->setAcceptDrops(false);
    // The previews wrap rather than being cut off in a narrow window.
    for (QLabel* label : {f.LabelInfoMB, f.LabelInfoParts})
        label->setWordWrap(true);

    auto* grid = new QGridLayout(g);
    grid->addWidget(f.RadioButtonSplitEqually, 0, 0);
    grid->addWidget(f.SpinEditParts, 0, 1);
    grid->addWidget(f.LabelInfoMB, 0, 2, 1, 2);
    grid->addWidget(f.RadioButtonSplitAfterX, 1, 0);
    grid->addWidget(f.SpinEditSize, 1, 1);
    grid->addWidget(f.ComboBoxSizeType, 1, 2);
    grid->addWidget(f.LabelInfoParts, 1, 3);
    grid->setColumnStretch(3, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(f.EditLoadSplitFile, 1);
    row->addWidget(f.BitBtnLoadFile);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(f.GroupBoxSplitEvery);
    layout->addStretch();
    return page;
}

QWidget* BuildSplitPage(TFormMain& f) {
    auto* page = Named(new QWidget, "TabSheetSplit");
    f.GroupBoxMode = Named(new QGroupBox(page), "GroupBoxMode");
    f.PageControlMode = Named(new QTabWidget(f.GroupBoxMode), "PageControlMode");
    f.TabSheetLOF = BuildLofPage(f);
    f.TabSheetFile = BuildFilePage(f);
    f.PageControlMode->addTab(f.TabSheetLOF, QString());
    f.PageControlMode->addTab(f.TabSheetFile, QString());
    f.PageControlMode->setCurrentIndex(1);
    auto* modeLayout = new QVBoxLayout(f.GroupBoxMode);
    modeLayout->addWidget(f.PageControlMode);

    f.EditOutputPath = ReadOnlyField(page, "EditOutputPath");
    f.BitBtnOutputPath = Named(new QPushButton(page), "BitBtnOutputPath");
    f.BitBtnSplit = Named(new QPushButton(page), "BitBtnSplit");
    QFont bold = f.BitBtnSplit->font();
    bold.setBold(true);
    f.BitBtnSplit->setFont(bold);

    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(f.EditOutputPath, 1);
    outputRow->addWidget(f.BitBtnOutputPath);
    outputRow->addWidget(f.BitBtnSplit);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(f.GroupBoxMode, 1);
    layout->addLayout(outputRow);
    return page;
}

} // namespace trevo
