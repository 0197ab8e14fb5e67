#include "settings_page.h"

#include "desktop_backends.h"
#include "language_combo_box.h"
#include "wrapping_check_box.h"

#include "text/languages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace trevo {
namespace {

// Windows keeps the associations in its registry; elsewhere they are the desktop's files in
// the user's own folders, and the messages say where they went.
#ifdef Q_OS_WIN
constexpr Rs kRegistered = Rs::lofix_association_registered;
constexpr Rs kUnregistered = Rs::lofix_association_unregistered;
#else
constexpr Rs kRegistered = Rs::lofix_association_registered_desktop;
constexpr Rs kUnregistered = Rs::lofix_association_unregistered_desktop;
#endif

} // namespace

SettingsPage::SettingsPage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("TabSheetSettings"));
    CheckBoxEnableHashing = Named(new WrappingCheckBox(this), "CheckBoxEnableHashing");
    CheckBoxEnableHashing->setChecked(true);
    LabelLanguage = Named(new QLabel(this), "LabelLanguage");
    ComboBoxLanguage = Named(new LanguageComboBox(this), "ComboBoxLanguage");
    ComboBoxLanguage->setCurrentIndex(0);
    LabelLanguage->setBuddy(ComboBoxLanguage);
    CheckBoxRegisterLOFixFiles = Named(new WrappingCheckBox(this), "CheckBoxRegisterLOFixFiles");
    CheckBoxGenerateLOFx = Named(new WrappingCheckBox(this), "CheckBoxGenerateLOFx");
    CheckBoxGenerateLog = Named(new WrappingCheckBox(this), "CheckBoxGenerateLog");
    CheckBoxRunMinimized = Named(new WrappingCheckBox(this), "CheckBoxRunMinimized");
    CheckBoxCloseWhenDone = Named(new WrappingCheckBox(this), "CheckBoxCloseWhenDone");

    auto* language = new QHBoxLayout;
    language->addWidget(LabelLanguage);
    language->addWidget(ComboBoxLanguage);
    language->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBoxEnableHashing);
    layout->addLayout(language);
    layout->addWidget(CheckBoxRegisterLOFixFiles);
    layout->addWidget(CheckBoxGenerateLOFx);
    layout->addWidget(CheckBoxGenerateLog);
    layout->addWidget(CheckBoxRunMinimized);
    layout->addWidget(CheckBoxCloseWhenDone);
    layout->addStretch();

    connect(CheckBoxCloseWhenDone, &QCheckBox::stateChanged, this,
            [this] { CheckBoxCloseWhenDoneChange(); });
    connect(ComboBoxLanguage, &QComboBox::currentIndexChanged, this,
            [this] { emit languageChanged(); });

    // Only a user's click writes associations: clicked is not sent when the settings, or
    // the handler itself, set the box, so restoring AssociateLOFix at start-up writes
    // nothing.
    connect(CheckBoxRegisterLOFixFiles, &QCheckBox::clicked, this,
            [this] { CheckBoxRegisterLOFixFilesClick(); });
}

void SettingsPage::LoadSettings(const Settings& s) {
    CheckBoxEnableHashing->setChecked(s.EnableHashing);
    if (s.Language >= 0 && s.Language < ComboBoxLanguage->count()) {
        // The window applies the saved language once its settings are all read, not here.
        const QSignalBlocker quiet(ComboBoxLanguage);
        ComboBoxLanguage->setCurrentIndex(s.Language);
    }
    CheckBoxRegisterLOFixFiles->setChecked(s.AssociateLOFix);
    CheckBoxRunMinimized->setChecked(s.RunMinimized);
    CheckBoxCloseWhenDone->setChecked(s.CloseWhenDone);
    CheckBoxGenerateLOFx->setChecked(s.GenerateLOFx);
    CheckBoxGenerateLog->setChecked(s.GenerateLog);
}

void SettingsPage::SaveSettings(Settings& s) const {
    s.EnableHashing = CheckBoxEnableHashing->isChecked();
    s.Language = ComboBoxLanguage->currentIndex();
    s.AssociateLOFix = CheckBoxRegisterLOFixFiles->isChecked();
    s.RunMinimized = CheckBoxRunMinimized->isChecked();
    s.CloseWhenDone = CheckBoxCloseWhenDone->isChecked();
    s.GenerateLOFx = CheckBoxGenerateLOFx->isChecked();
    s.GenerateLog = CheckBoxGenerateLog->isChecked();
}

void SettingsPage::ApplyTexts() {
    CheckBoxEnableHashing->setText(QTr(Rs::unit1checkboxenablehashingcaption));
    LabelLanguage->setText(QTr(Rs::unit1labellanguagecaption));
    ComboBoxLanguage->setAccessibleName(QTr(Rs::unit1labellanguagecaption));
    CheckBoxRegisterLOFixFiles->setText(QTr(Rs::unit1checkboxregisterlofixfilescaption));
    CheckBoxGenerateLOFx->setText(QTr(Rs::unit1checkboxgeneratelofxcaption));
    CheckBoxGenerateLog->setText(QTr(Rs::unit1checkboxgeneratelogcaption));
    CheckBoxRunMinimized->setText(QTr(Rs::unit1checkboxrunminimizedcaption));
    CheckBoxCloseWhenDone->setText(QTr(Rs::unit1checkboxclosewhendonecaption));
    for (int i = 0; i < kLanguageCount; ++i)
        ComboBoxLanguage->setItemText(i, QTr(kLanguages[static_cast<std::size_t>(i)].Name));
}

JobOptions SettingsPage::Options() const {
    return {CheckBoxEnableHashing->isChecked(), CheckBoxGenerateLOFx->isChecked(),
            CheckBoxGenerateLog->isChecked()};
}

int SettingsPage::LanguageIndex() const {
    return ComboBoxLanguage->currentIndex();
}

bool SettingsPage::RunMinimized() const {
    return CheckBoxRunMinimized->isChecked();
}

bool SettingsPage::CloseWhenDone() const {
    return CheckBoxCloseWhenDone->isChecked();
}

void SettingsPage::CheckBoxRegisterLOFixFilesClick() {
    const bool registering = CheckBoxRegisterLOFixFiles->isChecked();
    const auto associations = DesktopBackends::MakeAssociations();
    const AssociationOutcome outcome =
        registering ? associations->Register() : associations->Unregister();
    switch (outcome.result) {
    case AssociationResult::Done:
        Message(Tr(registering ? kRegistered : kUnregistered));
        break;
    case AssociationResult::CannotWrite:
        // Nothing was changed, so the box shows the state before the click again. Setting it
        // sends no clicked signal: this handler does not run a second time.
        CheckBoxRegisterLOFixFiles->setChecked(!registering);
        // The registry asks for an administrator; the user's own folders for a folder that
        // can be written, which is then named.
        Message(outcome.folder.empty()
                    ? Tr(Rs::not_able_to_write_into_registry)
                    : FormatTr(Rs::not_able_to_write_associations, outcome.folder));
        break;
    case AssociationResult::Failed:
        // Part of it may have been written: the box keeps what the user asked for, and a
        // click on it tries again in either direction.
        Message(outcome.errorText);
        break;
    }
}

void SettingsPage::CheckBoxCloseWhenDoneChange() {
    emit closeWhenDoneChanged(CheckBoxCloseWhenDone->isChecked());
}

} // namespace trevo
