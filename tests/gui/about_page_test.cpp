// The About page's buttons: each hands exactly its link to the link opener, once per click,
// and does nothing else; the system's opener hands the link unchanged to the desktop's URL
// handling (freedesktop) or to the shell (Windows); and the page shows its support group and
// buttons in every language, and no heading that only repeats the window's title.
#include "gui_test_support.h"
#include "temp_dir.h"

#include "desktop/maker_addresses.h"
#include "text/languages.h"
#include "text/texts.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace trevo;
using namespace trevo::test;

class AboutPageTest : public QObject {
    Q_OBJECT

  private slots:
    void eachButtonHandsOverItsLink_data();
    void eachButtonHandsOverItsLink();
    void systemOpenerHandsTheLinkToTheDesktop_data();
    void systemOpenerHandsTheLinkToTheDesktop();
    void pageShowsOnlyTheSupportControls_data();
    void pageShowsOnlyTheSupportControls();
};

namespace {

// The links as the maker's site and support address give them.
void LinkRows() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("link");
    const std::string site = MakerSiteAddress;
    const struct {
        const char* button;
        std::string link;
    } rows[] = {
        {"BitBtnDocumentation", site + "/DezuredOzoda/Trevo.php?page=Documentation"},
        // The address alone: no subject, no body.
        {"BitBtnEmail", std::string("mailto:") + MakerSupportAddress},
        {"BitBtnForum", site + "/forum/viewforum.php?f=44"},
        {"BitBtnOfficialPage", site + "/DezuredOzoda/Trevo.php"},
        {"BitBtnDownloadLatestVersion", site + "/DezuredOzoda/Trevo.php?page=Download"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.button) << QString::fromLatin1(row.button)
                                  << QString::fromStdString(row.link);
}

QPushButton* ShownButton(WindowFixture& w, const QString& name) {
    w.view->PageControlMain->setCurrentIndex(TFormMain::AboutPageIndex);
    w.form->show();
    return Control<QPushButton>(*w.form, name.toLatin1().constData());
}

// Stands in for the desktop's handler of a URL scheme.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    QList<QUrl> opened;

  public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

void AboutPageTest::eachButtonHandsOverItsLink_data() {
    LinkRows();
}

void AboutPageTest::eachButtonHandsOverItsLink() {
    QFETCH(QString, button);
    QFETCH(QString, link);
    WindowFixture w;
    QPushButton* b = ShownButton(w, button);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(w.links->calls, QStringList{link});
    // A second click opens the link again; the page keeps no state between clicks.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(w.links->calls, (QStringList{link, link}));
    QCOMPARE(w.messages, QStringList{});
    QCOMPARE(w.associations->calls, QStringList{});
    QCOMPARE(w.view->PageControlMain->currentIndex(), int(TFormMain::AboutPageIndex));
}

void AboutPageTest::systemOpenerHandsTheLinkToTheDesktop_data() {
    LinkRows();
}

void AboutPageTest::systemOpenerHandsTheLinkToTheDesktop() {
    QFETCH(QString, button);
    QFETCH(QString, link);
#ifdef Q_OS_WIN
    // On Windows the link goes to the shell (ShellExecuteW), which starts the program that
    // the link's scheme is registered for. Under wine, scripts/test-windows makes that a
    // recorder which appends each link it gets to the file TREVO_LINK_RECORD names.
    const QString record = qEnvironmentVariable("TREVO_LINK_RECORD");
    if (record.isEmpty())
        QSKIP("no link recorder behind the shell (TREVO_LINK_RECORD)");
    QFile::remove(record);
    WindowFixture shell;
    DesktopBackends::SetLinkOpenerFactory({});
    QTest::mouseClick(ShownButton(shell, button), Qt::LeftButton);
    const auto recorded = [&record] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(recorded().endsWith(QLatin1Char('\n')), 20000);
    QCOMPARE(recorded(), link + QLatin1Char('\n'));
    QCOMPARE(shell.messages, QStringList{});
    return;
#endif
    WindowFixture w;
    DesktopBackends::SetLinkOpenerFactory({});
    // A handler for the link's scheme takes the place of xdg-open, so no browser starts.
    UrlCatcher desktop;
    const QString scheme = QUrl(link).scheme();
    QDesktopServices::setUrlHandler(scheme, &desktop, "open");
    QTest::mouseClick(ShownButton(w, button), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(desktop.opened.front().toString(QUrl::FullyEncoded), link);
    QCOMPARE(w.messages, QStringList{});
}

void AboutPageTest::pageShowsOnlyTheSupportControls_data() {
    QTest::addColumn<int>("language"); // item of the language box
    QTest::newRow("English") << 0;
    QTest::newRow("Greek") << 1;
    QTest::newRow("Italian") << 2;
}

void AboutPageTest::pageShowsOnlyTheSupportControls() {
    QFETCH(int, language);
    TempDir program;
    std::filesystem::create_directory(program.Path("lang"));
    for (const Language& l : kLanguages) {
        const std::string name = "default." + std::string(l.Code) + ".po";
        if (std::filesystem::exists(std::string(TREVO_LANG_DIR) + "/" + name))
            WriteAll(program.Path("lang/" + name),
                     ReadAll(std::string(TREVO_LANG_DIR) + "/" + name));
    }
    WriteAll(program.Path("Settings.ini"), "[Settings]\n");
    WindowFixture w({QStringLiteral("trevo")}, QString::fromStdString(program.Folder()));
    w.view->ComboBoxLanguage->setCurrentIndex(language);
    w.view->PageControlMain->setCurrentIndex(TFormMain::AboutPageIndex);
    w.form->show();

    QWidget* page = Control<QWidget>(*w.form, "TabSheetAbout");
    QStringList shown;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            shown << PlainCaption(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown << PlainCaption(button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            shown << group->title();
    }
    QStringList expected;
    for (const Rs id :
         {Rs::unit1groupboxsupportcaption, Rs::unit1bitbtndocumentationcaption,
          Rs::unit1bitbtnemailcaption, Rs::unit1bitbtnforumcaption,
          Rs::unit1bitbtnofficialpagecaption, Rs::unit1bitbtndownloadlatestversioncaption})
        expected << QTr(id);
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
    // The title bar names the program and its version; the page does not say it again.
    QVERIFY(!shown.join(QLatin1Char('\n')).contains(QStringLiteral("1.2.2")));
    QCOMPARE(w.messages, QStringList{});
}

QTEST_MAIN(AboutPageTest)
#include "about_page_test.moc"
