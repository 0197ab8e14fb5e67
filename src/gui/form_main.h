#pragma once
// The main window: four pages (Join, Split, Settings, About), two progress bars and a
// status line. It binds the job control to its widgets, guards closing and page changes
// while a job runs, routes dropped files by page, and hosts the click handlers that start
// the three jobs.

#include "app/event_throttle.h"
#include "app/job_control.h"
#include "extract/extract_engine.h"
#include "join/join_engine.h"
#include "join/join_list.h"
#include "split/split_engine.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace trevo {

class TFormMain : public QMainWindow, public JobSlots {
    Q_OBJECT

  public:
    // arguments: the command line as the program received it (argument 0 is the program);
    // programFolder: the folder of the program with a trailing delimiter.
    TFormMain(QStringList arguments, QString programFolder, QWidget* parent = nullptr);
    ~TFormMain() override;

    // ---- Job control bound to the widgets ----
    void PumpEvents() override;
    void SetStatus(const std::string& text) override;
    void EnableJoinControls(bool enabled) override;
    void EnableSplitControls(bool enabled) override;

    // ---- Window handlers ----
    void FormCreate();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void FormDropFiles(const QStringList& paths);
    void PageControlMainChange(int index);
    void CheckBoxCloseWhenDoneChange();
    void ApplyInterfaceTexts();

    // ---- Join page ----
    void BitBtnAddClick();
    void BitBtnRemoveSelectedClick();
    void BitBtnRemoveAllClick();
    void BitBtnMoveUpClick();
    void BitBtnMoveDownClick();
    void BitBtnJoinClick();
    // Rows dragged within the list and dropped on row dropRow.
    void ListViewFilesDragDrop(int dropRow);
    void AddFilesToJoinList(const QStringList& paths);
    JoinList& JoinRows() { return joinList_; }
    // Shows the join list's rows and selection in the list view.
    void RefreshJoinListView();

    // ---- Split page ----
    void BitBtnLoadLOFixClick();
    void LoadLOFixInfo(const QString& path);
    void BitBtnLoadFileClick();
    void AnalyseSplitFile(const QString& path);
    void SpinEditPartsChange();
    void BitBtnOutputPathClick();
    void BitBtnSplitClick();

    // The engines the job buttons run; tests put fakes here.
    std::function<void(const JoinRequest&, JobControl&)> JoinEngine = JoinFiles;
    std::function<void(const std::string& path, const std::string& outputFolder, bool writeLog,
                       bool checkHashes, JobControl&, const ExtractReport&)>
        ExtractEngine = ExtractLOFix;
    std::function<void(const SplitRequest&, JobControl&)> SplitEngine = SplitPlainFile;

    // The exit status the program ends with: 0 normal end, 1 a command-line job that was
    // aborted or failed, 2 a refused command line.
    int ExitStatus() const { return exitStatus_; }
    bool CloseWhenDone() const { return closeWhenDone_; }
    // True when no usable Settings.ini was found at start: the program must end at once,
    // and nothing is written at the close.
    bool TerminationRequested() const { return terminationRequested_; }
    void LoadSettings();
    void SaveSettings();
    const QString& ProgramFolder() const { return programFolder_; }

    // ---- Controls, named as the program's texts and tests refer to them ----
    QTabWidget* PageControlMain = nullptr;
    QWidget* TabSheetJoin = nullptr;
    QWidget* TabSheetSplit = nullptr;
    QWidget* TabSheetSettings = nullptr;
    QWidget* TabSheetAbout = nullptr;
    QProgressBar* ProgressBarCurrentFile = nullptr;
    QProgressBar* ProgressBarAllFiles = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel = nullptr;

    QTreeWidget* ListViewFiles = nullptr;
    QPushButton* BitBtnAdd = nullptr;
    QPushButton* BitBtnRemoveSelected = nullptr;
    QPushButton* BitBtnRemoveAll = nullptr;
    QPushButton* BitBtnMoveUp = nullptr;
    QPushButton* BitBtnMoveDown = nullptr;
    QPushButton* BitBtnJoin = nullptr;

