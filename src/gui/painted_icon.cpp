/*
 * Wraps a paint function in an icon engine, so every request for the picture runs that function,
 * either on the caller's painter or into a fresh transparent pixmap.
 */
#include "painted_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <utility>

namespace trevo {
namespace {

class PaintedIconEngine final : public QIconEngine {
  public:
    explicit PaintedIconEngine(IconPainter paint) : paint_(std::move(paint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        paint_(painter, rect, mode);
    }
    // A new pixmap holds whatever memory it was given: the ground is cleared first.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }
    // QIcon clones the engine when a shared icon detaches; the clone holds its own copy of the
    // function.
    QIconEngine* clone() const override { return new PaintedIconEngine(paint_); }

  private:
    IconPainter paint_;
};

} // namespace

QIcon PaintedIcon(IconPainter paint) {
    // The QIcon takes ownership of the engine and deletes it.
    return QIcon(new PaintedIconEngine(std::move(paint)));
}

} // namespace trevo
