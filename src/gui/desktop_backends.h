#pragma once
// Where the Settings page's association box and the About page's link buttons get their
// back-ends: the system's own, for the running program and the window. Tests install
// factories of fakes before they build a window, as they install a message recorder, so
// that no test changes the machine's associations or starts a browser by accident.

#include "desktop/associations.h"
#include "desktop/open_link.h"

#include <functional>
#include <memory>

class QWidget;

namespace trevo {

class DesktopBackends {
  public:
    // The association back-end the association box calls.
    static std::unique_ptr<AssociationBackend> MakeAssociations();
    // The opener for links asked for from owner's window.
    static std::unique_ptr<LinkOpener> MakeLinkOpener(QWidget* owner);

    using AssociationsFactory = std::function<std::unique_ptr<AssociationBackend>()>;
    using LinkOpenerFactory = std::function<std::unique_ptr<LinkOpener>()>;
    // While a factory is installed the pages built from then on get what it makes; an empty
    // factory puts the system's back-end back.
    static void SetAssociationsFactory(AssociationsFactory factory);
    static void SetLinkOpenerFactory(LinkOpenerFactory factory);
};

// The system's link opener: QDesktopServices (xdg-open) on freedesktop systems, the shell
// owned by owner's window on Windows. Defined in link_opener_freedesktop.cpp and
// link_opener_windows.cpp.
std::unique_ptr<LinkOpener> MakeSystemLinkOpener(QWidget* owner);

} // namespace trevo
