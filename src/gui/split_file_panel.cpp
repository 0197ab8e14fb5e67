#include "split_file_panel.h"

#include "file_dialogs.h"
#include "message_box.h"
#include "page.h"
#include "paths.h"

#include "platform/platform_text.h"
#include "split/split_plan.h"
#include "text/texts.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace trevo {
namespace {

// A figure not known yet shows as "%s"; a screen reader says the text without it.
void ShowInfo(QLabel* label, const QString& text) {
    label->setText(text);
    QString spoken = text;
    spoken.remove(QStringLiteral("%s"));
    label->setAccessibleName(spoken == text ? QString() : spoken.simplified());
}

} // namespace

SplitFilePanel::SplitFilePanel(ProgressPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel) {
    setObjectName(QStringLiteral("TabSheetFile"));
    EditLoadSplitFile = Named(new QLineEdit(this), "EditLoadSplitFile");
    EditLoadSplitFile->setReadOnly(true);
    EditLoadSplitFile->setAcceptDrops(false);
    BitBtnLoadFile = Named(new QPushButton(this), "BitBtnLoadFile");

    GroupBoxSplitEvery = Named(new QGroupBox(this), "GroupBoxSplitEvery");
    // The choices stay disabled until an analysis succeeds, since their bounds and previews depend
    // on a file.
    GroupBoxSplitEvery->setEnabled(false);
    QGroupBox* g = GroupBoxSplitEvery;
    RadioButtonSplitEqually = Named(new QRadioButton(g), "RadioButtonSplitEqually");
    SpinEditParts = Named(new QSpinBox(g), "SpinEditParts");
    SpinEditParts->setRange(kMinSplitParts, kMaxSplitParts);
    SpinEditParts->setValue(kMinSplitParts);
    LabelInfoMB = Named(new QLabel(g), "LabelInfoMB");
    RadioButtonSplitAfterX = Named(new QRadioButton(g), "RadioButtonSplitAfterX");
    // Both radio buttons have the group box as parent, so Qt unchecks one when the other is
    // checked. FillRequest can therefore read the mode from a single button.
    RadioButtonSplitAfterX->setChecked(true);
    SpinEditSize = Named(new QSpinBox(g), "SpinEditSize");
    SpinEditSize->setRange(kMinSplitSizeValue, kMaxSplitSizeValue);
    SpinEditSize->setValue(kMinSplitSizeValue);
    ComboBoxSizeType = Named(new QComboBox(g), "ComboBoxSizeType");
    // The items follow the order of SizeUnits, because FillRequest uses the combo box index as an
    // index into that table: item 1 stands for SizeUnits[1]. The length is passed along, so the
    // text needs no terminating null.
    for (const SizeUnit& unit : SizeUnits)
        ComboBoxSizeType->addItem(
            QString::fromLatin1(unit.Text.data(), static_cast<qsizetype>(unit.Text.size())));
    ComboBoxSizeType->setCurrentIndex(kDefaultSizeUnitIndex);
    LabelInfoParts = Named(new QLabel(g), "LabelInfoParts");
    for (QSpinBox* spin : {SpinEditParts, SpinEditSize}) {
        spin->setAcceptDrops(false);
        // A value typed outside the bounds becomes the nearest bound, visibly, when the
        // field is left: what the field shows is what the split uses.
        spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }
    // The previews wrap rather than being cut off in a narrow window.
    // Each figure stays on one line, whole: the window grows to hold it rather than cutting
    // it into lines that the group's height then cuts off.
    for (QLabel* label : {LabelInfoMB, LabelInfoParts})
        label->setWordWrap(false);
    OpenDialogSplitFile = new FileDialog(this, "OpenDialogSplitFile", FileDialog::Kind::File,
                                         DialogFolder::SplitInputs);

    auto* grid = new QGridLayout(g);
    grid->addWidget(RadioButtonSplitEqually, 0, 0);
    grid->addWidget(SpinEditParts, 0, 1);
    grid->addWidget(LabelInfoMB, 0, 2, 1, 2);
    grid->addWidget(RadioButtonSplitAfterX, 1, 0);
    grid->addWidget(SpinEditSize, 1, 1);
    grid->addWidget(ComboBoxSizeType, 1, 2);
    grid->addWidget(LabelInfoParts, 1, 3);
    grid->setColumnStretch(3, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(EditLoadSplitFile, 1);
    row->addWidget(BitBtnLoadFile);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(GroupBoxSplitEvery);
    layout->addStretch();

    connect(BitBtnLoadFile, &QPushButton::clicked, this, [this] { BitBtnLoadFileClick(); });
    AddShortcut(this, QKeySequence::Open, BitBtnLoadFile);
    // Connected only after the ranges, values and items above are set. Those calls emit the same
    // change signals, and would otherwise start an analysis with no file in the field.
    connect(SpinEditParts, &QSpinBox::valueChanged, this, [this] { SpinEditPartsChange(); });
    connect(SpinEditSize, &QSpinBox::valueChanged, this, [this] { SpinEditPartsChange(); });
    connect(ComboBoxSizeType, &QComboBox::currentIndexChanged, this,
            [this] { SpinEditPartsChange(); });
}

void SplitFilePanel::ApplyTexts() {
    BitBtnLoadFile->setText(QTr(Rs::unit1bitbtnloadfilecaption));
    BitBtnLoadFile->setToolTip(WithKeys({}, QKeySequence::Open));
    RadioButtonSplitEqually->setText(QTr(Rs::unit1radiobuttonsplitequallycaption));
    RadioButtonSplitAfterX->setText(QTr(Rs::unit1radiobuttonsplitafterxcaption));
    ShowInfo(LabelInfoMB, QTr(Rs::unit1labelinfombcaption));
    ShowInfo(LabelInfoParts, QTr(Rs::unit1labelinfopartscaption));
    EditLoadSplitFile->setAccessibleName(QTr(Rs::name_of_split_file_field));
    SpinEditParts->setAccessibleName(QTr(Rs::name_of_parts_field));
    SpinEditSize->setAccessibleName(QTr(Rs::name_of_size_field));
    ComboBoxSizeType->setAccessibleName(QTr(Rs::name_of_unit_field));
    OpenDialogSplitFile->SetTitle(QTr(Rs::unit1opendialogsplitfiletitle));
    // A file that was measured keeps its figures, now in the new language's words; without
    // one the captions keep their placeholders.
    if (analysed_)
        ShowFigures();
    ReserveRoomForFigures();
}

void SplitFilePanel::ReserveRoomForFigures() {
    // Room for the figures of any file up to a few terabytes from the start, so that the
    // window does not widen as they change (larger ones still show whole).
    const QFontMetrics metrics(LabelInfoMB->font());
    LabelInfoMB->setMinimumWidth(metrics.horizontalAdvance(
        QString::fromStdString(FormatTr(Rs::equal_parts_of_s_mb_each, "0000000.000"))));
    LabelInfoParts->setMinimumWidth(metrics.horizontalAdvance(
        QString::fromStdString(FormatTr(Rs::s_parts_to_generate, "999"))));
}

void SplitFilePanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ReserveRoomForFigures();
}

