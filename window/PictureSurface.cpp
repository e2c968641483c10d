#include "PictureSurface.h"

#include "Artwork.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pelmora {

// The drawing area inside the border: paints the retained image and reports
// presses in twips.
class PictureClient : public QWidget {
public:
    explicit PictureClient(PictureSurface* surface) : QWidget(surface), surface_(surface)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        surface_->EnsureImage();
        QPainter painter(this);
        painter.drawImage(event->rect(), surface_->image_,
                          QRectF(QPointF(event->rect().topLeft()) * surface_->image_.devicePixelRatio(),
                                 QSizeF(event->rect().size()) * surface_->image_.devicePixelRatio()));
        if (!surface_->marker_.isNull())
            PaintMarker(painter);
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
        const auto scale = twips::ScaleOf(this);
        const QPointF p = event->position();
        emit surface_->mouseDown(event->button(), event->modifiers(), p.x() * scale.x, p.y() * scale.y);
    }

private:
    // Bands of whole device pixels from the marker's edge inwards.
    void PaintMarker(QPainter& painter)
    {
        const qreal dpr = surface_->image_.devicePixelRatio();
        painter.save();
        painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        const int band = artwork::TileLineWidth(dpr);
        QRect r = surface_->marker_;
        for (const QColor& colour : {QColor(0, 0, 0), QColor(255, 255, 255), QColor(0, 0, 0)}) {
            const QRegion ring = QRegion(r) - QRegion(r.adjusted(band, band, -band, -band));
            for (const QRect& part : ring)
                painter.fillRect(part, colour);
            r.adjust(band, band, -band, -band);
        }
        painter.restore();
    }

    PictureSurface* surface_;
};

PictureSurface::PictureSurface(QWidget* parent) : QFrame(parent), client_(new PictureClient(this))
{
    // A Windows-style sunken panel is two pixels wide.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
}

QWidget* PictureSurface::client() const { return client_; }

void PictureSurface::SetGeometryTwips(double left, double top, double width, double height)
{
    setGeometry(twips::ToPixels(left, top, width, height, twips::ScaleOf(this)));
}

void PictureSurface::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    client_->setGeometry(contentsRect());
    EnsureImage();
}

void PictureSurface::EnsureImage()
{
    const qreal dpr = client_->devicePixelRatioF();
    const QSize device = (QSizeF(client_->size()) * dpr).toSize();
    if (image_.size() == device && image_.devicePixelRatio() == dpr)
        return;
    QImage fresh(device, QImage::Format_RGB32);
    fresh.fill(Qt::white);
    fresh.setDevicePixelRatio(dpr);
    if (!image_.isNull()) {
        // Keep what was drawn, pixel for logical pixel.
        QPainter painter(&fresh);
        painter.drawImage(QPointF(0, 0), image_);
    }
    image_ = fresh;
}

namespace {

// Paints on the retained image in its own device pixels, not in logical
// ones: at a fractional device pixel ratio a logical rectangle falls between
// device pixels, and a picture copied there would be resampled.
class DevicePainter {
public:
    explicit DevicePainter(QImage& image) : image_(image), dpr_(image.devicePixelRatio())
    {
        image_.setDevicePixelRatio(1.0);
        painter_.begin(&image_);
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
    }
    ~DevicePainter()
    {
        painter_.end();
        image_.setDevicePixelRatio(dpr_);
    }
    QPainter* operator->() { return &painter_; }

private:
    QImage& image_;
    qreal dpr_;
    QPainter painter_;
};

} // namespace

QRect PictureSurface::DeviceRect(double left, double top, double width, double height) const
{
    // Positions round to the nearest device pixel and sizes round down (see
    // artwork::DevicePosition), as the block sheet is drawn: a tile copied
    // from it lands pixel for pixel.
    const auto s = twips::ScaleOf(this);
    const qreal dpr = image_.devicePixelRatio();
    return QRect(QPoint(artwork::DevicePosition(left / s.x, dpr), artwork::DevicePosition(top / s.y, dpr)),
                 QSize(artwork::DeviceLength(width / s.x, dpr), artwork::DeviceLength(height / s.y, dpr)));
}

void PictureSurface::UpdateDevice(const QRect& device)
{
    const qreal dpr = image_.devicePixelRatio();
    client_->update(QRectF(QPointF(device.topLeft()) / dpr, QSizeF(device.size()) / dpr).toAlignedRect());
}

void PictureSurface::SetMarker(double left, double top, double width, double height)
{
    EnsureImage();
    ClearMarker();
    marker_ = DeviceRect(left, top, width, height);
    UpdateDevice(marker_);
}

void PictureSurface::ClearMarker()
{
    if (marker_.isNull())
        return;
    UpdateDevice(marker_);
    marker_ = QRect();
}

void PictureSurface::TakeKeys(std::function<bool(int key)> handler)
{
    keys_ = std::move(handler);
    client_->setFocusPolicy(Qt::StrongFocus);
}

void PictureSurface::PaintPicture(const QImage& source, double dstLeft, double dstTop, double width,
                                  double height, double srcLeft, double srcTop)
{
    EnsureImage();
    const QRect dst = DeviceRect(dstLeft, dstTop, width, height);
    const QRect src = DeviceRect(srcLeft, srcTop, width, height);
    DevicePainter(image_)->drawImage(QRectF(dst), source, QRectF(src));
    UpdateDevice(dst);
}

void PictureSurface::FillBox(double x1, double y1, double x2, double y2, QColor colour)
{
    EnsureImage();
    const auto s = twips::ScaleOf(this);
    const qreal dpr = image_.devicePixelRatio();
    // Both corners are included: in logical pixels, from the first corner
    // up to one pixel past the second.
    const double left = std::min(x1, x2) / s.x, right = std::max(x1, x2) / s.x + 1;
    const double top = std::min(y1, y2) / s.y, bottom = std::max(y1, y2) / s.y + 1;
    const QRect box(QPoint(artwork::DevicePosition(left, dpr), artwork::DevicePosition(top, dpr)),
                    QPoint(artwork::DevicePosition(right, dpr) - 1, artwork::DevicePosition(bottom, dpr) - 1));
    DevicePainter(image_)->fillRect(box, colour);
    UpdateDevice(box);
}

} // namespace pelmora
