#include "language_combo_box.h"

#include "painted_icon.h"

#include "text/languages.h"

#include <QImage>
#include <QPainter>
#include <QStylePainter>
#include <QtMath>
#ifndef TREVO_FLAGS_AS_PNG
#include <QSvgRenderer>
#endif

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

// The flags live in the window library's resources; a static library's resources are
// linked in only when something names them.
static void InitFlagResources() {
    Q_INIT_RESOURCE(resources);
}

namespace trevo {
namespace {

#ifdef TREVO_FLAGS_AS_PNG
// A build without an SVG renderer (Windows) carries the flags as pictures of their size,
// drawn from the same SVG files on the build machine.
QImage RenderFlag(const QString& code, qreal ratio) {
    const QImage flag = QImage(QStringLiteral(":/flags/") + code + QStringLiteral(".png"))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (ratio == 1.0)
        return flag;
    return flag.scaled(qRound(kFlagWidth * ratio), qRound(kFlagHeight * ratio),
                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
#else
QImage RenderFlag(const QString& code, qreal ratio) {
    QImage flag(qRound(kFlagWidth * ratio), qRound(kFlagHeight * ratio),
                QImage::Format_ARGB32_Premultiplied);
    flag.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/flags/") + code + QStringLiteral(".svg"));
    QPainter painter(&flag);
    svg.render(&painter, QRectF(0, 0, flag.width(), flag.height()));
    return flag;
}
#endif

} // namespace

QPixmap LanguageFlag(int index, qreal ratio) {
    if (index < 0 || index >= static_cast<int>(kLanguages.size()))
        return {};
    ratio = std::max<qreal>(ratio, 1.0);
    // Rendered once for each ratio, on first use: the pictures never change while the
    // program runs. Kept as images, which may outlive the application object at the end.
    using Flags = std::array<QImage, kLanguages.size()>;
    static std::vector<std::pair<qreal, Flags>> rendered;
    auto found = std::find_if(rendered.begin(), rendered.end(),
                              [ratio](const auto& entry) { return entry.first == ratio; });
    if (found == rendered.end()) {
        InitFlagResources();
        Flags images;
        for (std::size_t i = 0; i < kLanguages.size(); ++i)
            images[i] = RenderFlag(
                QLatin1String(kLanguages[i].Code.data(), qsizetype(kLanguages[i].Code.size())),
                ratio);
        rendered.emplace_back(ratio, std::move(images));
        found = std::prev(rendered.end());
    }
    QPixmap flag = QPixmap::fromImage(found->second[static_cast<std::size_t>(index)]);
    flag.setDevicePixelRatio(ratio);
    return flag;
}

void ComboBoxLanguageDrawItem(QPainter* painter, const QRect& rect, int index, const QString& text,
                              bool selected, const QPalette& palette, const QFont& font) {
    painter->save();
    painter->fillRect(rect, palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    // As many device pixels as the painter's device has to each of the flag's.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap flag = LanguageFlag(index, ratio);
    if (!flag.isNull())
        painter->drawPixmap(QPoint(rect.left(), rect.top() + (rect.height() - kFlagHeight) / 2),
                            flag);
    // An item taller than the font (the flag's 16 pixels with a small font) centres its text.
    const QRect textRect = rect.adjusted(kFlagWidth + kFlagTextGap, 0, 0, 0);
    painter->setFont(font);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

void LanguageItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    ComboBoxLanguageDrawItem(painter, option.rect, index.row(), index.data().toString(),
                             option.state.testFlag(QStyle::State_Selected), option.palette,
                             option.font);
}

QSize LanguageItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QFontMetrics metrics(option.font);
    return {kFlagWidth + kFlagTextGap + metrics.horizontalAdvance(index.data().toString()) +
                kFlagTextGap,
            qMax(kLanguageItemHeight, metrics.height())};
}

LanguageComboBox::LanguageComboBox(QWidget* parent) : QComboBox(parent) {
    // The flags are the items' icons, rendered when first painted, so that a window built for
    // a job from the command line, which never shows the box, does not render them.
    for (int i = 0; i < kLanguageCount; ++i)
        addItem(PaintedIcon([i](QPainter* painter, const QRect& rect, QIcon::Mode) {
                    const qreal ratio =
                        painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
                    painter->drawPixmap(rect, LanguageFlag(i, ratio));
                }),
                QString());
    // The names change with the language ("Ελληνικά" is wider than "Greek"): the box asks
    // for the width of its longest name each time they change, not only when first shown.
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] { updateGeometry(); });
}

// Measured as a combo box measures items with icons, for an icon of the flag's size and a
// gap of 4 in front of the text (the room the drawing takes), from the names as they are
// now. Neither the icon size nor the adjust-to-contents policy is set, since setting either
// makes the popup's list for every window.
QSize LanguageComboBox::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width =
            std::max(width, metrics.boundingRect(itemText(i)).width() + kFlagWidth + kFlagTextGap);
    // Never lower than a combo box's 14 pixels of contents.
    const int height = std::max({qCeil(QFontMetricsF(metrics).height()), 14, kFlagHeight}) + 2;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, height), this);
}

QSize LanguageComboBox::minimumSizeHint() const {
    return sizeHint();
}

void LanguageComboBox::showPopup() {
    // Setting a delegate makes the popup's list and its frame: done when the list is first
    // opened, not for every window (a job from the command line never opens it).
    if (!delegateSet_) {
        setItemDelegate(new LanguageItemDelegate(this));
        delegateSet_ = true;
    }
    QComboBox::showPopup();
}

void LanguageComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and the arrow from the style; the item itself as the popup draws it.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    ComboBoxLanguageDrawItem(&painter, field, currentIndex(), currentText(), hasFocus(), palette(),
                             font());
}

} // namespace trevo
