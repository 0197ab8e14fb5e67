#include "form_main.h"

#include "about_page.h"
#include "desktop_backends.h"
#include "file_dialogs.h"
#include "join_page.h"
#include "message_box.h"
#include "mnemonics.h"
#include "paths.h"
#include "progress_panel.h"
#include "qt_translations.h"
#include "settings_page.h"
#include "split_page.h"

#include "app/command_line.h"
#include "app/settings_store.h"
#include "text/texts.h"
#include "text/translation.h"
#include "text/version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <variant>

namespace trevo {
namespace {
constexpr const char* kSettingsFile = "Settings.ini";

// Enter presses the focused button as Space does (Qt's buttons take Enter only inside a
// dialog).
class EnterPressesButton final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            modifiers != Qt::NoModifier || key->isAutoRepeat())
            return false;
        auto* button = static_cast<QPushButton*>(watched);
        if (button->isEnabled())
            button->click();
        return true;
    }
};

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
} // namespace

TFormMain::TFormMain(std::vector<std::string> arguments, QString programFolder, QWidget* parent)
    : QMainWindow(parent), arguments_(std::move(arguments)),
      programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("FormMain"));
    BuildWindow();
    FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::BuildWindow() {
    setAcceptDrops(true);
    auto* central = new QWidget(this);
    // The pages scroll only where the screen is too small for what they need.
    ScrollBoxPages = Named(new QScrollArea(central), "ScrollBoxPages");
    ScrollBoxPages->setFrameShape(QFrame::NoFrame);
    ScrollBoxPages->setWidgetResizable(true);
    // Only a frame around the pages: the focus goes to their controls, never to it.
    ScrollBoxPages->setFocusPolicy(Qt::NoFocus);
    // Its least size is set from the pages' (FitMinimumSize), never taken from its own hint.
    ScrollBoxPages->setMinimumSize(1, 1);
    PageControlMain = Named(new QTabWidget, "PageControlMain");
    ScrollBoxPages->setWidget(PageControlMain);
    ProgressBarCurrentFile = Named(new QProgressBar(central), "ProgressBarCurrentFile");
    ProgressBarAllFiles = Named(new QProgressBar(central), "ProgressBarAllFiles");
    for (QProgressBar* bar : {ProgressBarCurrentFile, ProgressBarAllFiles}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(14);
    }
    StatusBar = Named(new QStatusBar(this), "StatusBar");
    StatusPanel = Named(new QLabel(StatusBar), "StatusPanel");
    // A long status text (a path being hashed) is cut at the window's edge; it never makes
    // the window wider.
    StatusPanel->setMinimumWidth(1);
    StatusBar->addWidget(StatusPanel, 1);
    StatusBar->setSizeGripEnabled(true);
    setStatusBar(StatusBar);
    panel_ = std::make_unique<WidgetProgressPanel>(ProgressBarCurrentFile, ProgressBarAllFiles,
                                                   StatusPanel);

    settingsPage_ = new SettingsPage;
    const JobOptionsSource options = [this] { return settingsPage_->Options(); };
    joinPage_ = new JoinPage(*panel_, options);
    splitPage_ = new SplitPage(*panel_, options);
    aboutPage_ = new AboutPage;
    pages_ = {joinPage_, splitPage_, settingsPage_, aboutPage_};
    for (Page* page : pages_)
        PageControlMain->addTab(page, QString());
    jobs_ = std::make_unique<JobControl>(joinPage_->Presenter(), splitPage_->Presenter(), *panel_);
    panel_->SetOverallListener([this](double fraction) { ShowProgressOutside(fraction); });

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(ScrollBoxPages, 1);
    layout->addWidget(ProgressBarCurrentFile);
    layout->addWidget(ProgressBarAllFiles);
    setCentralWidget(central);
    setMinimumSize(kDesignWidth, kDesignHeight);
    resize(kDesignWidth, kDesignHeight);

    for (JobPresenter* presenter : {&joinPage_->Presenter(), &splitPage_->Presenter()}) {
        connect(presenter, &JobPresenter::jobEnded, this, [this] {
            if (closeWhenDone_)
                close();
        });
        connect(presenter, &JobPresenter::outcomeKnown, this,
                [this](const QString& failure) { ShowOutcomeOutside(failure); });
        connect(presenter, &JobPresenter::commandLineJobEnded, this,
                [this](int status, bool refused) { CommandLineJobEnded(status, refused); });
    }
    connect(settingsPage_, &SettingsPage::closeWhenDoneChanged, this,
            [this](bool closeWhenDone) { closeWhenDone_ = closeWhenDone; });
    connect(settingsPage_, &SettingsPage::languageChanged, this,
            [this] { ComboBoxLanguageChange(); });
    connect(PageControlMain, &QTabWidget::currentChanged, this,
            [this](int index) { PageControlMainChange(index); });
    // After the guard, which may have put the page back.
    connect(PageControlMain, &QTabWidget::currentChanged, this,
            [this] { panel_->ShowPageStatus(PageControlMain->currentIndex()); });

    auto* enter = new EnterPressesButton(this);
    for (QPushButton* button : findChildren<QPushButton*>())
        button->installEventFilter(enter);
    // Ctrl+PgUp and Ctrl+PgDn turn the pages wherever the focus is, also in a field that
    // would take PgUp and PgDn for itself (a list, a spin box, a drop-down list).
    for (const auto& [keys, step] :
         {std::pair{Qt::CTRL | Qt::Key_PageUp, -1}, std::pair{Qt::CTRL | Qt::Key_PageDown, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { TurnPage(step); });
    }
}

void TFormMain::TurnPage(int step) {
    // The page control that holds the focus turns, as Qt's own does when the key reaches it;
    // a disabled one (the split mode while a split runs) leaves it to the window's.
    QTabWidget* tabs = PageControlMain;
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        auto* inner = qobject_cast<QTabWidget*>(w);
        if (inner && inner->isEnabled()) {
            tabs = inner;
            break;
        }
    }
    const int count = tabs->count();
    for (int i = 1; i < count; ++i) {
        const int index = ((tabs->currentIndex() + step * i) % count + count) % count;
        if (tabs->isTabEnabled(index)) {
            tabs->setCurrentIndex(index);
            return;
        }
    }
}

