#include "form_main.h"

#include "file_dialogs.h"
#include "message_box.h"
#include "pages.h"

#include "app/file_io.h"
#include "app/platform_text.h"
#include "app/settings_store.h"
#include "desktop/texts.h"
#include "extract/lofix_reader.h"
#include "join/join_engine.h"
#include "split/split_plan.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace trevo {
namespace {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
QString QTr(Rs id) {
    return Q(Tr(id));
}
std::string S(const QString& text) {
    return text.toStdString();
}

QFileDialog* MakeDialog(QWidget* parent, const char* name, QFileDialog::FileMode mode) {
    auto* dialog = Named(new QFileDialog(parent), name);
    dialog->setFileMode(mode);
    dialog->setViewMode(QFileDialog::Detail);
    return dialog;
}

} // namespace

TFormMain::TFormMain(QStringList arguments, QString programFolder, QWidget* parent)
    : QMainWindow(parent), arguments_(std::move(arguments)),
      programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("FormMain"));
    BuildWindow();
    ConnectHandlers();
    FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::BuildWindow() {
    setAcceptDrops(true);
    auto* central = new QWidget(this);
    PageControlMain = Named(new QTabWidget(central), "PageControlMain");
    TabSheetJoin = BuildJoinPage(*this);
    TabSheetSplit = BuildSplitPage(*this);
    TabSheetSettings = BuildSettingsPage(*this);
    TabSheetAbout = BuildAboutPage(*this);
    for (QWidget* page : {TabSheetJoin, TabSheetSplit, TabSheetSettings, TabSheetAbout})
        PageControlMain->addTab(page, QString());

    ProgressBarCurrentFile = Named(new QProgressBar(central), "ProgressBarCurrentFile");
    ProgressBarAllFiles = Named(new QProgressBar(central), "ProgressBarAllFiles");
    for (QProgressBar* bar : {ProgressBarCurrentFile, ProgressBarAllFiles}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(14);
    }

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(PageControlMain, 1);
    layout->addWidget(ProgressBarCurrentFile);
    layout->addWidget(ProgressBarAllFiles);
    setCentralWidget(central);

    StatusBar = Named(new QStatusBar(this), "StatusBar");
    StatusPanel = Named(new QLabel(StatusBar), "StatusPanel");
    StatusBar->addWidget(StatusPanel, 1);
    StatusBar->setSizeGripEnabled(true);
    setStatusBar(StatusBar);

    OpenDialogFiles = MakeDialog(this, "OpenDialogFiles", QFileDialog::ExistingFiles);
    OpenDialogLOFI = MakeDialog(this, "OpenDialogLOFI", QFileDialog::ExistingFile);
    OpenDialogLOFI->setNameFilter(QStringLiteral("lofi;lofix (*lofi *lofx)"));
    OpenDialogSplitFile = MakeDialog(this, "OpenDialogSplitFile", QFileDialog::ExistingFile);
    SelectDirectoryDialogSaveExtractedFiles =
        MakeDialog(this, "SelectDirectoryDialogSaveExtractedFiles", QFileDialog::Directory);
    SelectDirectoryDialogSaveExtractedFiles->setOption(QFileDialog::ShowDirsOnly, true);

    setMinimumSize(469, 378);
    resize(469, 378);
}

void TFormMain::ConnectHandlers() {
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
            joinList_.SetSelected(static_cast<std::size_t>(i),
                                  ListViewFiles->topLevelItem(i)->isSelected());
    });

    connect(BitBtnLoadLOFix, &QPushButton::clicked, this, [this] { BitBtnLoadLOFixClick(); });
    connect(BitBtnLoadFile, &QPushButton::clicked, this, [this] { BitBtnLoadFileClick(); });
    connect(BitBtnOutputPath, &QPushButton::clicked, this, [this] { BitBtnOutputPathClick(); });
    connect(BitBtnSplit, &QPushButton::clicked, this, [this] { BitBtnSplitClick(); });
    connect(SpinEditParts, &QSpinBox::valueChanged, this, [this] { SpinEditPartsChange(); });
    connect(SpinEditSize, &QSpinBox::valueChanged, this, [this] { SpinEditPartsChange(); });
    connect(ComboBoxSizeType, &QComboBox::currentIndexChanged, this,
            [this] { SpinEditPartsChange(); });

    connect(CheckBoxCloseWhenDone, &QCheckBox::stateChanged, this,
            [this] { CheckBoxCloseWhenDoneChange(); });
    connect(PageControlMain, &QTabWidget::currentChanged, this,
            [this](int index) { PageControlMainChange(index); });
    AttachPageGuard(true);
}