    QGroupBox* GroupBoxMode = nullptr;
    QTabWidget* PageControlMode = nullptr;
    QWidget* TabSheetLOF = nullptr;
    QWidget* TabSheetFile = nullptr;
    QLineEdit* EditLoadLOFix = nullptr;
    QPushButton* BitBtnLoadLOFix = nullptr;
    QLabel* LabelExtractionInfo = nullptr;
    QPlainTextEdit* MemoSplitInfo = nullptr;
    QLineEdit* EditLoadSplitFile = nullptr;
    QPushButton* BitBtnLoadFile = nullptr;
    QGroupBox* GroupBoxSplitEvery = nullptr;
    QRadioButton* RadioButtonSplitEqually = nullptr;
    QSpinBox* SpinEditParts = nullptr;
    QLabel* LabelInfoMB = nullptr;
    QRadioButton* RadioButtonSplitAfterX = nullptr;
    QSpinBox* SpinEditSize = nullptr;
    QComboBox* ComboBoxSizeType = nullptr;
    QLabel* LabelInfoParts = nullptr;
    QLineEdit* EditOutputPath = nullptr;
    QPushButton* BitBtnOutputPath = nullptr;
    QPushButton* BitBtnSplit = nullptr;

    QCheckBox* CheckBoxEnableHashing = nullptr;
    QLabel* LabelLanguage = nullptr;
    QComboBox* ComboBoxLanguage = nullptr;
    QCheckBox* CheckBoxRegisterLOFixFiles = nullptr;
    QCheckBox* CheckBoxGenerateLOFx = nullptr;
    QCheckBox* CheckBoxGenerateLog = nullptr;
    QCheckBox* CheckBoxRunMinimized = nullptr;
    QCheckBox* CheckBoxCloseWhenDone = nullptr;

    QGroupBox* GroupBoxSupport = nullptr;
    QPushButton* BitBtnDocumentation = nullptr;
    QPushButton* BitBtnEmail = nullptr;
    QPushButton* BitBtnForum = nullptr;
    QPushButton* BitBtnOfficialPage = nullptr;
    QPushButton* BitBtnDownloadLatestVersion = nullptr;

    QFileDialog* OpenDialogFiles = nullptr;
    QFileDialog* OpenDialogLOFI = nullptr;
    QFileDialog* OpenDialogSplitFile = nullptr;
    QFileDialog* SelectDirectoryDialogSaveExtractedFiles = nullptr;

  protected:
    // JobSlots: how a slot's state shows.
    void ShowJobButton(JobSlot slot, const std::string& caption, bool enabled) override;
    void ShowBar(Bar bar, std::int32_t max, std::int32_t position) override;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildWindow();
    void ConnectHandlers();
    void AttachPageGuard(bool attached);
    // Shows a message; the job or refusal that caused it is the caller's business.
    void Message(const QString& text);
    // Runs a job's engine and turns a failure that leaves it into a message box.
    template <typename Engine> bool RunEngine(JobSlot slot, Engine&& engine);
    void DispatchCommandLine();
    void RefuseCommandLine();
    // Ends a job's click: the button shows its idle word, a command-line job's outcome is
    // kept for the exit status, and the window closes when it should.
    void EndJobClick(JobSlot slot, bool finished);
    void RefuseJob(JobSlot slot, const QString& message);
    // A move up or down: its message, or the list shown anew.
    void ShowMoveResult(JoinList::MoveResult result);
    void BitBtnSplitClickLOF();
    void BitBtnSplitClickFile();

    QStringList arguments_;
    QString programFolder_;
    JoinList joinList_;
    EventThrottle pumpThrottle_;
    bool closeWhenDone_ = false;
    bool activated_ = false;
    bool pageGuardAttached_ = false;
    bool syncingSelection_ = false;
    int exitStatus_ = 0;
    bool terminationRequested_ = false;
    QString settingsError_;
    bool commandLineJob_ = false;
};

} // namespace trevo
