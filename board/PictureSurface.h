#pragma once

#include "Twips.h"

#include <QFrame>

#include <functional>

class QPainter;

namespace pelmora {

class PictureClient;

// A white picture box with a sunken border. What it shows is drawn by its
// picture, a function told which device pixels of the drawing area to paint
// whenever they need painting, from what it knows (no copy of the pixels
// is kept: at a large size that would be tens of megabytes, drawn twice).
// It is placed where the window's geometry says, and reports presses in
// twips of its drawing area, as the game's layout counts; drawing takes
// device pixels of the drawing area, which the window's geometry works
// out. Child elements go into client(), so that the border clips
// them.
class PictureSurface : public QFrame {
    Q_OBJECT

public:
    explicit PictureSurface(QWidget* parent);

    // Places the surface by its outer box, logical pixels of its parent;
    // scale: the twips per logical pixel its presses are reported in.
    void SetBox(const QRect& box, const twips::Scale& scale);
    // The width of each of the sunken border's two bands, logical pixels:
    // 1 at the window's own size, more as it is scaled.
    void SetBorderBand(int band);
    QWidget* client() const;

    // What the drawing area shows over its white: the picture paints at
    // least the given device rectangle, on a painter whose coordinates
    // are the area's device pixels and which is clipped to what is painted.
    using Picture = std::function<void(QPainter& painter, const QRect& device)>;
    void SetPicture(Picture picture);
    // The picture has changed inside a rectangle, device pixels: it is
    // painted again there.
    void PictureChanged(const QRect& device);

    // A marker over the drawing area, not part of the picture: a
    // frame inside the given rectangle (device pixels), a black band and
    // a white one of band device pixels each, so that it shows on any
    // colour. ClearMarker takes it away.
    void SetMarker(const QRect& box, int band);
    void ClearMarker();
    bool HasMarker() const { return !marker_.box.isNull(); }
    // A second mark, of another shape: a ring inside the given rectangle
    // (device pixels), black outside and white inside, band device pixels
    // each, over the picture and under the marker.
    void SetRing(const QRect& box, int band);
    void ClearRing();
    bool HasRing() const { return !ring_.box.isNull(); }

    // Lets the drawing area take the keyboard focus; keys go to handler,
    // which says whether it used them.
    void TakeKeys(std::function<bool(int key)> handler);

signals:
    // A press in the drawing area: button, modifiers, position in twips at
    // the surface's scale.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double xTwips, double yTwips);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class PictureClient;

    PictureClient* client_;
    Picture picture_;
    struct Mark {
        QRect box; // in device pixels; null when there is none
        int band = 1;
    };
    void Place(Mark& mark, const QRect& box, int band);
    void Remove(Mark& mark);
    Mark marker_, ring_;
    std::function<bool(int key)> keys_;
    twips::Scale scale_;
    int band_ = 1;
};

} // namespace pelmora
