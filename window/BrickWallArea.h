#pragma once

#include <QImage>
#include <QWidget>

namespace pelmora {

// The window's drawing area, which shows the brick wall behind everything,
// drawn unscaled from the top-left and clipped by the area: one period of
// it repeated where the period is a whole number of device pixels (a few
// kilobytes instead of the whole wall's picture, which took a few hundred
// page faults to make at start-up), the whole wall's picture otherwise.
class BrickWallArea : public QWidget {
public:
    explicit BrickWallArea(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal drawnFor_ = 0;
    QImage period_, wall_;
};

} // namespace pelmora