void TFormMain::AttachPageGuard(bool attached) {
    pageGuardAttached_ = attached;
}

// ---- Create, activate, close -------------------------------------------------------------

void TFormMain::FormCreate() {
    // The job flags start cleared (JobSlots). Restoring the pages from the settings must
    // not run the page guard.
    AttachPageGuard(false);
    LoadSettings();
    AttachPageGuard(true);
    closeWhenDone_ = CheckBoxCloseWhenDone->isChecked();
    ApplyInterfaceTexts();
}

namespace {
constexpr const char* kSettingsFile = "Settings.ini";

// An index restored from the settings counts only when the control has such an entry.
void RestoreIndex(int index, int count, const std::function<void(int)>& apply) {
    if (index >= 0 && index < count)
        apply(index);
}
} // namespace

void TFormMain::LoadSettings() {
    Settings values;
    const LoadSettingsResult result =
        trevo::LoadSettings(kSettingsFile, S(programFolder_), PerUserSettingsFolder(), values);
    if (!result.found) {
        terminationRequested_ = true;
        return;
    }
    // Values read before a conversion error apply; those after it keep the design's.
    CheckBoxEnableHashing->setChecked(values.EnableHashing);
    RestoreIndex(values.Language, ComboBoxLanguage->count(),
                 [this](int i) { ComboBoxLanguage->setCurrentIndex(i); });
    CheckBoxRegisterLOFixFiles->setChecked(values.AssociateLOFix);
    CheckBoxRunMinimized->setChecked(values.RunMinimized);
    CheckBoxCloseWhenDone->setChecked(values.CloseWhenDone);
    CheckBoxGenerateLOFx->setChecked(values.GenerateLOFx);
    CheckBoxGenerateLog->setChecked(values.GenerateLog);
    RestoreIndex(values.ActiveTab, PageControlMain->count(),
                 [this](int i) { PageControlMain->setCurrentIndex(i); });
    RestoreIndex(values.ActiveTabSplit, PageControlMode->count(),
                 [this](int i) { PageControlMode->setCurrentIndex(i); });
    // A window key that is missing keeps the design's position or size.
    const auto& present = result.windowKeysPresent;
    QPoint position = pos();
    if (present.Top)
        position.setY(values.Top);
    if (present.Left)
        position.setX(values.Left);
    move(position);
    resize(present.Width ? values.Width : width(), present.Height ? values.Height : height());
    if (!result.error.empty())
        settingsError_ = Q(result.error);
}

