#pragma once
// Builders of the four pages of the main window. Each creates its page's widgets, names
// them, lays them out and stores them in the form's control fields; the texts come later
// from ApplyInterfaceTexts.

#include <QString>

class QWidget;

namespace trevo {

class TFormMain;

// Gives a widget its control name, by which the handlers' texts and the tests find it.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QWidget* BuildJoinPage(TFormMain& form);
QWidget* BuildSplitPage(TFormMain& form);
QWidget* BuildSettingsPage(TFormMain& form);
QWidget* BuildAboutPage(TFormMain& form);

} // namespace trevo
