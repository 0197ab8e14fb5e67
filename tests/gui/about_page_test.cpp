// The About page's buttons: each hands exactly its link to the link opener, once per click,
// and does nothing else; and the system's opener hands the link unchanged to the desktop's
// URL handling (freedesktop) or to the shell (Windows).
#include "gui_test_support.h"

#include "desktop/maker_addresses.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QtTest>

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

QTEST_MAIN(AboutPageTest)
#include "about_page_test.moc"
