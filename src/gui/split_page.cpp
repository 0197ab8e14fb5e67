/*
 * Builds the page that either extracts a set or cuts a file, according to the tab shown, and
 * starts the matching job from one button. Drops and the two panels supply the input, and both
 * modes share one output folder field. A click turns the controls into a request and hands the
 * presenter a callable that runs the engine with that request. The presenter must exist before
 * texts are applied or the button is clicked, which the constructor ensures.
 */
#include "split_page.h"

#include "file_dialogs.h"
#include "job_thread.h"
#include "paths.h"

#include "formats/lof_format.h"
#include "platform/platform_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace trevo {

SplitPage::SplitPage(ProgressPanel& panel, JobOptionsSource options, QWidget* parent)
    : Page(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("TabSheetSplit"));
    GroupBoxMode = Named(new QGroupBox(this), "GroupBoxMode");
    PageControlMode = Named(new QTabWidget(GroupBoxMode), "PageControlMode");
    // The callback reaches EditOutputPath, which is still null here, so the panel may call it only
    // once this constructor has created that field.
    extract_ =
        new ExtractPanel(panel, [this](const std::string& folder) { DefaultOutputFolder(folder); });
    file_ = new SplitFilePanel(panel);
    // The order of the two addTab calls must match Mode, since tab indexes are compared with
    // LofMode (0) and FileMode (1). The titles stay empty until ApplyTexts.
    PageControlMode->addTab(extract_, QString());
    PageControlMode->addTab(file_, QString());
    PageControlMode->setCurrentIndex(FileMode);
    auto* modeLayout = new QVBoxLayout(GroupBoxMode);
    // The tab frame inside the group's frame needs little room of its own at the sides: the
    // File page's two rows of choices are wide in some languages.
    const QMargins margins = modeLayout->contentsMargins();
    modeLayout->setContentsMargins(margins.left() / 2, margins.top(), margins.right() / 2,
                                   margins.bottom());
    modeLayout->addWidget(PageControlMode);

    EditOutputPath = Named(new QLineEdit(this), "EditOutputPath");
    EditOutputPath->setReadOnly(true);
    EditOutputPath->setAcceptDrops(false);
    BitBtnOutputPath = Named(new QPushButton(this), "BitBtnOutputPath");
    BitBtnSplit = MakeJobButton(this, "BitBtnSplit");
    SelectDirectoryDialogSaveExtractedFiles =
        new FileDialog(this, "SelectDirectoryDialogSaveExtractedFiles", FileDialog::Kind::Folder,
                       DialogFolder::Output);

    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(EditOutputPath, 1);
    outputRow->addWidget(BitBtnOutputPath);
    outputRow->addWidget(BitBtnSplit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxMode, 1);
    layout->addLayout(outputRow);

    presenter_ = std::make_unique<JobPresenter>(JobSlot::Split, panel, BitBtnSplit, this);
    presenter_->SetSideControls({extract_->LoadButton(), file_->LoadButton(), BitBtnOutputPath,
                                 file_->Choices(), PageControlMode});

    // The outcome of an extraction is said in the info's last lines.
    connect(presenter_.get(), &JobPresenter::jobEnded, this, [this] { extract_->ShowLastLine(); });
    connect(BitBtnOutputPath, &QPushButton::clicked, this, [this] { BitBtnOutputPathClick(); });
    connect(BitBtnSplit, &QPushButton::clicked, this, [this] { BitBtnSplitClick(); });
}

// Members are destroyed before the base class deletes the child widgets, so presenter_ goes while
// the button and panels it was given still exist.
SplitPage::~SplitPage() = default;

// With two tabs, a saved 0 or 1 is taken; -1 or 2 leaves the current tab as it is.
void SplitPage::LoadSettings(const Settings& settings) {
    if (settings.ActiveTabSplit >= 0 && settings.ActiveTabSplit < PageControlMode->count())
        PageControlMode->setCurrentIndex(settings.ActiveTabSplit);
}

void SplitPage::SaveSettings(Settings& settings) const {
    settings.ActiveTabSplit = PageControlMode->currentIndex();
}

