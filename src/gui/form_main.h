#pragma once
// The main window: four pages (Join, Split, Settings, About), two progress bars and a
// status line. It guards closing and page changes while a job runs, routes dropped files
// to the page shown, loops over its pages for settings and texts, and runs the command
// line once it is up. The pages own their controls and handlers; the job presenters of
// the two slots run the jobs.

#include "app/job_control.h"

#include <QMainWindow>
#include <QMargins>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QScreen;
class QScrollArea;
class QStatusBar;
class QTabWidget;

namespace trevo {

class AboutPage;
class JoinPage;
class Page;
class SettingsPage;
class SplitPage;
class WidgetProgressPanel;

class JobIndicator;
class QtTranslations;

class TFormMain : public QMainWindow {
    Q_OBJECT

  public:
    // The pages of PageControlMain, in order.
    enum PageIndex {
        JoinPageIndex = 0,
        SplitPageIndex = 1,
        SettingsPageIndex = 2,
        AboutPageIndex = 3
    };

    // arguments: the command line exactly as the program received it (argument 0 is the
    // program); programFolder: the folder of the program with a trailing delimiter.
    TFormMain(std::vector<std::string> arguments, QString programFolder, QWidget* parent = nullptr);
    ~TFormMain() override;

    void FormCreate();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    // Files dropped on the window, routed to the page shown.
    void FormDropFiles(const std::vector<std::string>& paths);
    void PageControlMainChange(int index);
    // The language list's selected item changed (and once at start-up, with the saved
    // language): its catalogue from lang/ beside the program becomes the resource strings'
    // values, and every control shows them.
    void ComboBoxLanguageChange();
    void ApplyInterfaceTexts();
    // The system asks the program to end (a logout, Ctrl+C): a running job is aborted (its
    // outputs never appear) and the window closes once it has stopped; an idle window closes
    // at once.
    void EndOnRequest();

    // Both job slots and the bars they share.
    JobControl& Jobs() { return *jobs_; }
    // Neither slot runs or stops a job.
    bool JobsIdle() const;
    // The exit status the program ends with: 0 normal end, 1 a command-line job that was
    // aborted or failed, 2 a refused command line or command-line start.
    int ExitStatus() const { return exitStatus_; }
    bool CloseWhenDone() const { return closeWhenDone_; }
    // True when no usable Settings.ini was found at start: the program must end at once,
    // and nothing is written at the close.
    bool TerminationRequested() const { return terminationRequested_; }
    const QString& ProgramFolder() const { return programFolder_; }

    // The window's smallest size: the design's 469 x 378, or what the pages need to show every
    // caption whole in the font and the language in use, whichever is larger.
    static constexpr int kDesignWidth = 469;
    static constexpr int kDesignHeight = 378;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildWindow();
    // Shows the next (step 1) or previous (-1) page of the page control that holds the focus.
    void TurnPage(int step);
    // The page shown takes dropped files (Join and Split do).
    bool TakesDrops() const;
    // everyPage: the captions of pages not shown may have changed too (a language or a font).
    void FitMinimumSize(bool everyPage);
    // Keeps the whole window, its frame included, on the available area of its screen (a
    // saved place near an edge, a monitor unplugged, a scale factor changed): smaller where
    // the screen is, then moved inside. Runs once the window's least size is known.
    void KeepOnScreen();
    QScreen* ScreenOfWindow() const;
    // The window manager's frame around the client area.
    QMargins FrameMargins() const;
    // The largest client area whose frame fits the screen's available area.
    QSize RoomForClient() const;
    void LoadSettings();
    void SaveSettings();
    void Message(const QString& text);
    // The job that keeps the window open and on its page: that page and the message to
    // show, or nothing when both slots are idle.
    std::optional<std::pair<int, QString>> JobGuard() const;
    void DispatchCommandLine();
    // A command line that cannot be run, or a start it asked for that was refused: exit
    // status 2 (4 for a start refused over damaged inputs). Where nobody can see the window,
    // the program ends as well.
    void RefuseCommandLine(bool closeAlways, int exitStatus = 2);
    void CommandLineJobEnded(int exitStatus, bool refused);
    // The job's progress and end outside the window (task bar, dock, notification).
    JobIndicator& Indicator();
    void ShowProgressOutside(double fraction);
    void ShowOutcomeOutside(const QString& failure);

    std::vector<std::string> arguments_;
    QString programFolder_;

    QScrollArea* ScrollBoxPages = nullptr;
    QTabWidget* PageControlMain = nullptr;
    QProgressBar* ProgressBarCurrentFile = nullptr;
    QProgressBar* ProgressBarAllFiles = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel = nullptr;
    std::unique_ptr<WidgetProgressPanel> panel_;
    JoinPage* joinPage_ = nullptr;
    SplitPage* splitPage_ = nullptr;
    SettingsPage* settingsPage_ = nullptr;
    AboutPage* aboutPage_ = nullptr;
    std::vector<Page*> pages_;
    std::unique_ptr<JobControl> jobs_;
    std::unique_ptr<JobIndicator> indicator_; // made when a job first shows progress
    std::unique_ptr<QtTranslations> qtTexts_;

    bool closeWhenDone_ = false;
    bool activated_ = false;
    bool pageGuardAttached_ = false;
    int exitStatus_ = 0;
    bool terminationRequested_ = false;
    QMargins knownFrame_;       // the frame the window was last fitted and placed with
    bool toldTooLarge_ = false; // the screen was once found too small for the window
    QString settingsError_;
};

} // namespace trevo
