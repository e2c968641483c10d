#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// The window's geometry is laid out in twips (1/1440 inch), as the game was
// designed; the board and its pictures are drawn in pixels. These convert
// through the screen's twips per pixel: 1440 / logical DPI, 15 at 96 DPI.
namespace pelmora::twips {

struct Scale {
    double x = 15.0;
    double y = 15.0;
};

inline constexpr int TwipsPerInch = 1440;

Scale ScaleOf(const QWidget* widget);

inline int ToPixelsX(double twips, const Scale& s) { return qRound(twips / s.x); }
inline int ToPixelsY(double twips, const Scale& s) { return qRound(twips / s.y); }
inline QRect ToPixels(double left, double top, double width, double height, const Scale& s)
{
    return QRect(ToPixelsX(left, s), ToPixelsY(top, s), ToPixelsX(width, s), ToPixelsY(height, s));
}

} // namespace pelmora::twips
