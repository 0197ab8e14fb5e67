#pragma once
// Where the Settings page's association box, the About page's link buttons and the window's
// job indicator get their back-ends: the system's own, for the running program and the
// window. Tests install factories of fakes before they build a window, as they install a
// message recorder, so that no test changes the machine's associations, starts a browser or
// shows a notification by accident.

#include "desktop/associations.h"
#include "desktop/open_link.h"

#include <functional>
#include <memory>

class QString;
class QWidget;

namespace trevo {

// A job shown outside the window: its progress on the task bar or the dock, and a word from
// the desktop when it ends while the user works elsewhere. Where the desktop offers neither
// (no session bus, no task bar) the calls do nothing, without a message.
class JobIndicator {
  public:
    virtual ~JobIndicator() = default;
    // The share of the job done, 0 to 1; a negative value takes the progress away.
    virtual void ShowProgress(double fraction) = 0;
    // A job ended while the window was not active: title is the window's, text how it ended.
    virtual void Notify(const QString& title, const QString& text) = 0;
};

class DesktopBackends {
  public:
    // The association back-end the association box calls.
    static std::unique_ptr<AssociationBackend> MakeAssociations();
    // The opener for links asked for from owner's window.
    static std::unique_ptr<LinkOpener> MakeLinkOpener(QWidget* owner);

    // The job indicator of the window.
    static std::unique_ptr<JobIndicator> MakeJobIndicator(QWidget* window);

    using AssociationsFactory = std::function<std::unique_ptr<AssociationBackend>()>;
    using LinkOpenerFactory = std::function<std::unique_ptr<LinkOpener>()>;
    using JobIndicatorFactory = std::function<std::unique_ptr<JobIndicator>()>;
    // While a factory is installed the pages built from then on get what it makes; an empty
    // factory puts the system's back-end back.
    static void SetAssociationsFactory(AssociationsFactory factory);
    static void SetLinkOpenerFactory(LinkOpenerFactory factory);
    static void SetJobIndicatorFactory(JobIndicatorFactory factory);
};

// The system's link opener: QDesktopServices (xdg-open) on freedesktop systems, the shell
// owned by owner's window on Windows. Defined in link_opener_freedesktop.cpp and
// link_opener_windows.cpp.
std::unique_ptr<LinkOpener> MakeSystemLinkOpener(QWidget* owner);

// The system's job indicator: the launcher entry and notifications over the session bus on
// freedesktop systems, the task bar button on Windows. Defined in
// job_indicator_freedesktop.cpp and job_indicator_windows.cpp.
std::unique_ptr<JobIndicator> MakeSystemJobIndicator(QWidget* window);

} // namespace trevo
