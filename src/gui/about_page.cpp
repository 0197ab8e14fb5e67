/*
 * Lays out the About page and passes a click on one of its buttons to a link opener. The
 * constructor builds the widgets without captions; ApplyTexts fills them in from the current
 * language and can run again after a change of it. A click reaches its handler method through a
 * small lambda, and the handler gives OpenLink the MakerLink constant of its button, so a further
 * button needs a widget, a caption, a connection and a handler.
 */
#include "about_page.h"

#include "desktop_backends.h"

#include "desktop/open_link.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace trevo {
namespace {

// The links are fixed texts built into the program; nothing from outside becomes part of
// one.
void OpenLink(QWidget* owner, MakerLink link) {
    // The opener is made for this one click and destroyed at the end of the statement, so nothing
    // it starts may depend on it living on.
    DesktopBackends::MakeLinkOpener(owner)->Open(MakerLinkText(link));
}

} // namespace

AboutPage::AboutPage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("TabSheetAbout"));
    // No heading: the window's title already names the program and its version.

    GroupBoxSupport = Named(new QGroupBox(this), "GroupBoxSupport");
    BitBtnDocumentation = Named(new QPushButton(GroupBoxSupport), "BitBtnDocumentation");
    BitBtnEmail = Named(new QPushButton(GroupBoxSupport), "BitBtnEmail");
    BitBtnForum = Named(new QPushButton(GroupBoxSupport), "BitBtnForum");
    auto* support = new QVBoxLayout(GroupBoxSupport);
    support->addWidget(BitBtnDocumentation);
    support->addWidget(BitBtnEmail);
    support->addWidget(BitBtnForum);

    BitBtnOfficialPage = Named(new QPushButton(this), "BitBtnOfficialPage");
    BitBtnDownloadLatestVersion = Named(new QPushButton(this), "BitBtnDownloadLatestVersion");

    auto* right = new QVBoxLayout;
    // The stretch comes first so that spare height collects above the two buttons and they sit at
    // the bottom of the row.
    right->addStretch();
    right->addWidget(BitBtnOfficialPage);
    right->addWidget(BitBtnDownloadLatestVersion);
    auto* row = new QHBoxLayout;
    row->addWidget(GroupBoxSupport);
    row->addStretch();
    // Until this call the layout has no parent; from here on the row owns it.
    row->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(row);

    // With the page as context object, Qt drops the connection when the page is destroyed, so the
    // lambda cannot run on a dead page.
    connect(BitBtnDocumentation, &QPushButton::clicked, this,
            [this] { BitBtnDocumentationClick(); });
    connect(BitBtnEmail, &QPushButton::clicked, this, [this] { BitBtnEmailClick(); });
    connect(BitBtnForum, &QPushButton::clicked, this, [this] { BitBtnForumClick(); });
    connect(BitBtnOfficialPage, &QPushButton::clicked, this, [this] { BitBtnOfficialPageClick(); });
    connect(BitBtnDownloadLatestVersion, &QPushButton::clicked, this,
            [this] { BitBtnDownloadLatestVersionClick(); });
}

void AboutPage::ApplyTexts() {
    GroupBoxSupport->setTitle(QTr(Rs::unit1groupboxsupportcaption));
    BitBtnDocumentation->setText(QTr(Rs::unit1bitbtndocumentationcaption));
    BitBtnEmail->setText(QTr(Rs::unit1bitbtnemailcaption));
    BitBtnForum->setText(QTr(Rs::unit1bitbtnforumcaption));
    BitBtnOfficialPage->setText(QTr(Rs::unit1bitbtnofficialpagecaption));
    BitBtnDownloadLatestVersion->setText(QTr(Rs::unit1bitbtndownloadlatestversioncaption));
}

void AboutPage::BitBtnDocumentationClick() {
    OpenLink(this, MakerLink::Documentation);
}

void AboutPage::BitBtnEmailClick() {
    OpenLink(this, MakerLink::Email);
}

void AboutPage::BitBtnForumClick() {
    OpenLink(this, MakerLink::Forum);
}

void AboutPage::BitBtnOfficialPageClick() {
    OpenLink(this, MakerLink::OfficialPage);
}

void AboutPage::BitBtnDownloadLatestVersionClick() {
    OpenLink(this, MakerLink::LatestVersion);
}

} // namespace trevo
