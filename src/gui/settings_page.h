#pragma once
// The Settings page: the options each job reads when it starts (hashing, LOFx, log), the
// interface language, the file association box, and the two window options (run
// minimised, close when done).

#include "page.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace trevo {

class SettingsPage final : public Page {
    Q_OBJECT

  public:
    explicit SettingsPage(QWidget* parent = nullptr);

    void LoadSettings(const Settings& settings) override;
    void SaveSettings(Settings& settings) const override;
    void ApplyTexts() override;

    // What a job that starts now takes from the check boxes.
    JobOptions Options() const;
    // The selected item of the language list (0 English, 1 Greek, 2 Italian; -1 none).
    int LanguageIndex() const;
    bool RunMinimized() const;
    bool CloseWhenDone() const;

    void CheckBoxCloseWhenDoneChange();
    // A user's click on the association box: registers the associations when the box is
    // now checked, unregisters them when it is not. Restoring the box from the settings
    // never runs it.
    void CheckBoxRegisterLOFixFilesClick();

  signals:
    // The "Close when done" box changed.
    void closeWhenDoneChanged(bool closeWhenDone);
    // The user chose another item of the language list (not sent while settings load).
    void languageChanged();

  private:
    QCheckBox* CheckBoxEnableHashing = nullptr;
    QLabel* LabelLanguage = nullptr;
    QComboBox* ComboBoxLanguage = nullptr;
    QCheckBox* CheckBoxRegisterLOFixFiles = nullptr;
    QCheckBox* CheckBoxGenerateLOFx = nullptr;
    QCheckBox* CheckBoxGenerateLog = nullptr;
    QCheckBox* CheckBoxRunMinimized = nullptr;
    QCheckBox* CheckBoxCloseWhenDone = nullptr;
};

} // namespace trevo
