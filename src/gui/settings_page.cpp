// The Settings page: the options the jobs read when they start, and the language.
#include "form_main.h"
#include "pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace trevo {

QWidget* BuildSettingsPage(TFormMain& f) {
    auto* page = Named(new QWidget, "TabSheetSettings");
    f.CheckBoxEnableHashing = Named(new QCheckBox(page), "CheckBoxEnableHashing");
    f.CheckBoxEnableHashing->setChecked(true);
    f.LabelLanguage = Named(new QLabel(page), "LabelLanguage");
    f.ComboBoxLanguage = Named(new QComboBox(page), "ComboBoxLanguage");
    f.ComboBoxLanguage->addItems({QString(), QString(), QString()});
    f.ComboBoxLanguage->setCurrentIndex(0);
    f.CheckBoxRegisterLOFixFiles = Named(new QCheckBox(page), "CheckBoxRegisterLOFixFiles");
    f.CheckBoxGenerateLOFx = Named(new QCheckBox(page), "CheckBoxGenerateLOFx");
    f.CheckBoxGenerateLog = Named(new QCheckBox(page), "CheckBoxGenerateLog");
    f.CheckBoxRunMinimized = Named(new QCheckBox(page), "CheckBoxRunMinimized");
    f.CheckBoxCloseWhenDone = Named(new QCheckBox(page), "CheckBoxCloseWhenDone");

    auto* language = new QHBoxLayout;
    language->addWidget(f.LabelLanguage);
    language->addWidget(f.ComboBoxLanguage);
    language->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(f.CheckBoxEnableHashing);
    layout->addLayout(language);
    layout->addWidget(f.CheckBoxRegisterLOFixFiles);
    layout->addWidget(f.CheckBoxGenerateLOFx);
    layout->addWidget(f.CheckBoxGenerateLog);
    layout->addWidget(f.CheckBoxRunMinimized);
    layout->addWidget(f.CheckBoxCloseWhenDone);
    layout->addStretch();
    return page;
}

} // namespace trevo
