#pragma once
// Icons that are drawn only when something paints them. Building the window costs nothing
// for them: no icon theme is looked up, no image plugin loaded and no picture rendered
// until an icon is on the screen.

#include <QIcon>

#include <functional>

class QPainter;
class QRect;

namespace trevo {

// Draws the icon into rect, for the given mode (a disabled icon looks disabled).
using IconPainter = std::function<void(QPainter* painter, const QRect& rect, QIcon::Mode mode)>;

// An icon that paint draws, on a transparent ground, each time it is shown.
QIcon PaintedIcon(IconPainter paint);

} // namespace trevo
