/*
 * Turns each About page link into its address by appending a fixed path to the site, or "mailto:"
 * to the support address.
 */
#include "desktop/open_link.h"

#include "desktop/maker_addresses.h"

namespace trevo {

// The paths start with "/", so a trailing slash on siteAddress would be doubled.
std::string MakerLinkText(MakerLink link, const std::string& siteAddress,
                          const std::string& supportAddress) {
    switch (link) {
    case MakerLink::Documentation:
        return siteAddress + "/DezuredOzoda/Trevo.php?page=Documentation";
    case MakerLink::Email:
        return "mailto:" + supportAddress;
    case MakerLink::Forum:
        return siteAddress + "/forum/viewforum.php?f=44";
    case MakerLink::OfficialPage:
        return siteAddress + "/DezuredOzoda/Trevo.php";
    case MakerLink::LatestVersion:
        return siteAddress + "/DezuredOzoda/Trevo.php?page=Download";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string MakerLinkText(MakerLink link) {
    return MakerLinkText(link, MakerSiteAddress, MakerSupportAddress);
}

} // namespace trevo
