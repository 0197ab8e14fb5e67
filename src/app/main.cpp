// Starts Trevo: the application title, the main window with the command line and the
// program's folder, the event loop, and the exit status for scripts.
#include "form_main.h"
#include "message_box.h"
#include "paths.h"
#include "start_refusal.h"
#include "termination_signals.h"

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/settings_store.h"
#include "platform/file_io.h"
#include "platform/program_arguments.h"
#include "text/version.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}
#endif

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

// Qt's own diagnostics ("QStandardPaths: XDG_RUNTIME_DIR not set", a missing font or
// theme) speak of the session, not of the job: a script reading standard error sees only
// the program's own messages, and the exit status is unchanged. Whoever asks for Qt's
// messages (QT_LOGGING_RULES, QT_MESSAGE_PATTERN) keeps them; a fatal one is still said
// before Qt ends the process.
void KeepQtMessagesOffStandardError() {
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") ||
        qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "Trevo: %s\n", text.toLocal8Bit().constData());
    });
}

constexpr const char* kUsage =
    "Usage: trevo [COMMAND ARGUMENTS...]\n"
    "Without a command, opens the window. The commands run one job and end:\n"
    "  trevo join FILE...                    join FILE... into FILE1.lof and FILE1.lofi\n"
    "                                        (or FILE1.lofx, as the Settings page says)\n"
    "  trevo splitlof SET.lofi|SET.lofx FOLDER   extract a set into FOLDER\n"
    "  trevo splitfile N FILE FOLDER         cut FILE into N equal parts in FOLDER\n"
    "  trevo loadlofi SET.lofi|SET.lofx      open the window with the set loaded\n"
    "trevo-cli runs the same jobs in a terminal without a window.\n\n";

// --help and --version, which a packaged program is expected to answer without a window;
// true when the command line was one of them (and the answer written).
bool AnswerInformationRequest(const std::vector<std::string>& arguments, int& status) {
    if (arguments.size() != 2)
        return false;
    std::string text;
    if (arguments[1] == "--help" || arguments[1] == "-h")
        text = kUsage + trevo::ExitStatusHelp(false) + "\n";
    else if (arguments[1] == "--version")
        text = std::string("Trevo ") + trevo::kProgramVersion + "\n";
    else
        return false;
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    status = written ? 0 : 1;
    if (!written)
        std::fprintf(stderr, "Trevo: write error on standard output\n");
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything else, so that a logout or Ctrl+C while the program loads still ends
    // it through the window's close.
    trevo::TerminationSignals::Catch();

    // The command line is read exactly as received, byte for byte (on Windows from its
    // UTF-16 text, as UTF-8). Qt sees only the program's own name, so a file named like one
    // of Qt's options ("-platform", "-reverse") is an ordinary file to join; Qt takes its
    // settings from the environment (QT_QPA_PLATFORM and the like).
    const std::vector<std::string> arguments = trevo::ProgramArguments(argc, argv);
    if (int status = 0; AnswerInformationRequest(arguments, status))
        return status;
    if (!PrepareForNoWindowSystem(arguments))
        return 1;
    KeepQtMessagesOffStandardError();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevo"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TREVO_APP_ID));

    // The folder of the real program file, links resolved, so that a program started
    // through PATH or a symbolic link finds the files that lie beside it.
    const QString programPath = QFileInfo(QApplication::applicationFilePath()).canonicalFilePath();
    const QString programFolder =
        QDir::toNativeSeparators(QFileInfo(programPath).absolutePath()) + QDir::separator();

    trevo::TFormMain form(arguments, programFolder);
    if (form.TerminationRequested()) {
        // Without a usable Settings.ini the program does not start.
        const std::string folder = trevo::TextPath(programFolder);
        const trevo::Command command = trevo::ParseCommandLine(arguments);
        trevo::TellStartRefusal(trevo::FileExists(folder + "Settings.ini")
                                    ? "no usable Settings.ini: the program folder " + folder +
                                          " cannot be written to, and the settings are kept there"
                                    : "no usable Settings.ini in " + folder + " or " +
                                          trevo::PerUserSettingsFolder(),
                                std::holds_alternative<trevo::command::None>(command) ||
                                    std::holds_alternative<trevo::command::LoadLofi>(command));
        return trevo::kExitNoSettings;
    }
    // On the minimal platform (a job from a script without a display) there is no screen:
    // the window runs as always but lays out and paints nothing. Every control counts as
    // sized already, so that showing them does not work out sizes nobody sees.
    const bool noScreen = QGuiApplication::platformName() == QLatin1String("minimal");
    if (noScreen) {
        form.setUpdatesEnabled(false);
        for (QLayout* layout : form.findChildren<QLayout*>())
            layout->setEnabled(false);
        for (QWidget* control : form.findChildren<QWidget*>())
            control->setAttribute(Qt::WA_Resized);
    }
    form.show();
    trevo::TerminationSignals::OnSignal(&form, [&form] { form.EndOnRequest(); });
    const int loop = app.exec();
    const int status = loop != 0 ? loop : form.ExitStatus();
    // A job that went right but whose messages could not all be written is not reported as
    // a success: the script reading them missed something.
    int result = status == 0 && trevo::MessageBox::PrintFailed() ? 1 : status;
#if !defined(__SANITIZE_ADDRESS__)
    // A job from a script without a display has written everything and saved the settings
    // by now; taking the window apart control by control would only keep the script waiting
    // for the status. (Builds with AddressSanitizer end normally: their leak check runs
    // at exit.)
    if (noScreen && form.JobsIdle()) {
        if (std::fflush(nullptr) != 0 && result == 0)
            result = 1;
        std::_Exit(result);
    }
#endif
    return result;
}