// ---- Create, activate, close -------------------------------------------------------------

void TFormMain::FormCreate() {
    // The job flags start cleared. Restoring the pages from the settings must not run the
    // page guard.
    pageGuardAttached_ = false;
    LoadSettings();
    pageGuardAttached_ = true;
    closeWhenDone_ = settingsPage_->CloseWhenDone();
    // The saved language, before the window is first shown and before a command-line job
    // writes its first status text or log line.
    ComboBoxLanguageChange();
    // Only now is the window's least size known, in its language and font.
    if (!terminationRequested_)
        KeepOnScreen();
}

void TFormMain::LoadSettings() {
    Settings values;
    const LoadSettingsResult result = trevo::LoadSettings(kSettingsFile, TextPath(programFolder_),
                                                          PerUserSettingsFolder(), values);
    if (!result.found) {
        terminationRequested_ = true;
        return;
    }
    // Values read before a conversion error apply; those after it keep the design's.
    for (Page* page : pages_)
        page->LoadSettings(values);
    FileDialogs::RememberFolders(values);
    if (values.ActiveTab >= 0 && values.ActiveTab < PageControlMain->count())
        PageControlMain->setCurrentIndex(values.ActiveTab);
    // A window key that is missing keeps the design's position or size.
    const auto& present = result.windowKeysPresent;
    QPoint position = pos();
    if (present.Top)
        position.setY(values.Top);
    if (present.Left)
        position.setX(values.Left);
    move(position);
    resize(present.Width ? values.Width : width(), present.Height ? values.Height : height());
    // A file that cannot be read at all says why on standard error, where a broken link or
    // a FIFO under the name is looked for; a value that does not convert is shown.
    if (result.unreadable)
        MessageBox::Print(QString::fromStdString(result.error));
    else if (!result.error.empty())
        settingsError_ = QString::fromStdString(result.error);
}

