#include "page.h"

#include "message_box.h"

#include <QPushButton>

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

QString QTr(Rs id) {
    return QString::fromStdString(Tr(id));
}

} // namespace trevo
