#include "wrapping_check_box.h"

#include "mnemonics.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace trevo {

WrappingCheckBox::WrappingCheckBox(QWidget* parent) : QCheckBox(parent) {
    // As a word-wrapped label: a fixed height would keep the box at one line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::LineHeight() const {
    return QCheckBox::sizeHint().height();
}

QRect WrappingCheckBox::CaptionRect(const QRect& box) const {
    // The style places a one-line caption; further lines go below it, with the first line
    // where the style puts it (beside the indicator).
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(box.topLeft(), QSize(box.width(), LineHeight()));
    QRect caption = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const int firstLineTop = caption.top() + (caption.height() - fontMetrics().height()) / 2;
    caption.setTop(firstLineTop);
    caption.setBottom(box.bottom());
    return caption;
}

QSize WrappingCheckBox::sizeHint() const {
    return QCheckBox::sizeHint();
}

QSize WrappingCheckBox::minimumSizeHint() const {
    const QSize oneLine = QCheckBox::sizeHint();
    // The "&" before the underlined letter takes no room.
    const QString caption = PlainCaption(text());
    const int captionWidth = fontMetrics().horizontalAdvance(caption);
    int widestWord = 0;
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, fontMetrics().horizontalAdvance(word));
    return {oneLine.width() - captionWidth + widestWord, oneLine.height()};
}

int WrappingCheckBox::heightForWidth(int width) const {
    const QRect caption = CaptionRect(QRect(0, 0, width, LineHeight()));
    const QRect lines =
        fontMetrics().boundingRect(QRect(0, 0, caption.width(), 1 << 20), kCaptionFlags, text());
    // One line keeps the plain check box's height; each further line adds its own.
    return LineHeight() + std::max(0, lines.height() - fontMetrics().height());
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The indicator in the first line's row, drawn by the style without the caption.
    option.rect.setHeight(LineHeight());
    option.text.clear();
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_CheckBox, option);

    const QRect caption = CaptionRect(rect());
    painter.drawItemText(caption, kCaptionFlags, palette(), isEnabled(), text(),
                         QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics()
                         .boundingRect(caption, kCaptionFlags, text())
                         .adjusted(-1, 0, 1, 0)
                         .intersected(rect());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

} // namespace trevo
