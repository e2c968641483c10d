#include "PictureSurface.h"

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
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const auto scale = twips::ScaleOf(this);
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

void PictureSurface::PaintPicture(const QImage& source, double dstLeft, double dstTop, double width,
                                  double height, double srcLeft, double srcTop)
{
    EnsureImage();
    const auto s = twips::ScaleOf(this);
    const QRect dst = twips::ToPixels(dstLeft, dstTop, width, height, s);
    const QPoint src(twips::ToPixelsX(srcLeft, s), twips::ToPixelsY(srcTop, s));
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Both images carry the same device pixel ratio, so the logical
    // rectangle maps device pixel to device pixel: a plain copy, never a
    // rescale. (The source rectangle is given in the source's own pixels.)
    const qreal sourceDpr = source.devicePixelRatio();
    painter.drawImage(QRectF(dst), source, QRectF(QPointF(src) * sourceDpr, QSizeF(dst.size()) * sourceDpr));
    painter.end();
    client_->update(dst);
}

void PictureSurface::FillBox(double x1, double y1, double x2, double y2, QColor colour)
{
    EnsureImage();
    const auto s = twips::ScaleOf(this);
    const QRect box(QPoint(twips::ToPixelsX(std::min(x1, x2), s), twips::ToPixelsY(std::min(y1, y2), s)),
                    QPoint(twips::ToPixelsX(std::max(x1, x2), s), twips::ToPixelsY(std::max(y1, y2), s)));
    QPainter painter(&image_);
    painter.fillRect(box, colour); // QRect's bottom-right is inclusive: both corners are painted
    painter.end();
    client_->update(box);
}

} // namespace pelmora
