// The Settings page's association box: a user's click registers or unregisters through the
// desktop back-end and tells the outcome, a refused write puts the box back without a
// second call, and restoring the box from Settings.ini writes nothing. Then the real
// freedesktop back-end behind a real click, with the desktop's folders in a temporary
// folder: registered, unregistered, and refused by a read-only folder; on Windows the real
// registry back-end, whose keys the system's reg tool reads back.
#include "desktop_folders.h"
#include "gui_test_support.h"

#include "run_command.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include "desktop/associations.h"

#include <QDir>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include <filesystem>
#include <map>
#include <optional>

using namespace trevo;
using namespace trevo::test;

Q_DECLARE_METATYPE(trevo::AssociationResult)

class AssociationBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void clickTellsTheOutcome_data();
    void clickTellsTheOutcome();
    void restoringTheBoxFromTheSettingsWritesNothing();

#ifdef Q_OS_WIN
    void realClickWritesThenRemovesTheRegistryKeys();
#else
    void realClickRegistersThenUnregisters();
    void defaultBackEndIsTheRunningProgram();
    void readOnlyDataFolderCannotBeWritten_data();
    void readOnlyDataFolderCannotBeWritten();
#endif
};

namespace {

#ifdef Q_OS_WIN
const QString kRegistered = QStringLiteral("LOFi/LOFx associations registered to your registry.");
const QString kUnregistered =
    QStringLiteral("LOFi/LOFx association unregistered from your registry.");
#else
// No registry here: the messages speak of the desktop.
const QString kRegistered = QStringLiteral("LOFi/LOFx associations registered with your desktop.");
const QString kUnregistered =
    QStringLiteral("LOFi/LOFx association unregistered from your desktop.");
#endif
const QString kCannotWrite = QStringLiteral(
    "Not able to write into registry. You must run Trevo with administrator rights.");

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A program folder whose Settings.ini says whether the box is checked.
std::string SettingsWith(const TempDir& program, bool associate) {
    return program.Write("Settings.ini", std::string("[Settings]\nAssociateLOFix=") +
                                             (associate ? "-1" : "0") + "\n");
}

std::string SavedAssociateValue(const TempDir& program) {
    const std::string text = ReadAll(program.Path("Settings.ini"));
    const std::string key = "\nAssociateLOFix=";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size();
    std::string value = text.substr(from, text.find('\n', from) - from);
    // Windows text files end their lines with "\r\n".
    if (!value.empty() && value.back() == '\r')
        value.pop_back();
    return value;
}

// A user's click on the box itself (its indicator), with the Settings page shown.
void ClickTheBox(Window& f) {
    f.PageControlMain->setCurrentIndex(TFormMain::SettingsPageIndex);
    f.show();
    QCheckBox* box = f.CheckBoxRegisterLOFixFiles;
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

#ifndef Q_OS_WIN
// Our four files in the desktop's folders.
std::vector<std::string> OurFiles(const DesktopFolders& desktop) {
    const std::string icons = desktop.DataHome() + "/icons/hicolor/scalable/mimetypes/";
    return {desktop.DataHome() + "/mime/packages/trevo-lofix.xml",
            desktop.DataHome() + "/applications/trevo.desktop",
            icons + "application-x-trevo-lofi.svg", icons + "application-x-trevo-lofx.svg"};
}

std::string QueryType(DesktopFolders& desktop, const std::string& fileName) {
    return RunCommand({"xdg-mime", "query", "filetype", desktop.dir.Write(fileName, "")}).output;
}

// The system's back-end for the delivered program, whose folder holds the icons.
void UseTheDeliveredProgram() {
    DesktopBackends::SetAssociationsFactory([] {
        const std::string folder = std::string(TREVO_PROGRAM_DIR) + "/";
        return MakeSystemAssociations({folder + "trevo", folder});
    });
}
#endif

} // namespace

// ---- The box over a fake back-end ------------------------------------------------------------

void AssociationBoxTest::clickTellsTheOutcome_data() {
    QTest::addColumn<bool>("checkedBefore");
    QTest::addColumn<AssociationResult>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("checkedAfter");
    QTest::addColumn<QString>("call");
    const QString error = QStringLiteral("/home/u/.local/share/mime: No space left on device");
    QTest::newRow("check, done") << false << AssociationResult::Done << kRegistered << true
                                 << "Register";
    QTest::newRow("check, cannot write")
        << false << AssociationResult::CannotWrite << kCannotWrite << false << "Register";
    QTest::newRow("check, failed")
        << false << AssociationResult::Failed << error << true << "Register";
    QTest::newRow("uncheck, done")
        << true << AssociationResult::Done << kUnregistered << false << "Unregister";
    QTest::newRow("uncheck, cannot write")
        << true << AssociationResult::CannotWrite << kCannotWrite << true << "Unregister";
    QTest::newRow("uncheck, failed")
        << true << AssociationResult::Failed << error << false << "Unregister";
}

void AssociationBoxTest::clickTellsTheOutcome() {
    QFETCH(bool, checkedBefore);
    QFETCH(AssociationResult, answer);
    QFETCH(QString, message);
    QFETCH(bool, checkedAfter);
    QFETCH(QString, call);
    TempDir program;
    SettingsWith(program, checkedBefore);
    WindowFixture w({QStringLiteral("trevo")}, Q(program.Folder()));
    Window& f = *w.view;
    QCOMPARE(f.CheckBoxRegisterLOFixFiles->isChecked(), checkedBefore);
    w.associations->answer = {
        answer, answer == AssociationResult::Failed ? message.toStdString() : std::string(), {}};

    ClickTheBox(f);
    QCOMPARE(w.messages, QStringList{message});
    QCOMPARE(f.CheckBoxRegisterLOFixFiles->isChecked(), checkedAfter);
    // Putting the box back after a refusal does not call the back-end again.
    QCOMPARE(w.associations->calls, QStringList{call});
    // The box is the setting: what it shows now is what the close saves.
    QVERIFY(w.form->close());
    QCOMPARE(Q(SavedAssociateValue(program)),
             checkedAfter ? QStringLiteral("-1") : QStringLiteral("0"));
    QCOMPARE(w.associations->calls.size(), 1);
}

void AssociationBoxTest::restoringTheBoxFromTheSettingsWritesNothing() {
    TempDir program;
    SettingsWith(program, true);
    WindowFixture w({QStringLiteral("trevo")}, Q(program.Folder()));
    Window& f = *w.view;
    QVERIFY(f.CheckBoxRegisterLOFixFiles->isChecked());
    // Neither the start, nor the activation, nor the close touches the associations.
    f.PageControlMain->setCurrentIndex(TFormMain::SettingsPageIndex);
    f.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(w.form->close());
    QCOMPARE(w.associations->calls, QStringList{});
    QCOMPARE(w.messages, QStringList{});
    QCOMPARE(SavedAssociateValue(program), std::string("-1"));
}

#ifdef Q_OS_WIN
// ---- The real registry back-end ----------------------------------------------------------------

namespace {

// What the system's reg tool prints for a key of the current user's classes, where a program
// installed for one user writes them (HKEY_CLASSES_ROOT shows them to that user on Windows;
// wine's reg does not merge the two), with its exit status.
struct RegQuery {
    int status = -1;
    QString output;
};

RegQuery QueryUserClasses(const QString& key) {
    QProcess reg;
    reg.start(QStringLiteral("reg.exe"),
              {QStringLiteral("query"), QStringLiteral("HKCU\\Software\\Classes\\") + key});
    if (!reg.waitForFinished(60000))
        return {};
    return {reg.exitCode(), QString::fromLocal8Bit(reg.readAllStandardOutput())};
}

// The default value of a key as reg prints it: "    (Default)    REG_SZ    text". Wine and
// Windows name the unnamed value differently, so the line is found by its type.
QString DefaultValue(const QString& key) {
    const RegQuery query = QueryUserClasses(key);
    for (const QString& line : query.output.split(QLatin1Char('\n'))) {
        const QString kType = QStringLiteral("    REG_SZ    ");
        const qsizetype at = line.indexOf(kType);
        if (at >= 0 && !line.trimmed().startsWith(QLatin1Char('\\')))
            return line.mid(at + kType.size()).trimmed();
    }
    return QStringLiteral("<no default value in: %1>").arg(query.output);
}

} // namespace

void AssociationBoxTest::realClickWritesThenRemovesTheRegistryKeys() {
    WindowFixture w;
    Window& f = *w.view;
    const std::string folder =
        QDir::toNativeSeparators(QStringLiteral(TREVO_PROGRAM_DIR)).toStdString() + "\\";
    const QString program = Q(folder) + QStringLiteral("trevo.exe");
    DesktopBackends::SetAssociationsFactory([folder] {
        return MakeSystemAssociations({folder + "trevo.exe", folder});
    });

    ClickTheBox(f);
    QCOMPARE(w.messages, QStringList{kRegistered});
    QVERIFY(f.CheckBoxRegisterLOFixFiles->isChecked());
    const QString command = QLatin1Char('"') + program + QStringLiteral("\" loadlofi \"%1\"");
    const std::vector<std::pair<QString, QString>> keys{
        {QStringLiteral(".lofi"), QStringLiteral("lofi_auto_file")},
        {QStringLiteral("lofi_auto_file\\shell\\open\\command"), command},
        {QStringLiteral("lofi_auto_file\\DefaultIcon"), Q(folder) + QStringLiteral("lofi.ico")},
        {QStringLiteral(".lofx"), QStringLiteral("lofx_auto_file")},
        {QStringLiteral("lofx_auto_file\\shell\\open\\command"), command},
        {QStringLiteral("lofx_auto_file\\DefaultIcon"), Q(folder) + QStringLiteral("lofx.ico")},
    };
    for (const auto& [key, value] : keys)
        QCOMPARE(DefaultValue(key), value);

    ClickTheBox(f);
    QCOMPARE(w.messages, (QStringList{kRegistered, kUnregistered}));
    QVERIFY(!f.CheckBoxRegisterLOFixFiles->isChecked());
    for (const QString& key : {QStringLiteral(".lofi"), QStringLiteral("lofi_auto_file"),
                               QStringLiteral(".lofx"), QStringLiteral("lofx_auto_file")})
        QVERIFY2(QueryUserClasses(key).status != 0, qPrintable(key));
}
#else
// ---- The real freedesktop back-end -------------------------------------------------------------

void AssociationBoxTest::realClickRegistersThenUnregisters() {
    WindowFixture w;
    Window& f = *w.view;
    DesktopFolders desktop;
    UseTheDeliveredProgram();

    ClickTheBox(f);
    QCOMPARE(w.messages, QStringList{kRegistered});
    QVERIFY(f.CheckBoxRegisterLOFixFiles->isChecked());
    QCOMPARE(Q(QueryType(desktop, "some.lofi")), QStringLiteral("application/x-trevo-lofi"));
    QCOMPARE(Q(QueryType(desktop, "some.lofx")), QStringLiteral("application/x-trevo-lofx"));
    QCOMPARE(Q(RunCommand({"xdg-mime", "query", "default", "application/x-trevo-lofx"}).output),
             QStringLiteral("trevo.desktop"));

    ClickTheBox(f);
    QCOMPARE(w.messages, (QStringList{kRegistered, kUnregistered}));
    QVERIFY(!f.CheckBoxRegisterLOFixFiles->isChecked());
    for (const std::string& file : OurFiles(desktop))
        QVERIFY2(!std::filesystem::exists(file), file.c_str());
    // The defaults that registering put into a new mimeapps.list went with the file.
    QVERIFY(!std::filesystem::exists(desktop.ConfigHome() + "/mimeapps.list"));
    QVERIFY(QueryType(desktop, "other.lofi") != "application/x-trevo-lofi");
}

void AssociationBoxTest::defaultBackEndIsTheRunningProgram() {
    WindowFixture w;
    Window& f = *w.view;
    DesktopFolders desktop;
    DesktopBackends::SetAssociationsFactory({});

    // The test program's folder has no icons to install: the back-end names the one it
    // looked for beside the running program, before anything is written.
    ClickTheBox(f);
    QCOMPARE(w.messages, QStringList{QCoreApplication::applicationDirPath() +
                                     "/lofi.svg: No such file or directory"});
    QVERIFY(f.CheckBoxRegisterLOFixFiles->isChecked());
    QVERIFY(!std::filesystem::exists(desktop.DataHome()));
}

void AssociationBoxTest::readOnlyDataFolderCannotBeWritten_data() {
    QTest::addColumn<bool>("registeredBefore");
    QTest::newRow("register") << false;
    QTest::newRow("unregister") << true;
}

void AssociationBoxTest::readOnlyDataFolderCannotBeWritten() {
    QFETCH(bool, registeredBefore);
    WindowFixture w;
    Window& f = *w.view;
    DesktopFolders desktop;
    UseTheDeliveredProgram();
    TmpfsMount mount(desktop.DataHome(), {}, !registeredBefore);
    if (!mount.Mounted())
        QSKIP(qPrintable("cannot mount a tmpfs here (" + Q(mount.Error()) +
                         "); run as root with mount rights to test a read-only folder"));
    if (registeredBefore) {
        ClickTheBox(f);
        QCOMPARE(w.messages, QStringList{kRegistered});
        QVERIFY(mount.MakeReadOnly());
        w.messages.clear();
    }

    ClickTheBox(f);
    // On this desktop the associations are the user's own: the message names the folder that
    // could not be written, and does not send the user to an administrator.
    QCOMPARE(w.messages.size(), 1);
    QVERIFY2(w.messages.front().startsWith(
                 QStringLiteral("Not able to write the LOFi/LOFx associations into ") +
                 Q(desktop.DataHome())),
             qPrintable(w.messages.front()));
    QVERIFY(!w.messages.front().contains(QStringLiteral("administrator")));
    QCOMPARE(f.CheckBoxRegisterLOFixFiles->isChecked(), registeredBefore);
    for (const std::string& file : OurFiles(desktop))
        QCOMPARE(std::filesystem::exists(file), registeredBefore);
}
#endif

QTEST_MAIN(AssociationBoxTest)
#include "association_box_test.moc"