void TFormMain::SaveSettings() {
    if (terminationRequested_)
        return;
    Settings values;
    values.EnableHashing = CheckBoxEnableHashing->isChecked();
    values.Language = ComboBoxLanguage->currentIndex();
    values.AssociateLOFix = CheckBoxRegisterLOFixFiles->isChecked();
    values.RunMinimized = CheckBoxRunMinimized->isChecked();
    values.CloseWhenDone = CheckBoxCloseWhenDone->isChecked();
    values.GenerateLOFx = CheckBoxGenerateLOFx->isChecked();
    values.GenerateLog = CheckBoxGenerateLog->isChecked();
    values.ActiveTab = PageControlMain->currentIndex();
    values.ActiveTabSplit = PageControlMode->currentIndex();
    const QRect client = isMinimized() ? normalGeometry() : geometry();
    values.Top = pos().y();
    values.Left = pos().x();
    values.Height = client.height();
    values.Width = client.width();
    try {
        trevo::SaveSettings(kSettingsFile, S(programFolder_), PerUserSettingsFolder(), values);
    } catch (const std::exception& e) {
        // The window closes all the same; the reason goes to standard error.
        MessageBox::Print(Q(e.what()));
    }
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) {
        activated_ = true;
        // Once the window is up and the event loop runs; not on every activation, which
        // would minimise again after each message box and re-run a command-line job.
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TFormMain::FormActivate() {
    if (!settingsError_.isEmpty())
        Message(std::exchange(settingsError_, QString()));
    if (CheckBoxRunMinimized->isChecked())
        showMinimized();
    if (arguments_.size() > 1 && !arguments_[1].isEmpty())
        DispatchCommandLine();
}

bool TFormMain::FormCloseQuery() {
    const QString aborting = QTr(Rs::unit1aborting);
    if (IsRunning(JobSlot::Join)) {
        Message(QTr(Rs::abort_join_job));
        return false;
    }
    if (BitBtnJoin->text() == aborting) {
        Message(aborting + QStringLiteral("..."));
        return false;
    }
    if (IsRunning(JobSlot::Split)) {
        Message(QTr(Rs::abort_split_job));
        return false;
    }
    if (BitBtnSplit->text() == aborting) {
        Message(aborting + QStringLiteral("..."));
        return false;
    }
    return true;
}

void TFormMain::FormClose() {
    SaveSettings();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFormMain::PageControlMainChange(int /*index*/) {
    if (!pageGuardAttached_)
        return;
    const QString aborting = QTr(Rs::unit1aborting);
    int back = -1;
    QString text;
    if (IsRunning(JobSlot::Join)) {
        back = 0;
        text = QTr(Rs::abort_join_job);
    } else if (BitBtnJoin->text() == aborting) {
        back = 0;
        text = aborting + QStringLiteral("...");
    } else if (IsRunning(JobSlot::Split)) {
        back = 1;
        text = QTr(Rs::abort_split_job);
    } else if (BitBtnSplit->text() == aborting) {
        back = 1;
        text = aborting + QStringLiteral("...");
    }
    if (back < 0)
        return;
    {
        // Putting the page back must not run this guard again.
        AttachPageGuard(false);
        PageControlMain->setCurrentIndex(back);
        AttachPageGuard(true);
    }
    Message(text);
}

void TFormMain::CheckBoxCloseWhenDoneChange() {
    closeWhenDone_ = CheckBoxCloseWhenDone->isChecked();
}

// ---- Dropped files ------------------------------------------------------------------------

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    FormDropFiles(paths);
}

void TFormMain::FormDropFiles(const QStringList& paths) {
    switch (PageControlMain->currentIndex()) {
    case 0: {
        QStringList accepted;
        for (const QString& path : paths) {
            if (IsDirectory(S(path))) {
                AddFilesToJoinList(accepted);
                Message(QTr(Rs::folders_not_accepted));
                return;
            }
            accepted << path;
        }
        AddFilesToJoinList(accepted);
        return;
    }
    case 1: {
        const bool lofMode = PageControlMode->currentIndex() == 0;
        if (paths.size() > 1) {
            Message(QTr(lofMode ? Rs::please_drag_and_drop_only_one_lofix
                                : Rs::please_drag_and_drop_only_one_file));
            return;
        }
        const std::string path = S(paths.front());
        if (lofMode) {
            const std::string ext = AsciiUpper(ExtractFileExt(path));
            if (ext != ".LOFI" && ext != ".LOFX") {
                Message(QTr(Rs::please_drag_and_drop_a_lofix_file));
                return;
            }
            EditLoadLOFix->setText(paths.front());
        } else {
            EditLoadSplitFile->setText(paths.front());
        }
        if (EditOutputPath->text().isEmpty())
            EditOutputPath->setText(Q(ExtractFilePath(path)));
        if (lofMode)
            LoadLOFixInfo(EditLoadLOFix->text());
        else
            AnalyseSplitFile(EditLoadSplitFile->text());
        return;
    }
    default:
        Message(QTr(Rs::drag_and_drop_not_supported));
        return;
    }
}

// ---- Job control bound to the widgets -------------------------------------------------------

void TFormMain::PumpEvents() {
    if (pumpThrottle_.Due())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TFormMain::SetStatus(const std::string& text) {
    StatusPanel->setText(Q(text));
}

void TFormMain::EnableJoinControls(bool enabled) {
    for (QPushButton* b :
         {BitBtnAdd, BitBtnRemoveSelected, BitBtnRemoveAll, BitBtnMoveUp, BitBtnMoveDown})
        b->setEnabled(enabled);
}

void TFormMain::EnableSplitControls(bool enabled) {
    BitBtnLoadLOFix->setEnabled(enabled);
    BitBtnLoadFile->setEnabled(enabled);
    BitBtnOutputPath->setEnabled(enabled);
    GroupBoxSplitEvery->setEnabled(enabled);
    PageControlMode->setEnabled(enabled);
}

void TFormMain::ShowJobButton(JobSlot slot, const std::string& caption, bool enabled) {
    QPushButton* button = slot == JobSlot::Join ? BitBtnJoin : BitBtnSplit;
    button->setText(Q(caption));
    button->setEnabled(enabled);
}

void TFormMain::ShowBar(Bar bar, std::int32_t max, std::int32_t position) {
    QProgressBar* widget = bar == Bar::CurrentFile ? ProgressBarCurrentFile : ProgressBarAllFiles;
    // An empty range would make the bar show a busy animation; an empty bar is meant.
    widget->setRange(0, max > 0 ? max : 1);
    widget->setValue(position);
}

void TFormMain::Message(const QString& text) {
    MessageBox::Show(this, text);
}

template <typename Engine> bool TFormMain::RunEngine(JobSlot slot, Engine&& engine) {
    try {
        engine();
        return true;
    } catch (const std::exception& e) {
        // The engine has closed its files; whatever left it, the slot goes back to idle.
        AbandonJob(*this, slot);
        // A job started from the command line ends the program after a failure, with the
        // error on standard error and the exit status; no box waits for a user there.
        if (commandLineJob_)
            MessageBox::Print(QString::fromStdString(e.what()));
        else
            Message(QString::fromStdString(e.what()));
        return false;
    }
}

void TFormMain::EndJobClick(JobSlot slot, bool finished) {
    ShowIdleButton(slot);
    if (commandLineJob_ && (!finished || IsAbortRequested(slot)))
        exitStatus_ = 1;
    if (closeWhenDone_)
        close();
}

void TFormMain::RefuseJob(JobSlot slot, const QString& message) {
    if (!message.isEmpty())
        Message(message);
    CancelJob(slot);
    if (commandLineJob_)
        exitStatus_ = 1;
}

// ---- Texts ----------------------------------------------------------------------------------

void TFormMain::ApplyInterfaceTexts() {
    setWindowTitle(Q(FormatTr(Rs::unit1formcaption, kProgramVersion)));
    PageControlMain->setTabText(0, QTr(Rs::unit1tabsheetjoincaption));
    PageControlMain->setTabText(1, QTr(Rs::unit1tabsheetsplitcaption));
    PageControlMain->setTabText(2, QTr(Rs::unit1tabsheetsettingscaption));
    PageControlMain->setTabText(3, QTr(Rs::unit1tabsheetaboutcaption));
    ListViewFiles->setHeaderLabels({QTr(Rs::unit1listviewfilescolumnsitems0caption),
                                    QTr(Rs::unit1listviewfilescolumnsitems1caption)});
    BitBtnAdd->setText(QTr(Rs::unit1bitbtnaddcaption));
    BitBtnRemoveSelected->setText(QTr(Rs::unit1bitbtnremoveselectedcaption));
    BitBtnRemoveAll->setText(QTr(Rs::unit1bitbtnremoveallcaption));
    BitBtnJoin->setText(QTr(Rs::unit1join));
    BitBtnMoveUp->setToolTip(QTr(Rs::unit1bitbtnmoveuphint));
    BitBtnMoveDown->setToolTip(QTr(Rs::unit1bitbtnmovedownhint));
    BitBtnLoadLOFix->setText(QTr(Rs::unit1bitbtnloadlofixcaption));
    BitBtnOutputPath->setText(QTr(Rs::unit1bitbtnoutputpathcaption));
    BitBtnSplit->setText(QTr(Rs::unit1split));
    LabelExtractionInfo->setText(QTr(Rs::unit1labelextractioninfocaption));
    CheckBoxEnableHashing->setText(QTr(Rs::unit1checkboxenablehashingcaption));
    LabelLanguage->setText(QTr(Rs::unit1labellanguagecaption));
    CheckBoxRegisterLOFixFiles->setText(QTr(Rs::unit1checkboxregisterlofixfilescaption));
    CheckBoxGenerateLOFx->setText(QTr(Rs::unit1checkboxgeneratelofxcaption));
    CheckBoxGenerateLog->setText(QTr(Rs::unit1checkboxgeneratelogcaption));
    CheckBoxRunMinimized->setText(QTr(Rs::unit1checkboxrunminimizedcaption));
    CheckBoxCloseWhenDone->setText(QTr(Rs::unit1checkboxclosewhendonecaption));
    ComboBoxLanguage->setItemText(0, QTr(Rs::unit1english));
    ComboBoxLanguage->setItemText(1, QTr(Rs::unit1greek));
    ComboBoxLanguage->setItemText(2, QTr(Rs::unit1italian));
    GroupBoxSupport->setTitle(QTr(Rs::unit1groupboxsupportcaption));
    BitBtnDocumentation->setText(QTr(Rs::unit1bitbtndocumentationcaption));
    BitBtnEmail->setText(QTr(Rs::unit1bitbtnemailcaption));
    BitBtnForum->setText(QTr(Rs::unit1bitbtnforumcaption));
    BitBtnOfficialPage->setText(QTr(Rs::unit1bitbtnofficialpagecaption));
    BitBtnDownloadLatestVersion->setText(QTr(Rs::unit1bitbtndownloadlatestversioncaption));
    SelectDirectoryDialogSaveExtractedFiles->setWindowTitle(
        QTr(Rs::unit1selectdirectorydialogsaveextractedfilestitle));
    OpenDialogFiles->setWindowTitle(QTr(Rs::unit1opendialogfilestitle));
    OpenDialogLOFI->setWindowTitle(QTr(Rs::unit1opendialoglofititle));
    OpenDialogSplitFile->setWindowTitle(QTr(Rs::unit1opendialogsplitfiletitle));
    BitBtnLoadFile->setText(QTr(Rs::unit1bitbtnloadfilecaption));
    RadioButtonSplitEqually->setText(QTr(Rs::unit1radiobuttonsplitequallycaption));
    RadioButtonSplitAfterX->setText(QTr(Rs::unit1radiobuttonsplitafterxcaption));
    PageControlMode->setTabText(0, QTr(Rs::unit1tabsheetlofcaption));
    PageControlMode->setTabText(1, QTr(Rs::unit1tabsheetfilecaption));
    LabelInfoMB->setText(QTr(Rs::unit1labelinfombcaption));
    LabelInfoParts->setText(QTr(Rs::unit1labelinfopartscaption));
    GroupBoxMode->setTitle(QTr(Rs::unit1groupboxmodecaption));
}

// ---- Join page ------------------------------------------------------------------------------

void TFormMain::AddFilesToJoinList(const QStringList& paths) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& p : paths)
        rows.push_back(S(p));
    joinList_.AddRows(rows);
    RefreshJoinListView();
}