void SplitPage::ApplyTexts() {
    GroupBoxMode->setTitle(QTr(Rs::unit1groupboxmodecaption));
    PageControlMode->setTabText(LofMode, QTr(Rs::unit1tabsheetlofcaption));
    PageControlMode->setTabText(FileMode, QTr(Rs::unit1tabsheetfilecaption));
    BitBtnOutputPath->setText(QTr(Rs::unit1bitbtnoutputpathcaption));
    EditOutputPath->setAccessibleName(QTr(Rs::unit1bitbtnoutputpathcaption));
    PageControlMode->setAccessibleName(QTr(Rs::unit1groupboxmodecaption));
    PageControlMode->tabBar()->setAccessibleName(QTr(Rs::unit1groupboxmodecaption));
    presenter_->ApplyTexts();
    SelectDirectoryDialogSaveExtractedFiles->SetTitle(
        QTr(Rs::unit1selectdirectorydialogsaveextractedfilestitle));
    extract_->ApplyTexts();
    file_->ApplyTexts();
}

// Expects at least one path, as front() is read without a check for an empty list.
void SplitPage::DropFiles(const std::vector<std::string>& paths) {
    const bool lofMode = PageControlMode->currentIndex() == LofMode;
    if (paths.size() > 1) {
        Message(Tr(lofMode ? Rs::please_drag_and_drop_only_one_lofix
                           : Rs::please_drag_and_drop_only_one_file));
        return;
    }
    const std::string& path = paths.front();
    if (lofMode) {
        if (KindOfPath(path) == ContainerKind::None) {
            Message(Tr(Rs::please_drag_and_drop_a_lofix_file));
            return;
        }
        // The output folder is not defaulted here, because the panel received a callback for that
        // in the constructor.
        extract_->LoadSet(path);
    } else {
        // The field is set before the analysis: new bounds can move a spin edit's value, which
        // analyses again whatever file the field names, and that must already be this one.
        file_->SetFilePath(path);
        DefaultOutputFolder(ExtractFilePath(path));
        file_->AnalyseSplitFile(file_->FilePath());
    }
}

void SplitPage::ShowMode(Mode mode) {
    PageControlMode->setCurrentIndex(mode);
}

std::string SplitPage::OutputFolder() const {
    return FieldPath(EditOutputPath);
}

void SplitPage::SetOutputFolder(const std::string& folder) {
    SetFieldPath(EditOutputPath, folder);
}

// Only the first folder sticks: after a file dropped from folder A, one from folder B leaves A in
// the field.
void SplitPage::DefaultOutputFolder(const std::string& folder) {
    if (EditOutputPath->text().isEmpty())
        SetOutputFolder(folder);
}

void SplitPage::BitBtnOutputPathClick() {
    // The dialog opens with the current folder selected in its parent; with none, at the
    // output folder chosen last.
    SelectDirectoryDialogSaveExtractedFiles->StartAt(EditOutputPath->text());
    const QStringList chosen = SelectDirectoryDialogSaveExtractedFiles->Run();
    // A cancelled dialog gives an empty list and leaves the field unchanged.
    if (!chosen.isEmpty())
        SetOutputFolder(IncludeTrailingDelimiter(TextPath(chosen.front())));
}

void SplitPage::BitBtnSplitClick() {
    // Tested first, so that a click during a job neither commits typed values, which could start
    // an analysis, nor builds a request.
    if (presenter_->IsRunning()) {
        presenter_->Click({});
        return;
    }
    // A value still being typed counts as typed, and shows as it will be used.
    file_->TakeTypedValues();
    // Read once per click, so a box changed later does not affect this job.
    const JobOptions options = options_();
    if (PageControlMode->currentIndex() == FileMode) {
        SplitRequest request;
        request.InputPath = file_->FilePath();
        request.OutputFolder = ExtractionOutputFolder(OutputFolder(), request.InputPath);
        request.WriteLog = options.WriteLog;
        file_->FillRequest(request);
        // The job owns its request, moved into the callable.
        presenter_->Click([this, request = std::move(request)](JobProgress& progress) {
            return SplitEngine(request, progress);
        });
        return;
    }
    const std::string path = extract_->SetPath();
    const ExtractRequest request{path, ExtractionOutputFolder(OutputFolder(), path),
                                 options.WriteLog, options.Hashing};
    // The panel shows the report on the window's thread.
    QueuedExtractReport report(this, *extract_);
    // Unlike the file split, this captures request and report by reference. Both live in this
    // function's frame, so Click must not return before the job has finished with them.
    presenter_->Click([this, &request, &report](JobProgress& progress) {
        return ExtractEngine(request, progress, report);
    });
}

} // namespace trevo
