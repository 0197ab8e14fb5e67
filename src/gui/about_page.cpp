#include "about_page.h"

#include "text/version.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace trevo {

AboutPage::AboutPage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("TabSheetAbout"));
    auto* title =
        new QLabel(QStringLiteral("<h2>Trevo %1</h2>").arg(QLatin1String(kProgramVersion)), this);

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
    right->addStretch();
    right->addWidget(BitBtnOfficialPage);
    right->addWidget(BitBtnDownloadLatestVersion);
    auto* row = new QHBoxLayout;
    row->addWidget(GroupBoxSupport);
    row->addStretch();
    row->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addStretch();
    layout->addLayout(row);
}

void AboutPage::ApplyTexts() {
    GroupBoxSupport->setTitle(QTr(Rs::unit1groupboxsupportcaption));
    BitBtnDocumentation->setText(QTr(Rs::unit1bitbtndocumentationcaption));
    BitBtnEmail->setText(QTr(Rs::unit1bitbtnemailcaption));
    BitBtnForum->setText(QTr(Rs::unit1bitbtnforumcaption));
    BitBtnOfficialPage->setText(QTr(Rs::unit1bitbtnofficialpagecaption));
    BitBtnDownloadLatestVersion->setText(QTr(Rs::unit1bitbtndownloadlatestversioncaption));
}

} // namespace trevo