void TFormMain::RefreshJoinListView() {
    syncingSelection_ = true;
    ListViewFiles->setUpdatesEnabled(false);
    const int count = static_cast<int>(joinList_.Count());
    while (ListViewFiles->topLevelItemCount() > count)
        delete ListViewFiles->takeTopLevelItem(ListViewFiles->topLevelItemCount() - 1);
    while (ListViewFiles->topLevelItemCount() < count)
        ListViewFiles->addTopLevelItem(new QTreeWidgetItem);
    for (int i = 0; i < count; ++i) {
        const JoinEntry& row = joinList_.Row(static_cast<std::size_t>(i));
        QTreeWidgetItem* item = ListViewFiles->topLevelItem(i);
        item->setText(0, Q(row.Path));
        item->setText(1, Q(row.SizeText));
        item->setSelected(row.Selected);
    }
    ListViewFiles->setUpdatesEnabled(true);
    syncingSelection_ = false;
}

void TFormMain::ListViewFilesDragDrop(int dropRow) {
    if (dropRow < 0)
        return;
    joinList_.DropSelectedBefore(static_cast<std::size_t>(dropRow));
    RefreshJoinListView();
}

void TFormMain::BitBtnAddClick() {
    const QStringList chosen = FileDialogs::Run(OpenDialogFiles);
    if (!chosen.isEmpty())
        AddFilesToJoinList(chosen);
}

