#pragma once
// What the main window asks of each of its four pages, so that it can loop over them:
// their part of the settings, their texts, and the files dropped while they are shown.
// Each page owns its widgets (named after their controls) and its handlers.

#include "app/settings_store.h"
#include "text/texts.h"

#include <QString>
#include <QWidget>

class QKeySequence;
class QPushButton;

#include <functional>
#include <string>
#include <vector>

namespace trevo {

class Page : public QWidget {
    Q_OBJECT

  public:
    using QWidget::QWidget;

    // Restores the page's controls from the settings that were read; an index outside
    // its control is ignored.
    virtual void LoadSettings(const Settings&) {}
    // Puts the page's controls into the settings to be written.
    virtual void SaveSettings(Settings&) const {}
    // Puts the current resource strings on the page's controls.
    virtual void ApplyTexts() = 0;
    // Files dropped on the window while this page is shown. Pages that take none say so.
    virtual void DropFiles(const std::vector<std::string>& paths);

  protected:
    // Shows a message box over the window.
    void Message(const std::string& text);
};

// What the settings hand a job when it starts.
struct JobOptions {
    bool Hashing = true;
    bool MakeLOFx = false;
    bool WriteLog = false;
};
using JobOptionsSource = std::function<JobOptions()>;

// Gives a widget its control name, by which the handlers' texts and the tests find it.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A job's button (Join, Split): bold, so that it stands out from the page's other buttons.
QPushButton* MakeJobButton(QWidget* parent, const char* name);

// Keys that press a button: while the shortcut's owner is shown (and, for
// Qt::WidgetShortcut, has the focus), the keys do what a click does, and nothing while the
// button is disabled.
void AddShortcut(QWidget* owner, const QKeySequence& keys, QPushButton* button,
                 Qt::ShortcutContext context = Qt::WindowShortcut);
// A tooltip that names the keys: "hint (Ctrl+Up)", or the keys alone without a hint.
QString WithKeys(const QString& hint, const QKeySequence& keys);

// The current value of a resource string as a widget text.
QString QTr(Rs id);

} // namespace trevo
