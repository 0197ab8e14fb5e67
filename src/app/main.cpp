// Starts Trevo: the application title, the main window with the command line and the
// program's folder, the event loop, and the exit status for scripts.
#include "form_main.h"
#include "termination_signals.h"

#include "app/command_line.h"
#include "app/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without any window system (a server, a script over ssh) Qt would stop the process with an
// abort. A job from the command line ends by itself and tells its outcome on standard error
// and in the exit status, so it runs without a window on the screen, on Qt's minimal
// platform (no fonts or graphics libraries to load: a job starts 10 ms sooner than on the
// offscreen one); opening the window itself has nothing to show it on and is refused with a
// clear reason.
bool PrepareForNoWindowSystem(const std::vector<std::string>& arguments) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"))
        return true;
    const trevo::Command command = trevo::ParseCommandLine(arguments);
    if (std::holds_alternative<trevo::command::None>(command) ||
        std::holds_alternative<trevo::command::LoadLofi>(command)) {
        std::fprintf(stderr, "Trevo: no display to show the window on (DISPLAY is not set); "
                             "trevo-cli runs every job in a terminal\n");
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "minimal");
#else
    (void)arguments;
#endif
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything else, so that a logout or Ctrl+C while the program loads still ends
    // it through the window's close.
    trevo::TerminationSignals::Catch();

    // The command line is read exactly as received, byte for byte. Qt sees only the
    // program's own name, so a file named like one of Qt's options ("-platform",
    // "-reverse") is an ordinary file to join; Qt takes its settings from the environment
    // (QT_QPA_PLATFORM and the like).
    const std::vector<std::string> arguments(argv, argv + argc);
    if (!PrepareForNoWindowSystem(arguments))
        return 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevo"));

    // The folder of the real program file, links resolved, so that a program started
    // through PATH or a symbolic link finds the files that lie beside it.
    const QString programPath = QFileInfo(QApplication::applicationFilePath()).canonicalFilePath();
    const QString programFolder =
        QDir::toNativeSeparators(QFileInfo(programPath).absolutePath()) + QDir::separator();

    trevo::TFormMain form(arguments, programFolder);
    if (form.TerminationRequested()) {
        // Without a usable Settings.ini the program does not start.
        std::fprintf(
            stderr, "Trevo: no usable Settings.ini in %s or %s\n",
            programFolder.toLocal8Bit().constData(),
            QString::fromStdString(trevo::PerUserSettingsFolder()).toLocal8Bit().constData());
        return 3;
    }
    form.show();
    trevo::TerminationSignals::OnSignal(&form, [&form] { form.EndOnRequest(); });
    const int loop = app.exec();
    return loop != 0 ? loop : form.ExitStatus();
}
