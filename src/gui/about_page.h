#pragma once
// The About page: the program's name and version, and the buttons that open the maker's
// pages and a mail to its support address.

#include "page.h"

class QGroupBox;
class QPushButton;

namespace trevo {

class AboutPage final : public Page {
    Q_OBJECT

  public:
    explicit AboutPage(QWidget* parent = nullptr);
    void ApplyTexts() override;

    // Each hands its link to the system and returns at once; whether anything opened is
    // not reported.
    void BitBtnDocumentationClick();
    void BitBtnEmailClick();
    void BitBtnForumClick();
    void BitBtnOfficialPageClick();
    void BitBtnDownloadLatestVersionClick();

  private:
    QGroupBox* GroupBoxSupport = nullptr;
    QPushButton* BitBtnDocumentation = nullptr;
    QPushButton* BitBtnEmail = nullptr;
    QPushButton* BitBtnForum = nullptr;
    QPushButton* BitBtnOfficialPage = nullptr;
    QPushButton* BitBtnDownloadLatestVersion = nullptr;
};

} // namespace trevo
