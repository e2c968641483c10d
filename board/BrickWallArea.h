#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <vector>

namespace pelmora {

// The window's drawing area, which shows the brick wall behind everything:
// drawn at the design's scale from the design's top-left corner, and
// carrying on into whatever margin the window has around the design. Kept
// as the wall's few distinct rows, as wide as the area (a few dozen
// kilobytes even full screen), tiled down the runs of device rows that show
// each.
class BrickWallArea : public QWidget {
public:
    explicit BrickWallArea(QWidget* parent);

    // origin: where the design's top-left corner is, logical pixels;
    // factor: the design's scale.
    void SetWallPlacement(QPoint origin, double factor);

    // The size it asks for (the design's); it may be given less, down to
    // its minimum.
    void SetOwnSize(QSize size)
    {
        ownSize_ = size;
        updateGeometry();
    }
    QSize sizeHint() const override { return ownSize_.isValid() ? ownSize_ : minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize ownSize_;
    QPoint origin_;
    double factor_ = 1.0;
    // The rows, one pixmap each, and what they were drawn for.
    std::vector<QPixmap> rows_;
    qreal rowsDpr_ = 0;
    double rowsFactor_ = 0;
    int rowsOriginX_ = 0;
};

} // namespace pelmora
