// The link opener on freedesktop systems: QDesktopServices hands the link to xdg-open (or
// to a handler the program registered for its scheme), which starts the user's browser or
// mail program without waiting for it.
#include "desktop_backends.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace trevo {
namespace {

class DesktopServicesLinkOpener final : public LinkOpener {
  public:
    // Whether a program opened is not reported: a link that opens nothing leaves the About
    // page as it was.
    void Open(const std::string& link) override {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(link)));
    }
};

} // namespace

std::unique_ptr<LinkOpener> MakeSystemLinkOpener(QWidget* /*owner*/) {
    return std::make_unique<DesktopServicesLinkOpener>();
}

} // namespace trevo
