/*
 * Derives twips per pixel from a widget's logical DPI (120 gives 12), with 15 when there is no
 * widget or no positive DPI.
 */
#include "Twips.h"

#include <QWidget>

namespace pelmora::twips {

Scale ScaleOf(const QWidget* widget)
{
    const double dpiX = widget ? widget->logicalDpiX() : 96.0;
    const double dpiY = widget ? widget->logicalDpiY() : 96.0;
    return {dpiX > 0 ? TwipsPerInch / dpiX : 15.0, dpiY > 0 ? TwipsPerInch / dpiY : 15.0};
}

} // namespace pelmora::twips
