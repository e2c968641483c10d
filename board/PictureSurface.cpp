#include "PictureSurface.h"

#include "CellMarks.h"

#include "DevicePixels.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace pelmora {

// The drawing area inside the border: paints the picture and reports presses
// in twips.
class PictureClient : public QWidget {
public:
    explicit PictureClient(PictureSurface* surface) : QWidget(surface), surface_(surface)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // In device pixels: at a fractional ratio a rectangle of logical
        // pixels starts half-way into a device pixel, and a picture drawn
        // there would be resampled (Qt 6.8 blends the pixels along such an
        // edge).
        const qreal dpr = devicePixelRatioF();
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        // The area's own device pixels, rounded to the nearest: at a
        // fractional ratio its last partial column or row belongs to the
        // border around it.
        const QRect own(QPoint(), (QSizeF(size()) * dpr).toSize());
        for (const QRect& part : event->region()) {
            const QRect device = DeviceRect(part, dpr) & own;
            if (device.isEmpty())
                continue;
            if (surface_->picture_)
                surface_->picture_(painter, device);
            else
                painter.fillRect(device, Qt::white);
        }
        if (surface_->HasRing())
            PaintRingMark(painter, surface_->ring_.box, surface_->ring_.band);
        if (surface_->HasMarker())
            PaintFrameMark(painter, surface_->marker_.box, surface_->marker_.band);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (surface_->keys_ && surface_->keys_(event->key()))
            event->accept();
        else
            QWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const auto scale = surface_->scale_;
        const QPointF p = event->position();
        emit surface_->mouseDown(event->button(), event->modifiers(), p.x() * scale.x, p.y() * scale.y);
    }

private:
    PictureSurface* surface_;
};

PictureSurface::PictureSurface(QWidget* parent) : QFrame(parent), client_(new PictureClient(this))
{
    // A Windows-style sunken panel is two pixels wide.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
}

void PictureSurface::SetBorderBand(int band)
{
    band = std::max(1, band);
    if (band == band_)
        return;
    band_ = band;
    // One pixel a band is the panel Qt draws; wider, it is drawn here (see
    // paintEvent) inside margins of the same width.
    setFrameStyle(band == 1 ? QFrame::WinPanel | QFrame::Sunken : QFrame::NoFrame);
    setContentsMargins(band == 1 ? QMargins() : QMargins(2 * band, 2 * band, 2 * band, 2 * band));
    client_->setGeometry(contentsRect());
    update();
}

void PictureSurface::paintEvent(QPaintEvent* event)
{
    if (band_ == 1) {
        QFrame::paintEvent(event);
        return;
    }
    // The sunken panel, each of its two bands band_ pixels wide: the outer
    // one dark above and left, light below and right; the inner one shadow
    // and midlight. As Qt draws it at one pixel, the lower and right lines
    // run to the corners.
    QPainter painter(this);
    const QPalette& p = palette();
    const struct {
        QColor topLeft, bottomRight;
    } bands[] = {{p.dark().color(), p.light().color()}, {p.shadow().color(), p.midlight().color()}};
    // A line of a one-pixel pen covers the device pixels from half a pixel
    // before its first point to half a pixel after its last. Where those
    // edges fall on whole device pixels (a ratio of 1 or an even one) the
    // lines are gathered into the region each colour ends up with, later
    // lines over earlier ones, and each region filled: the same pixels, at
    // a fraction of the cost of stroking a few hundred lines one by one,
    // each clipped to the frame's ring (Qt paints the drawing area inside
    // on its own). Elsewhere Qt's own rounding of the half pixels is kept
    // by stroking.
    const qreal dpr = devicePixelRatioF();
    const bool filled = dpr == 1 || (dpr == std::floor(dpr) && std::fmod(dpr, 2) == 0);
    const auto lines = [&](auto&& line) {
        for (int k = 0; k < 2 * band_; ++k) {
            const QRect r = rect().adjusted(k, k, -k, -k);
            const auto& band = bands[k / band_];
            line(QPoint(r.left(), r.top()), QPoint(r.right() - 1, r.top()), band.topLeft);
            line(QPoint(r.left(), r.top() + 1), QPoint(r.left(), r.bottom() - 1), band.topLeft);
            line(QPoint(r.left(), r.bottom()), QPoint(r.right(), r.bottom()), band.bottomRight);
            line(QPoint(r.right(), r.top()), QPoint(r.right(), r.bottom() - 1), band.bottomRight);
        }
    };
    if (!filled) {
        lines([&](QPoint a, QPoint b, const QColor& colour) {
            painter.setPen(colour);
            painter.drawLine(a, b);
        });
        return;
    }
    // The device pixel where the stroke around logical pixel v begins, a
    // half rounded up.
    const auto device = [dpr](int v) { return static_cast<int>(std::floor((v - 0.5) * dpr + 0.5)); };
    std::vector<std::pair<QColor, QRegion>> regions;
    lines([&](QPoint a, QPoint b, const QColor& colour) {
        const QRect logical = QRect(a, b).normalized();
        const QRect pixels(QPoint(device(logical.left()), device(logical.top())),
                           QPoint(device(logical.right() + 1) - 1, device(logical.bottom() + 1) - 1));
        bool added = false;
        for (auto& [c, region] : regions)
            if (c == colour) {
                region += pixels;
                added = true;
            } else {
                region -= pixels;
            }
        if (!added)
            regions.emplace_back(colour, QRegion(pixels));
    });
    painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    for (const auto& [colour, region] : regions)
        for (const QRect& part : region)
            painter.fillRect(part, colour);
}

QWidget* PictureSurface::client() const { return client_; }

void PictureSurface::SetBox(const QRect& box, const twips::Scale& scale)
{
    scale_ = scale;
    setGeometry(box);
}

void PictureSurface::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    client_->setGeometry(contentsRect());
}

void PictureSurface::SetPicture(Picture picture)
{
    picture_ = std::move(picture);
    client_->update();
}

void PictureSurface::PictureChanged(const QRect& device)
{
    client_->update(LogicalRect(device, client_->devicePixelRatioF()));
}

void PictureSurface::Place(Mark& mark, const QRect& box, int band)
{
    Remove(mark);
    mark = {box, std::max(1, band)};
    PictureChanged(box);
}

void PictureSurface::Remove(Mark& mark)
{
    if (mark.box.isNull())
        return;
    PictureChanged(mark.box);
    mark.box = QRect();
}

void PictureSurface::SetMarker(const QRect& box, int band) { Place(marker_, box, band); }
void PictureSurface::ClearMarker() { Remove(marker_); }
void PictureSurface::SetRing(const QRect& box, int band) { Place(ring_, box, band); }
void PictureSurface::ClearRing() { Remove(ring_); }

void PictureSurface::TakeKeys(std::function<bool(int key)> handler)
{
    keys_ = std::move(handler);
    client_->setFocusPolicy(Qt::StrongFocus);
}

} // namespace pelmora
