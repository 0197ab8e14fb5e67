// The job indicator on freedesktop systems, over the session bus: the progress through the
// launcher-entry signal that docks and task bars (KDE, Dash to Dock, Plank, ...) listen to,
// the end of a job through the notification service. Without a session bus it does nothing.
#include "desktop_backends.h"

#include "desktop/freedesktop_entries.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cmath>
#include <memory>
#include <optional>

namespace trevo {
namespace {

// A session bus is only used where one is announced: asking libdbus for one otherwise may
// start a bus of its own (X11 auto-launch) or print warnings into a script's output.
bool SessionBusAnnounced() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFile::exists(runtime + QStringLiteral("/bus"));
}

class FreedesktopJobIndicator final : public JobIndicator {
  public:
    FreedesktopJobIndicator() {
        // A window with nothing on a screen (the minimal platform of a job run from a script)
        // has no dock entry to show anything on.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("minimal") || !SessionBusAnnounced())
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            bus_ = bus;
        // The desktop entry the program was started from, which also names its icon.
        entry_ = QGuiApplication::desktopFileName();
        if (entry_.isEmpty())
            entry_ = QString::fromLatin1(kTrevoDesktopId);
        if (entry_.endsWith(QLatin1String(".desktop")))
            entry_.chop(int(qstrlen(".desktop")));
    }

    void ShowProgress(double fraction) override {
        if (!bus_)
            return;
        // A signal per percent at most: a dock redraws its icon for each one.
        const int percent = fraction < 0 ? -1 : static_cast<int>(std::floor(fraction * 100));
        if (percent == shownPercent_)
            return;
        shownPercent_ = percent;
        QVariantMap properties;
        properties.insert(QStringLiteral("progress-visible"), percent >= 0);
        if (percent >= 0)
            properties.insert(QStringLiteral("progress"), percent / 100.0);
        QDBusMessage update = QDBusMessage::createSignal(
            QStringLiteral("/org/trevo/LauncherEntry"),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
        update << QStringLiteral("application://%1.desktop").arg(entry_) << properties;
        bus_->send(update);
    }

    void Notify(const QString& title, const QString& text) override {
        if (!bus_)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), entry_);
        // Application name, no notification replaced, icon, summary, body, no actions,
        // hints, the server's own timeout.
        call << QStringLiteral("Trevo") << 0u << entry_ << title << text << QStringList{} << hints
             << -1;
        // Sent without waiting for the answer: a desktop without a notification service
        // must not hold the window up.
        bus_->send(call);
    }

  private:
    std::optional<QDBusConnection> bus_;
    QString entry_;
    int shownPercent_ = -1;
};

} // namespace

std::unique_ptr<JobIndicator> MakeSystemJobIndicator(QWidget*) {
    return std::make_unique<FreedesktopJobIndicator>();
}

} // namespace trevo
