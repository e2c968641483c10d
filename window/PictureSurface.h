#pragma once

#include "Twips.h"

#include <QFrame>
#include <QImage>

#include <functional>

namespace pelmora {

class PictureClient;

// A white picture box with a sunken border and retained drawing: whatever is
// painted into it stays in an image of its drawing area at the screen's full
// device resolution, and survives being covered, hidden and shown. It is
// placed in twips, as the rest of the window's layout is; drawing calls
// take device pixels of the drawing area, which the window's geometry
// works out. Child elements go into client(), so that the border clips
// them.
class PictureSurface : public QFrame {
    Q_OBJECT

public:
    explicit PictureSurface(QWidget* parent);

    // Places the surface by its outer box, in twips of the parent's area,
    // at the given scale and from the given origin (logical pixels).
    void SetGeometryTwips(double left, double top, double width, double height);
    void SetPlacement(const twips::Scale& scale, QPoint origin);
    // The width of each of the sunken border's two bands, logical pixels:
    // 1 at the window's own size, more as it is scaled.
    void SetBorderBand(int band);
    QWidget* client() const;

    // Copies a rectangle of a source picture, same size, plain copy, to dst
    // (device pixels of the drawing area, as the source's).
    void PaintPicture(const QImage& source, QPoint dst, const QRect& src);
    // Fills a rectangle, device pixels.
    void FillBox(const QRect& box, QColor colour);

    // A marker over the drawing area, not part of the retained picture: a
    // frame inside the given rectangle (device pixels), a black band and
    // a white one of band device pixels each, so that it shows on any
    // colour. ClearMarker takes it away.
    void SetMarker(const QRect& box, int band);
    void ClearMarker();
    bool HasMarker() const { return !marker_.isNull(); }

    // Lets the drawing area take the keyboard focus; keys go to handler,
    // which says whether it used them.
    void TakeKeys(std::function<bool(int key)> handler);

    // The retained image, at device resolution, made when first needed.
    const QImage& image() const { return image_; }
    QImage& EnsureImage();

signals:
    // A press in the drawing area: button, modifiers, position in twips at
    // the surface's scale.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double xTwips, double yTwips);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class PictureClient;

    // Repaints the logical area a device rectangle covers.
    void UpdateDevice(const QRect& device);

    PictureClient* client_;
    QImage image_;
    QRect marker_; // in device pixels; null when there is none
    int markerBand_ = 1;
    std::function<bool(int key)> keys_;
    twips::Placement placement_;
    int band_ = 1;
};

} // namespace pelmora
