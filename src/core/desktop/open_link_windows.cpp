#include "desktop/open_link.h"

#include "platform/win32_text.h"

#include <windows.h>

#include <shellapi.h>

namespace trevo {
namespace {

class ShellLinkOpener : public LinkOpener {
  public:
    explicit ShellLinkOpener(void* owner) : owner_(static_cast<HWND>(owner)) {}

    // The shell picks the program for the link's scheme and passes the show flag on to it,
    // which decides how to show itself. What ShellExecuteW answers is not examined: a link
    // that opens nothing leaves the About page as it was.
    void Open(const std::string& link) override {
        ShellExecuteW(owner_, L"open", Utf8ToWide(link).c_str(), nullptr, nullptr, SW_HIDE);
    }

  private:
    HWND owner_;
};

} // namespace

std::unique_ptr<LinkOpener> MakeShellLinkOpener(void* ownerWindowHandle) {
    return std::make_unique<ShellLinkOpener>(ownerWindowHandle);
}

} // namespace trevo
