// The About page: the program's name and version, and the buttons that open the maker's
// pages and a mail to its support address.
#include "form_main.h"
#include "pages.h"

#include "desktop/texts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace trevo {

QWidget* BuildAboutPage(TFormMain& f) {
    auto* page = Named(new QWidget, "TabSheetAbout");
    auto* title =
        new QLabel(QStringLiteral("<h2>Trevo %1</h2>").arg(QLatin1String(kProgramVersion)), page);

    f.GroupBoxSupport = Named(new QGroupBox(page), "GroupBoxSupport");
    f.BitBtnDocumentation = Named(new QPushButton(f.GroupBoxSupport), "BitBtnDocumentation");
    f.BitBtnEmail = Named(new QPushButton(f.GroupBoxSupport), "BitBtnEmail");
    f.BitBtnForum = Named(new QPushButton(f.GroupBoxSupport), "BitBtnForum");
    auto* support = new QVBoxLayout(f.GroupBoxSupport);
    support->addWidget(f.BitBtnDocumentation);
    support->addWidget(f.BitBtnEmail);
    support->addWidget(f.BitBtnForum);

    f.BitBtnOfficialPage = Named(new QPushButton(page), "BitBtnOfficialPage");
    f.BitBtnDownloadLatestVersion = Named(new QPushButton(page), "BitBtnDownloadLatestVersion");

    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(f.BitBtnOfficialPage);
    right->addWidget(f.BitBtnDownloadLatestVersion);

    auto* row = new QHBoxLayout;
    row->addWidget(f.GroupBoxSupport);
    row->addStretch();
    row->addLayout(right);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addStretch();
    layout->addLayout(row);
    return page;
}

} // namespace trevo
