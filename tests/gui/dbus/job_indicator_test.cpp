// The freedesktop job indicator on a private session bus: the launcher entry's Update
// signals and the notification service's Notify calls, as a dock and a notification server
// receive them; and nothing at all where no session bus is announced.
#include "desktop_backends.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtTest>

#include <memory>

using namespace trevo;

namespace {

// The other end of the bus: a notification server that records its calls, and a dock that
// records the launcher-entry signals.
class Desktop final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    QStringList updates;       // "URI visible progress"
    QStringList notifications; // "app | icon | summary | body | desktop-entry"

  public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        notifications << QStringList{app, icon, summary, body,
                                     hints.value(QStringLiteral("desktop-entry")).toString()}
                             .join(QLatin1String(" | "));
        return 1;
    }
    void Update(const QString& uri, const QVariantMap& properties) {
        QString line = uri + QLatin1Char(' ') +
                       (properties.value(QStringLiteral("progress-visible")).toBool()
                            ? QStringLiteral("visible")
                            : QStringLiteral("hidden"));
        if (properties.contains(QStringLiteral("progress")))
            line += QLatin1Char(' ') +
                    QString::number(properties.value(QStringLiteral("progress")).toDouble());
        updates << line;
    }
};

} // namespace

class JobIndicatorTest : public QObject {
    Q_OBJECT

  private slots:
    void noSessionBusNoCallsNoMessages();
    void progressAndNotificationReachTheDesktop();
};

void JobIndicatorTest::noSessionBusNoCallsNoMessages() {
    // Runs first, before anything in the process has opened the session bus.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir emptyRuntime;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", emptyRuntime.path().toLocal8Bit());
    static QStringList warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    {
        const std::unique_ptr<JobIndicator> indicator = MakeSystemJobIndicator(nullptr);
        indicator->ShowProgress(0.5);
        indicator->ShowProgress(-1);
        indicator->Notify(QStringLiteral("Trevo"), QStringLiteral("Join done"));
    }
    qInstallMessageHandler(previous);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", runtime);
    QCOMPARE(warnings, QStringList{});
}

void JobIndicatorTest::progressAndNotificationReachTheDesktop() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs a private session bus (tests/gui/dbus/with_session_bus.sh gives one)");
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
    QVERIFY(other.isConnected());
    Desktop desktop;
    QVERIFY(other.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &desktop,
                                 QDBusConnection::ExportAllSlots));
    QVERIFY(other.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(other.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                          QStringLiteral("Update"), &desktop, SLOT(Update(QString, QVariantMap))));

    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.trevo"));
    const std::unique_ptr<JobIndicator> indicator = MakeSystemJobIndicator(nullptr);
    // A signal per percent at most: the repeated and the in-between values send nothing.
    for (double fraction : {0.0, 0.001, 0.25, 0.2549, 0.5, 1.0, 1.0})
        indicator->ShowProgress(fraction);
    indicator->ShowProgress(-1);
    indicator->Notify(QStringLiteral("Trevo"), QStringLiteral("Join done"));

    const QString uri = QStringLiteral("application://org.example.trevo.desktop");
    const QStringList expected = {uri + " visible 0", uri + " visible 0.25", uri + " visible 0.5",
                                  uri + " visible 1", uri + " hidden"};
    QTRY_COMPARE(desktop.updates, expected);
    QTRY_COMPARE(desktop.notifications,
                 QStringList{"Trevo | org.example.trevo | Trevo | Join done | org.example.trevo"});
}

QTEST_MAIN(JobIndicatorTest)
#include "job_indicator_test.moc"