void TFormMain::BitBtnRemoveSelectedClick() {
    joinList_.RemoveSelected();
    RefreshJoinListView();
}

void TFormMain::BitBtnRemoveAllClick() {
    joinList_.RemoveAll();
    RefreshJoinListView();
}

void TFormMain::ShowMoveResult(JoinList::MoveResult result) {
    switch (result) {
    case JoinList::MoveResult::NoneSelected:
        Message(QTr(Rs::please_select_one_element));
        break;
    case JoinList::MoveResult::SeveralSelected:
        Message(QTr(Rs::please_select_only_one_element));
        break;
    default:
        RefreshJoinListView();
    }
}

void TFormMain::BitBtnMoveUpClick() {
    ShowMoveResult(joinList_.MoveUp());
}

void TFormMain::BitBtnMoveDownClick() {
    ShowMoveResult(joinList_.MoveDown());
}

void TFormMain::BitBtnJoinClick() {
    if (IsRunning(JobSlot::Join)) {
        RequestAbort(JobSlot::Join);
        return;
    }
    BeginJob(JobSlot::Join);
    if (joinList_.Count() == 0) {
        RefuseJob(JobSlot::Join, QTr(Rs::please_load_some_files));
        return;
    }
    JoinRequest request;
    request.Paths = joinList_.Paths();
    request.Hashing = CheckBoxEnableHashing->isChecked();
    request.MakeLOFx = CheckBoxGenerateLOFx->isChecked();
    request.WriteLog = CheckBoxGenerateLog->isChecked();
    const std::string refusal = JoinRefusal(request);
    if (!refusal.empty()) {
        RefuseJob(JobSlot::Join, Q(refusal));
        return;
    }
    EndJobClick(JobSlot::Join, RunEngine(JobSlot::Join, [&] { JoinEngine(request, *this); }));
}