void SplitFilePanel::ShowFigures() {
    const SplitControlValues values{SpinEditParts->value(), ComboBoxSizeType->currentIndex(),
                                    SpinEditSize->value()};
    const SplitAnalysis a =
        trevo::AnalyseSplitFile(FilePath(), values, QLocale().decimalPoint().toStdString());
    if (a.Failed())
        return;
    LabelInfoMB->setText(QString::fromStdString(a.InfoMB));
    LabelInfoParts->setText(QString::fromStdString(a.InfoParts));
}

void SplitFilePanel::BitBtnLoadFileClick() {
    const QStringList chosen = OpenDialogSplitFile->Run();
    // A cancelled dialog gives an empty list; the file chosen before and its bounds then stay.
    if (chosen.isEmpty())
        return;
    SetFilePath(TextPath(chosen.front()));
    AnalyseSplitFile(FilePath());
}

std::string SplitFilePanel::FilePath() const {
    return FieldPath(EditLoadSplitFile);
}

void SplitFilePanel::SetFilePath(const std::string& path) {
    SetFieldPath(EditLoadSplitFile, path);
}

void SplitFilePanel::AnalyseSplitFile(const std::string& path) {
    const SplitControlValues values{SpinEditParts->value(), ComboBoxSizeType->currentIndex(),
                                    SpinEditSize->value()};
    const SplitAnalysis a =
        trevo::AnalyseSplitFile(path, values, QLocale().decimalPoint().toStdString());
    if (a.SetStatus)
        panel_.SetOutcomeStatus([name = ExtractFileName(path), size = a.Size] {
            return FormatTr(Rs::size_of_s_s_bytes, name, std::to_string(size));
        });
    analysed_ = !a.Failed();
    if (a.Failed()) {
        MessageBox::Show(window(), QString::fromStdString(a.Refused->Message));
        GroupBoxSplitEvery->setEnabled(false);
        return;
    }
    // A new bound may move a value, which runs this analysis once more from inside; that
    // inner run finds the bounds already set and shows the same texts.
    SpinEditParts->setRange(a.PartsMin, a.PartsMax);
    ShowInfo(LabelInfoMB, QString::fromStdString(a.InfoMB));
    SpinEditSize->setMinimum(a.SizeMin);
    ShowInfo(LabelInfoParts, QString::fromStdString(a.InfoParts));
    GroupBoxSplitEvery->setEnabled(true);
}

void SplitFilePanel::SpinEditPartsChange() {
    AnalyseSplitFile(FilePath());
}

// Needs no analysis: the radio buttons are not connected to one, and a successful run fills the
// previews of both ways of cutting.
void SplitFilePanel::SelectIntoParts() {
    RadioButtonSplitEqually->setChecked(true);
}

// The bounds are those in force at the call. With a range of 2 to 100, a count of 500 becomes 100,
// so the file should be analysed first.
void SplitFilePanel::SetPartsCount(std::int32_t parts) {
    SpinEditParts->setValue(parts);
}

void SplitFilePanel::TakeTypedValues() {
    SpinEditParts->interpretText();
    SpinEditSize->interpretText();
}

void SplitFilePanel::FillRequest(SplitRequest& request) const {
    request.Mode =
        RadioButtonSplitEqually->isChecked() ? SplitMode::IntoParts : SplitMode::AfterSize;
    // Both the count and the size are filled in whichever mode is chosen; Mode tells which
    // applies. The input path, output folder and log option are left to the caller.
    request.PartsWanted = SpinEditParts->value();
    request.SizeValue = SpinEditSize->value();
    request.UnitBytes = SizeUnits[static_cast<std::size_t>(ComboBoxSizeType->currentIndex())].Bytes;
}

} // namespace trevo
