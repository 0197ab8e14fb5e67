#pragma once
// The links of the About page, built from the maker's site and support address, and the
// opener that hands a link to the system. The window opens links through QDesktopServices
// on Linux; the core brings the Windows opener.

#include <memory>
#include <string>

namespace trevo {

enum class MakerLink {
    Documentation,
    Email,
    Forum,
    OfficialPage,
    LatestVersion,
};

// The link for the given site (no trailing "/") and support address.
std::string MakerLinkText(MakerLink link, const std::string& siteAddress,
                          const std::string& supportAddress);
// The link for the addresses this program was built with.
std::string MakerLinkText(MakerLink link);

// Hands a link to the system (browser, mail program) and returns at once; whether anything
// opened is not reported.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    virtual void Open(const std::string& link) = 0;
};

// Windows only (open_link_windows.cpp): opens links with the shell, owned by the given
// window (an HWND, or nullptr).
std::unique_ptr<LinkOpener> MakeShellLinkOpener(void* ownerWindowHandle);

} // namespace trevo
