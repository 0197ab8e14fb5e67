/*
 * Gives the pages their shared behaviour: the default answer to dropped files, message boxes over
 * the window, bold job buttons, shortcuts that press buttons, and resource strings as widget
 * texts.
 */
#include "page.h"

#include "message_box.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace trevo {

void Page::DropFiles(const std::vector<std::string>&) {
    Message(Tr(Rs::drag_and_drop_not_supported));
}

void Page::Message(const std::string& text) {
    MessageBox::Show(window(), QString::fromStdString(text));
}

QPushButton* MakeJobButton(QWidget* parent, const char* name) {
    auto* button = Named(new QPushButton(parent), name);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    return button;
}

void AddShortcut(QWidget* owner, const QKeySequence& keys, QPushButton* button,
                 Qt::ShortcutContext context) {
    auto* shortcut = new QShortcut(keys, owner);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        // The shortcut belongs to its owner, so it can fire while the button is hidden or
        // disabled. A click would still press a hidden button, hence the visibility test.
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
}

QString WithKeys(const QString& hint, const QKeySequence& keys) {
    const QString shown = keys.toString(QKeySequence::NativeText);
    return hint.isEmpty() ? shown : QStringLiteral("%1 (%2)").arg(hint, shown);
}

QString QTr(Rs id) {
    return QString::fromStdString(Tr(id));
}

} // namespace trevo