void TFormMain::SaveSettings() {
    if (terminationRequested_)
        return;
    Settings values;
    for (const Page* page : pages_)
        page->SaveSettings(values);
    FileDialogs::StoreFolders(values);
    values.ActiveTab = PageControlMain->currentIndex();
    const QRect client = isMinimized() ? normalGeometry() : geometry();
    values.Top = pos().y();
    values.Left = pos().x();
    values.Height = client.height();
    values.Width = client.width();
    try {
        trevo::SaveSettings(kSettingsFile, TextPath(programFolder_), PerUserSettingsFolder(),
                            values);
    } catch (const std::exception& e) {
        // The window closes all the same; the reason goes to standard error.
        MessageBox::Print(QString::fromStdString(e.what()));
    }
}

QScreen* TFormMain::ScreenOfWindow() const {
    QScreen* shown = QGuiApplication::screenAt(geometry().center());
    return shown ? shown : QGuiApplication::primaryScreen();
}

QMargins TFormMain::FrameMargins() const {
    // The window manager's frame is known once the window is shown; before, its title bar is
    // reckoned above the client area.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    if (isVisible() && frame != client)
        return {client.left() - frame.left(), client.top() - frame.top(),
                frame.right() - client.right(), frame.bottom() - client.bottom()};
    return {0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}

QSize TFormMain::RoomForClient() const {
    const QScreen* screen = ScreenOfWindow();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QMargins frame = FrameMargins();
    return screen->availableGeometry().size().shrunkBy(frame);
}

void TFormMain::KeepOnScreen() {
    const QScreen* screen = ScreenOfWindow();
    if (!screen)
        return;
    const QMargins frame = FrameMargins();
    const QRect room = screen->availableGeometry().marginsRemoved(frame);
    QRect wanted = geometry();
    // No larger than the screen's room (nor smaller than the window can be), then inside it.
    wanted.setSize(wanted.size().boundedTo(room.size()).expandedTo(minimumSize()));
    wanted.moveLeft(std::clamp(wanted.left(), room.left(),
                               std::max(room.left(), room.right() - wanted.width() + 1)));
    wanted.moveTop(std::clamp(wanted.top(), room.top(),
                              std::max(room.top(), room.bottom() - wanted.height() + 1)));
    if (wanted.size() != size())
        resize(wanted.size());
    if (wanted.topLeft() != geometry().topLeft())
        move(wanted.topLeft());
}

void TFormMain::FitMinimumSize(bool everyPage) {
    // On the minimal platform (a job from a script without a display) nothing is shown, and
    // its placeholder fonts give sizes that mean nothing.
    if (QGuiApplication::platformName() == QLatin1String("minimal"))
        return;
    if (everyPage) {
        // The pages that are not shown keep their old figures (a hidden widget tells its
        // parents nothing when its caption changes): every control and layout reckons afresh.
        for (QWidget* child : findChildren<QWidget*>())
            child->updateGeometry();
        for (QLayout* child : findChildren<QLayout*>())
            child->invalidate();
        if (layout())
            layout()->activate();
    }
    // What the pages need, and what the bars, the status line and the margins add to it.
    // Above and below the pages the bars and the status line add up; beside them only the
    // margins count.
    const QSize pages = PageControlMain->minimumSizeHint();
    const QSize hint = minimumSizeHint();
    const QMargins margins = centralWidget()->layout()->contentsMargins();
    const QSize needed(std::max(hint.width(), pages.width() + margins.left() + margins.right()),
                       hint.height() - ScrollBoxPages->minimumHeight() + pages.height());
    QSize minimum(std::max(kDesignWidth, needed.width()), std::max(kDesignHeight, needed.height()));
    QSize pagesShown = pages;
    // A screen smaller than that (a small one, or a large scale factor): the window takes
    // the room there is and its pages scroll.
    const QSize room = RoomForClient();
    if (minimum.width() > room.width() || minimum.height() > room.height()) {
        const QSize over = (minimum - room).expandedTo(QSize(0, 0));
        pagesShown = (pages - over).expandedTo(QSize(1, 1));
        minimum = minimum.boundedTo(room);
        if (!toldTooLarge_) {
            toldTooLarge_ = true;
            MessageBox::Print(QStringLiteral("The window needs %1 x %2 pixels and the screen "
                                             "has room for %3 x %4: its pages scroll.")
                                  .arg(needed.width())
                                  .arg(needed.height())
                                  .arg(room.width())
                                  .arg(room.height()));
        }
    }
    if (ScrollBoxPages->minimumSize() != pagesShown) {
        ScrollBoxPages->setMinimumSize(pagesShown);
        // The window's own hint counts the new size from now on, not at the next layout.
        centralWidget()->layout()->invalidate();
        if (layout())
            layout()->invalidate();
    }
    if (minimumSize() != minimum)
        setMinimumSize(minimum);
}

bool TFormMain::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    // A caption of the page shown changed what it needs: its layout asks again.
    case QEvent::LayoutRequest:
        FitMinimumSize(false);
        break;
    // The window manager's frame becomes known (or changes) some time after the window is
    // shown: the window is fitted and placed again with it.
    case QEvent::Move:
    case QEvent::Resize:
        if (isVisible() && FrameMargins() != knownFrame_) {
            knownFrame_ = FrameMargins();
            FitMinimumSize(false);
            KeepOnScreen();
        }
        break;
    // Every caption of every page may need more or less room.
    case QEvent::FontChange:
    case QEvent::StyleChange:
        FitMinimumSize(true);
        break;
    default:
        break;
    }
    return handled;
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) {
        activated_ = true;
        // The window manager's frame is known now: the window goes where all of it shows.
        QTimer::singleShot(0, this, [this] {
            FitMinimumSize(false);
            KeepOnScreen();
        });
        // Once the window is up and the event loop runs; not on every activation, which
        // would minimise again after each message box and re-run a command-line job.
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TFormMain::FormActivate() {
    const bool commandWord = arguments_.size() > 1 && !arguments_[1].empty();
    if (!settingsError_.isEmpty()) {
        // A script that runs a job cannot answer a box: it reads the reason instead.
        if (commandWord)
            MessageBox::Print(settingsError_);
        else
            Message(settingsError_);
        settingsError_.clear();
    }
    if (settingsPage_->RunMinimized())
        MessageBox::AfterBoxes(this, [this] { showMinimized(); });
    if (commandWord)
        DispatchCommandLine();
}

std::optional<std::pair<int, QString>> TFormMain::JobGuard() const {
    const QString aborting = QTr(Rs::unit1aborting) + QStringLiteral("...");
    const std::pair<JobSlot, int> jobPages[] = {{JobSlot::Join, JoinPageIndex},
                                                {JobSlot::Split, SplitPageIndex}};
    for (const auto& [slot, page] : jobPages) {
        switch (jobs_->Slot(slot).Phase()) {
        case JobPhase::Running:
            return std::pair{page,
                             QTr(slot == JobSlot::Join ? Rs::abort_join_job : Rs::abort_split_job)};
        case JobPhase::Aborting:
            return std::pair{page, aborting};
        case JobPhase::Idle:
            break;
        }
    }
    return std::nullopt;
}

bool TFormMain::FormCloseQuery() {
    if (const auto guard = JobGuard()) {
        Message(guard->second);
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
    const auto guard = JobGuard();
    if (!guard)
        return;
    // Putting the page back must not run this guard again.
    pageGuardAttached_ = false;
    PageControlMain->setCurrentIndex(guard->first);
    pageGuardAttached_ = true;
    Message(guard->second);
}

bool TFormMain::JobsIdle() const {
    return jobs_->Slot(JobSlot::Join).Phase() == JobPhase::Idle &&
           jobs_->Slot(JobSlot::Split).Phase() == JobPhase::Idle;
}

void TFormMain::EndOnRequest() {
    bool jobStopping = false;
    for (const JobSlot slot : {JobSlot::Join, JobSlot::Split}) {
        if (jobs_->Slot(slot).Phase() == JobPhase::Running)
            jobs_->Slot(slot).RequestAbort();
        if (jobs_->Slot(slot).Phase() != JobPhase::Idle)
            jobStopping = true;
    }
    if (jobStopping) {
        // The job's end closes the window, as "Close when done" does.
        closeWhenDone_ = true;
        return;
    }
    close();
}

void TFormMain::Message(const QString& text) {
    MessageBox::Show(this, text);
}

// ---- Dropped files ------------------------------------------------------------------------

bool TFormMain::TakesDrops() const {
    const int page = PageControlMain->currentIndex();
    return page == JoinPageIndex || page == SplitPageIndex;
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    // Settings and About take no files: the drag shows that before the mouse is released.
    if (event->mimeData()->hasUrls() && TakesDrops())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormMain::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() && TakesDrops())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormMain::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedPaths(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    // The program that dragged waits until the drop returns: the files are taken, and a
    // message about them shown, once it has.
    QTimer::singleShot(0, this, [this, paths] { FormDropFiles(paths); });
}

void TFormMain::FormDropFiles(const std::vector<std::string>& paths) {
    pages_[static_cast<std::size_t>(PageControlMain->currentIndex())]->DropFiles(paths);
}

// ---- Texts ----------------------------------------------------------------------------------

void TFormMain::ComboBoxLanguageChange() {
    const std::optional<std::string_view> code = LanguageCode(settingsPage_->LanguageIndex());
    if (!code)
        return;
    // English, too, has its catalogue (delivered beside the program): without one, choosing
    // English would change nothing until the next start, which begins in English.
    const std::string path = CataloguePath(TextPath(programFolder_), *code);
    if (const std::optional<std::string> failure = LoadTranslation("Unit1", path))
        MessageBox::Print(QString::fromStdString(*failure));
    // Qt's own texts (file dialogs, message box buttons) follow, English included.
    if (!qtTexts_)
        qtTexts_ = std::make_unique<QtTranslations>();
    qtTexts_->Apply(*code, TextPath(programFolder_));
    ApplyInterfaceTexts();
}

void TFormMain::ApplyInterfaceTexts() {
    setWindowTitle(QString::fromStdString(FormatTr(Rs::unit1formcaption, kProgramVersion)));
    PageControlMain->setTabText(JoinPageIndex, QTr(Rs::unit1tabsheetjoincaption));
    PageControlMain->setTabText(SplitPageIndex, QTr(Rs::unit1tabsheetsplitcaption));
    PageControlMain->setTabText(SettingsPageIndex, QTr(Rs::unit1tabsheetsettingscaption));
    PageControlMain->setTabText(AboutPageIndex, QTr(Rs::unit1tabsheetaboutcaption));
    // What a screen reader says for the controls that show no caption of their own.
    PageControlMain->setAccessibleName(QTr(Rs::name_of_pages));
    PageControlMain->tabBar()->setAccessibleName(QTr(Rs::name_of_pages));
    ProgressBarCurrentFile->setAccessibleName(QTr(Rs::name_of_current_file_bar));
    ProgressBarAllFiles->setAccessibleName(QTr(Rs::name_of_all_files_bar));
    for (Page* page : pages_)
        page->ApplyTexts();
    AssignMnemonics(PageControlMain);
    panel_->RenderStatusAgain();
    FitMinimumSize(true);
}

// ---- Command line ---------------------------------------------------------------------------

void TFormMain::RefuseCommandLine(bool closeAlways, int exitStatus) {
    exitStatus_ = exitStatus;
    if (closeAlways || !MessageBox::CanShowBoxes())
        close();
}

void TFormMain::CommandLineJobEnded(int exitStatus, bool refused) {
    exitStatus_ = exitStatus;
    if (!refused)
        return;
    // A refused start leaves the window open for the user, with its message shown; where
    // nobody can see either, the program ends. The command line's job is over: a job the
    // user starts now closes the window only when "Close when done" says so.
    closeWhenDone_ = settingsPage_->CloseWhenDone();
    RefuseCommandLine(false, exitStatus);
}

JobIndicator& TFormMain::Indicator() {
    if (!indicator_)
        indicator_ = DesktopBackends::MakeJobIndicator(this);
    return *indicator_;
}

void TFormMain::ShowProgressOutside(double fraction) {
    // The bars are also set back while no job runs; only a running job's progress shows.
    if (joinPage_->Presenter().IsRunning() || splitPage_->Presenter().IsRunning())
        Indicator().ShowProgress(fraction);
}

void TFormMain::ShowOutcomeOutside(const QString& failure) {
    Indicator().ShowProgress(-1);
    // The user is elsewhere: the desktop says how the job ended, in the status line's words
    // (a failure leaves the status line as it was, so its message is told instead).
    if (!isActiveWindow())
        Indicator().Notify(windowTitle(), failure.isEmpty() ? StatusPanel->text() : failure);
}

void TFormMain::DispatchCommandLine() {
    std::visit(Overloaded{
                   [](const command::None&) {},
                   [this](const command::Refused& refused) {
                       // No box: the window closes at once, and the script learns why.
                       MessageBox::Print(QString::fromStdString(refused.Reason));
                       RefuseCommandLine(true);
                   },
                   [this](const command::Join& join) {
                       joinPage_->SetFiles(join.Paths);
                       PageControlMain->setCurrentIndex(JoinPageIndex);
                       closeWhenDone_ = true;
                       CommandLineClick click(joinPage_->Presenter());
                       joinPage_->BitBtnJoinClick();
                   },
                   [this](const command::SplitLof& lof) {
                       splitPage_->Extraction().SetSetPath(lof.Container);
                       splitPage_->SetOutputFolder(lof.OutputFolder);
                       PageControlMain->setCurrentIndex(SplitPageIndex);
                       splitPage_->ShowMode(SplitPage::LofMode);
                       closeWhenDone_ = true;
                       CommandLineClick click(splitPage_->Presenter());
                       splitPage_->BitBtnSplitClick();
                   },
                   [this](const command::SplitFile& file) {
                       splitPage_->FileSplit().SetFilePath(file.File);
                       splitPage_->SetOutputFolder(file.OutputFolder);
                       PageControlMain->setCurrentIndex(SplitPageIndex);
                       splitPage_->ShowMode(SplitPage::FileMode);
                       splitPage_->FileSplit().SelectIntoParts();
                       if (!file.Count) {
                           // Digits that do not fit a 32-bit count: no job, the window stays as
                           // filled where somebody can see it.
                           Message(QString::fromStdString(InvalidIntegerMessage(file.CountText)));
                           RefuseCommandLine(false);
                           return;
                       }
                       splitPage_->FileSplit().SetPartsCount(*file.Count);
                       closeWhenDone_ = true;
                       CommandLineClick click(splitPage_->Presenter());
                       splitPage_->BitBtnSplitClick();
                   },
                   [this](const command::LoadLofi& load) {
                       // The Split page first: the status of the load is that page's.
                       PageControlMain->setCurrentIndex(SplitPageIndex);
                       splitPage_->ShowMode(SplitPage::LofMode);
                       splitPage_->Extraction().LoadSet(load.Container);
                   },
               },
               ParseCommandLine(arguments_));
}

} // namespace trevo
