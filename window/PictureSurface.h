#pragma once

#include "Twips.h"

#include <QFrame>
#include <QImage>

#include <functional>

namespace pelmora {

class PictureClient;

// A white picture box with a sunken border and retained drawing: whatever is
// painted into it stays in an image of its drawing area at the screen's full
// device resolution, and survives being covered, hidden and shown. Drawing
// calls take twips from the top-left of the drawing area, as the rest of the
// window's layout does. Child elements go into client(), so that the border
// clips them.
class PictureSurface : public QFrame {
    Q_OBJECT

public:
    explicit PictureSurface(QWidget* parent);

    // Places the surface by its outer box, in twips of the parent's area.
    void SetGeometryTwips(double left, double top, double width, double height);
    QWidget* client() const;

    // Copies a rectangle of a source picture into the drawing area, same
    // size, plain copy; all values in twips.
    void PaintPicture(const QImage& source, double dstLeft, double dstTop, double width,
                      double height, double srcLeft, double srcTop);
    // Fills the rectangle between two corners, both included.
    void FillBox(double x1, double y1, double x2, double y2, QColor colour);

    // A marker over the drawing area, not part of the retained picture: a
    // frame around the given rectangle (twips, placed as PaintPicture places
    // a picture), in black, white and black bands of whole device pixels,
    // so that it shows on any colour. ClearMarker takes it away.
    void SetMarker(double left, double top, double width, double height);
    void ClearMarker();
    bool HasMarker() const { return !marker_.isNull(); }

    // Lets the drawing area take the keyboard focus; keys go to handler,
    // which says whether it used them.
    void TakeKeys(std::function<bool(int key)> handler);

    // The retained image, at device resolution.
    const QImage& image() const { return image_; }

signals:
    // A press in the drawing area: button, modifiers, position in twips.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double xTwips, double yTwips);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PictureClient;
    void EnsureImage();

    // A rectangle in twips, in the retained image's device pixels.
    QRect DeviceRect(double left, double top, double width, double height) const;
    // Repaints the logical area a device rectangle covers.
    void UpdateDevice(const QRect& device);

    PictureClient* client_;
    QImage image_;
    QRect marker_; // in device pixels; null when there is none
    std::function<bool(int key)> keys_;
};

} // namespace pelmora
