#include "page.h"

#include "message_box.h"

namespace trevo {

void Page::DropFiles(const std::vector<std::string>&) {
    Message(Tr(Rs::drag_and_drop_not_supported));
}

void Page::Message(const std::string& text) {
    MessageBox::Show(window(), QString::fromStdString(text));
}

QString QTr(Rs id) {
    return QString::fromStdString(Tr(id));
}

} // namespace trevo
