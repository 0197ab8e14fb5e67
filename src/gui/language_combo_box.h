#pragma once
// The owner-drawn language list of the Settings page: each item is its country's flag
// (22 x 14) with the language's name beside it, drawn the same way in the closed box and in
// its popup. The flags are SVG pictures compiled into the program (resources.qrc).

#include <QComboBox>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace trevo {

// The flag of the language at index in the language list (0 English, 1 Greek, 2 Italian),
// 22 x 14 pixels of the screen, drawn with ratio device pixels to each (2 at a scale of 2)
// so that it stays sharp; a null picture for any other index.
QPixmap LanguageFlag(int index, qreal ratio = 1.0);

// The size of one flag, and the space between a flag and its item's text.
inline constexpr int kFlagWidth = 22;
inline constexpr int kFlagHeight = 14;
inline constexpr int kFlagTextGap = 4;
// The height of an item: room for the flag, or for the font when that is taller.
inline constexpr int kLanguageItemHeight = 16;

// Draws item index of the list into rect: the list's background (selected or normal) over
// the whole rectangle, the flag at its left edge and centred in its height, sharp on the
// painter's device, the text after flag and gap.
void ComboBoxLanguageDrawItem(QPainter* painter, const QRect& rect, int index, const QString& text,
                              bool selected, const QPalette& palette, const QFont& font);

// Draws the items of the popup.
class LanguageItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The language list: its three items (texts set by the page), the closed box drawing its
// current item as the popup does, the popup drawn by LanguageItemDelegate.
class LanguageComboBox final : public QComboBox {
    Q_OBJECT

  public:
    explicit LanguageComboBox(QWidget* parent = nullptr);

    // Opens the list, drawn by LanguageItemDelegate.
    void showPopup() override;
    // Room for the flag in front of the longest name.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool delegateSet_ = false;
};

} // namespace trevo
