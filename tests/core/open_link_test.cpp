// The five links of the About page, from given addresses and from the addresses the program
// was built with.
#include "desktop/open_link.h"

#include "desktop/maker_addresses.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace trevo::test {
namespace {

// The text is the whole expected link, scheme included, and also serves as the label of the case.
struct LinkCase {
    MakerLink link;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LinkCase; without it a failing case would be shown as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.text;
}

class MakerLinkTest : public ::testing::TestWithParam<LinkCase> {};

// Each case passes both addresses; only the Email link is built from the second.
TEST_P(MakerLinkTest, IsTheExactText) {
    EXPECT_EQ(MakerLinkText(GetParam().link, "https://maker.test", "help@maker.test"),
              GetParam().text);
}

// The site address has no trailing slash, so the link text supplies it. The forum sits directly
// under the site, while the documentation and download links are the official page plus a page
// query.
INSTANTIATE_TEST_SUITE_P(
    AboutPage, MakerLinkTest,
    ::testing::Values(LinkCase{MakerLink::Documentation,
                               "https://maker.test/DezuredOzoda/Trevo.php?page=Documentation"},
                      LinkCase{MakerLink::Email, "mailto:help@maker.test"},
                      LinkCase{MakerLink::Forum, "https://maker.test/forum/viewforum.php?f=44"},
                      LinkCase{MakerLink::OfficialPage,
                               "https://maker.test/DezuredOzoda/Trevo.php"},
                      LinkCase{MakerLink::LatestVersion,
                               "https://maker.test/DezuredOzoda/Trevo.php?page=Download"}));

// The expected texts are put together from the same constants, so the test holds for whichever
// addresses a build sets. One link is enough for each address.
TEST(MakerLinkBuildTest, UsesTheAddressesTheProgramWasBuiltWith) {
    EXPECT_EQ(MakerLinkText(MakerLink::Forum),
              std::string(MakerSiteAddress) + "/forum/viewforum.php?f=44");
    EXPECT_EQ(MakerLinkText(MakerLink::Email), std::string("mailto:") + MakerSupportAddress);
}

} // namespace
} // namespace trevo::test