// ---- Split page -----------------------------------------------------------------------------

void TFormMain::BitBtnLoadLOFixClick() {
    const QStringList chosen = FileDialogs::Run(OpenDialogLOFI);
    if (chosen.isEmpty())
        return;
    EditLoadLOFix->setText(chosen.front());
    if (EditOutputPath->text().isEmpty())
        EditOutputPath->setText(Q(ExtractFilePath(S(chosen.front()))));
    LoadLOFixInfo(EditLoadLOFix->text());
}

void TFormMain::LoadLOFixInfo(const QString& path) {
    MemoSplitInfo->clear();
    try {
        const LOFixInfo info = trevo::LoadLOFixInfo(S(path), *this);
        if (!info.refusal.empty()) {
            Message(Q(info.refusal));
            return;
        }
        QStringList lines;
        for (const auto& line : info.lines)
            lines << Q(line);
        if (!lines.isEmpty())
            MemoSplitInfo->setPlainText(lines.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        Message(Q(e.what()));
    }
}

void TFormMain::BitBtnLoadFileClick() {
    const QStringList chosen = FileDialogs::Run(OpenDialogSplitFile);
    if (chosen.isEmpty())
        return;
    EditLoadSplitFile->setText(chosen.front());
    AnalyseSplitFile(EditLoadSplitFile->text());
}

void TFormMain::AnalyseSplitFile(const QString& path) {
    const SplitControlValues values{SpinEditParts->value(), ComboBoxSizeType->currentIndex(),
                                    SpinEditSize->value()};
    const SplitAnalysis a = trevo::AnalyseSplitFile(S(path), values, S(QLocale().decimalPoint()));
    if (a.SetStatus)
        SetStatus(a.StatusText);
    if (a.Failed()) {
        Message(Q(a.Message));
        GroupBoxSplitEvery->setEnabled(false);
        return;
    }
    // A new bound may move a value, which runs this analysis once more from inside; that
    // inner run finds the bounds already set and shows the same texts.
    SpinEditParts->setRange(a.PartsMin, a.PartsMax);
    LabelInfoMB->setText(Q(a.InfoMB));
    SpinEditSize->setMinimum(a.SizeMin);
    LabelInfoParts->setText(Q(a.InfoParts));
    GroupBoxSplitEvery->setEnabled(true);
}

void TFormMain::SpinEditPartsChange() {
    AnalyseSplitFile(EditLoadSplitFile->text());
}

void TFormMain::BitBtnOutputPathClick() {
    const QString current = EditOutputPath->text();
    if (!current.isEmpty()) {
        SelectDirectoryDialogSaveExtractedFiles->setDirectory(current);
        SelectDirectoryDialogSaveExtractedFiles->selectFile(current);
    }
    const QStringList chosen = FileDialogs::Run(SelectDirectoryDialogSaveExtractedFiles);
    if (!chosen.isEmpty())
        EditOutputPath->setText(Q(IncludeTrailingDelimiter(S(chosen.front()))));
}

void TFormMain::BitBtnSplitClick() {
    if (IsRunning(JobSlot::Split)) {
        RequestAbort(JobSlot::Split);
        return;
    }
    BeginJob(JobSlot::Split);
    if (PageControlMode->currentIndex() == 1)
        BitBtnSplitClickFile();
    else
        BitBtnSplitClickLOF();
}

void TFormMain::BitBtnSplitClickLOF() {
    const std::string path = S(EditLoadLOFix->text());
    const bool writeLog = CheckBoxGenerateLog->isChecked();
    const bool checkHashes = CheckBoxEnableHashing->isChecked();
    LOFixStart start;
    try {
        start = CheckLOFixStart(path, S(EditOutputPath->text()), writeLog, *this);
    } catch (const std::exception& e) {
        RefuseJob(JobSlot::Split, Q(e.what()));
        return;
    }
    if (!start.start) {
        RefuseJob(JobSlot::Split, Q(start.message));
        return;
    }
    const ExtractReport report{
        [this] { MemoSplitInfo->clear(); },
        [this](const std::string& line) { MemoSplitInfo->appendPlainText(Q(line)); }};
    EndJobClick(JobSlot::Split, RunEngine(JobSlot::Split, [&] {
                    ExtractEngine(path, start.outputFolder, writeLog, checkHashes, *this, report);
                }));
}

void TFormMain::BitBtnSplitClickFile() {
    if (EditLoadSplitFile->text().isEmpty()) {
        RefuseJob(JobSlot::Split, QTr(Rs::please_load_a_split_file));
        return;
    }
    SplitRequest request;
    request.InputPath = S(EditLoadSplitFile->text());
    request.OutputFolder = ExtractionOutputFolder(S(EditOutputPath->text()), request.InputPath);
    request.WriteLog = CheckBoxGenerateLog->isChecked();
    request.Mode =
        RadioButtonSplitEqually->isChecked() ? SplitMode::IntoParts : SplitMode::AfterSize;
    request.PartsWanted = SpinEditParts->value();
    request.SizeValue = SpinEditSize->value();
    request.UnitBytes = SizeUnits[static_cast<std::size_t>(ComboBoxSizeType->currentIndex())].Bytes;
    try {
        const std::string refusal = SplitRefusal(request);
        if (!refusal.empty()) {
            RefuseJob(JobSlot::Split, Q(refusal));
            return;
        }
    } catch (const std::exception& e) {
        RefuseJob(JobSlot::Split, Q(e.what()));
        return;
    }
    EndJobClick(JobSlot::Split, RunEngine(JobSlot::Split, [&] { SplitEngine(request, *this); }));
}

// ---- Command line ---------------------------------------------------------------------------

namespace {
bool IsContainerPath(const std::string& path) {
    const std::string ext = AsciiUpper(ExtractFileExt(path));
    return ext == ".LOFI" || ext == ".LOFX";
}
} // namespace

void TFormMain::RefuseCommandLine() {
    exitStatus_ = 2;
    close();
}

void TFormMain::DispatchCommandLine() {
    const QString& word = arguments_[1];
    const auto arg = [this](int i) {
        return i < arguments_.size() ? S(arguments_[i]) : std::string();
    };
    if (word == QLatin1String("join")) {
        joinList_.RemoveAll();
        AddFilesToJoinList(arguments_.mid(2));
        if (joinList_.Count() == 0)
            return RefuseCommandLine();
        PageControlMain->setCurrentIndex(0);
        closeWhenDone_ = true;
        commandLineJob_ = true;
        BitBtnJoinClick();
    } else if (word == QLatin1String("splitlof")) {
        if (!FileExists(arg(2)) || !IsContainerPath(arg(2)) || !IsDirectory(arg(3)))
            return RefuseCommandLine();
        EditLoadLOFix->setText(arguments_[2]);
        EditOutputPath->setText(Q(IncludeTrailingDelimiter(arg(3))));
        PageControlMain->setCurrentIndex(1);
        PageControlMode->setCurrentIndex(0);
        closeWhenDone_ = true;
        commandLineJob_ = true;
        BitBtnSplitClick();
    } else if (word == QLatin1String("splitfile")) {
        if (!IsAllDigits(arg(2)) || !FileExists(arg(3)) || !IsDirectory(arg(4)))
            return RefuseCommandLine();
        EditLoadSplitFile->setText(arguments_[3]);
        EditOutputPath->setText(Q(IncludeTrailingDelimiter(arg(4))));
        PageControlMain->setCurrentIndex(1);
        PageControlMode->setCurrentIndex(1);
        RadioButtonSplitEqually->setChecked(true);
        bool converted = false;
        const int parts = arguments_[2].toInt(&converted, 10);
        if (!converted) {
            // Digits that do not fit a 32-bit count: no job, the window stays as filled.
            exitStatus_ = 2;
            Message(QStringLiteral("\"%1\" is an invalid integer").arg(arguments_[2]));
            return;
        }
        SpinEditParts->setValue(parts);
        closeWhenDone_ = true;
        commandLineJob_ = true;
        BitBtnSplitClick();
    } else if (word == QLatin1String("loadlofi")) {
        if (!FileExists(arg(2)) || !IsContainerPath(arg(2)))
            return RefuseCommandLine();
        EditLoadLOFix->setText(arguments_[2]);
        if (EditOutputPath->text().isEmpty())
            EditOutputPath->setText(Q(ExtractFilePath(arg(2))));
        LoadLOFixInfo(EditLoadLOFix->text());
        PageControlMain->setCurrentIndex(1);
        PageControlMode->setCurrentIndex(0);
    } else {
        RefuseCommandLine();
    }
}

} // namespace trevo
