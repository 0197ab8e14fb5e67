/*
 * Decides at each request whether a back-end comes from an installed factory or from the system.
 * Each kind has one slot, empty at first, which its setter fills and its Make method reads; a
 * factory stays in force until the setter replaces it. The caller owns the object it gets.
 */
#include "desktop_backends.h"

#include <utility>

namespace trevo {
namespace {

// Built on first use, so it exists however early a setter runs; the reference lets setter and
// maker share one slot.
DesktopBackends::AssociationsFactory& CurrentAssociationsFactory() {
    static DesktopBackends::AssociationsFactory factory;
    return factory;
}

DesktopBackends::LinkOpenerFactory& CurrentLinkOpenerFactory() {
    static DesktopBackends::LinkOpenerFactory factory;
    return factory;
}

DesktopBackends::JobIndicatorFactory& CurrentJobIndicatorFactory() {
    static DesktopBackends::JobIndicatorFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<AssociationBackend> DesktopBackends::MakeAssociations() {
    if (CurrentAssociationsFactory())
        return CurrentAssociationsFactory()();
    // The files are opened with this very program, wherever the user keeps its folder.
    return MakeSystemAssociations(RunningProgram());
}

std::unique_ptr<LinkOpener> DesktopBackends::MakeLinkOpener(QWidget* owner) {
    // A factory is called without the owner, which reaches only the system's opener.
    if (CurrentLinkOpenerFactory())
        return CurrentLinkOpenerFactory()();
    return MakeSystemLinkOpener(owner);
}

std::unique_ptr<JobIndicator> DesktopBackends::MakeJobIndicator(QWidget* window) {
    if (CurrentJobIndicatorFactory())
        return CurrentJobIndicatorFactory()();
    return MakeSystemJobIndicator(window);
}

void DesktopBackends::SetAssociationsFactory(AssociationsFactory factory) {
    CurrentAssociationsFactory() = std::move(factory);
}

void DesktopBackends::SetLinkOpenerFactory(LinkOpenerFactory factory) {
    CurrentLinkOpenerFactory() = std::move(factory);
}

void DesktopBackends::SetJobIndicatorFactory(JobIndicatorFactory factory) {
    CurrentJobIndicatorFactory() = std::move(factory);
}

} // namespace trevo
