// The link opener on Windows: the shell opens the link, owned by the window the button is
// on, as the core's shell opener does it.
#include "desktop_backends.h"

#include <QPointer>
#include <QWidget>

namespace trevo {
namespace {

class WindowShellLinkOpener final : public LinkOpener {
  public:
    explicit WindowShellLinkOpener(QWidget* owner) : owner_(owner) {}

    // The window's handle is asked for when a link opens, not when the page is built, so
    // that building the window creates no native window before it is shown.
    void Open(const std::string& link) override {
        void* handle = owner_ ? reinterpret_cast<void*>(owner_->window()->winId()) : nullptr;
        MakeShellLinkOpener(handle)->Open(link);
    }

  private:
    QPointer<QWidget> owner_;
};

} // namespace

std::unique_ptr<LinkOpener> MakeSystemLinkOpener(QWidget* owner) {
    return std::make_unique<WindowShellLinkOpener>(owner);
}

} // namespace trevo
