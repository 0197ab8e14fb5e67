#pragma once
// A check box whose caption wraps onto more lines when the page is too narrow for it in one,
// as a word-wrapped label does; Qt's own check box can only be cut off. The Settings page's
// captions are long in some languages.

#include <QCheckBox>

namespace trevo {

class WrappingCheckBox final : public QCheckBox {
    Q_OBJECT

  public:
    explicit WrappingCheckBox(QWidget* parent = nullptr);

    // The width of the caption on one line, as a plain check box.
    QSize sizeHint() const override;
    // The indicator and the caption's widest word.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Every line of the caption takes the click, not only the first.
    bool hitButton(const QPoint& position) const override;

  private:
    // The height of one line: the indicator's row.
    int LineHeight() const;
    // Where the caption goes in a box of the given width, and its flags.
    QRect CaptionRect(const QRect& box) const;
    static constexpr int kCaptionFlags =
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
};

} // namespace trevo
