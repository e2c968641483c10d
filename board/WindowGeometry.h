#pragma once

#include "Twips.h"

#include <QRect>
#include <QSize>

#include <span>

namespace pelmora {

// The elements of the window's drawing area, as the game was laid out.
enum class Part {
    Area, // the drawing area itself, every other part's parent
    GamePic, MessageLabel,
    Label2, Picture1, ScoreLbl,
    Label4, Picture3, HiScoreLbl,
    ChainPic, Label1, Label3, Picture2, ChainLbl,
    DealInfo, // the deal in play and, after the end, the score against the par
    PicSur,
};
inline constexpr std::size_t PartCount = static_cast<std::size_t>(Part::PicSur) + 1;
inline constexpr std::size_t IndexOf(Part part) { return static_cast<std::size_t>(part); }

// One element's place: its object name, the part it sits in, its rectangle
// in twips of that part, and for a label its font's size at the design size
// (0 for a picture surface).
struct PartLayout {
    Part part;
    const char* name;
    Part parent;
    double left, top, width, height;
    double points;
};

// Where everything in the window's drawing area is, for the space the
// desktop gives it and the screen's device pixel ratio: the one place that
// knows. The design (the drawing area as the game was laid out, in twips)
// is scaled uniformly by the largest factor that fits the space, down to
// SmallestFactor (a narrow tile, a small screen, a large scale: the board
// and the scores still read), and centred in it. The board's cells are laid in whole device
// pixels, each from where the one before ends, so that they meet edge to
// edge at any factor; two neighbouring cells may differ by one device
// pixel.
class WindowGeometry {
public:
    WindowGeometry() = default;
    // space: the drawing area's size in logical pixels; dpi: the screen's
    // twips per logical pixel.
    WindowGeometry(QSize space, qreal dpr, twips::Scale dpi);

    // The design at factor 1, in logical pixels: the window's own size.
    static QSize DesignSize(twips::Scale dpi);
    // The design at the smallest factor: the least space it is given.
    static constexpr double SmallestFactor = 0.5;
    static QSize SmallestSize(twips::Scale dpi);
    // Every element's place, parents before their children.
    static const std::span<const PartLayout> Parts();
    static const PartLayout& Layout(Part part);

    // Where an element's twips are counted from, in logical pixels of its
    // parent: the scaled design's corner in the drawing area, else 0.
    QPoint OriginIn(Part parent) const { return parent == Part::Area ? stage_.topLeft() : QPoint(); }
    // An element's place, logical pixels of its parent: its own, or the
    // rectangle given (a falling caption's, a surface sized by its picture).
    QRect Rect(Part part) const { return Rect(Layout(part)); }
    QRect Rect(const PartLayout& at) const
    {
        return twips::ToPixels(at.left, at.top, at.width, at.height, Scale()).translated(OriginIn(at.parent));
    }

    double Factor() const { return factor_; }
    qreal DevicePixelRatio() const { return dpr_; }
    // The scaled design's place in the drawing area, logical pixels.
    QRect Stage() const { return stage_; }
    // Twips of the design per logical pixel at this factor: what every
    // element placed in twips converts through.
    twips::Scale Scale() const { return {dpi_.x / factor_, dpi_.y / factor_}; }
    // A font's point size at this factor.
    double Points(double designPoints) const { return designPoints * factor_; }
    // The width of each band of the boxes' sunken borders, whole logical
    // pixels: the factor rounded down, so that a box's inside never grows
    // slower than what is drawn in it.
    int BorderBand() const;

    // The board, in device pixels from the top-left of its drawing area.
    // A cell's side (a fraction in general), edge k of the grid (0..10),
    // cell (column, row)'s rectangle, and the smaller of the two tile sizes
    // the grid uses (the other is one more).
    double CellSide() const { return cell_; }
    int Edge(int k) const;
    QRect CellRect(int column, int row) const;
    int TileSize() const;
    // The column or row (1..10) a device position on the board falls in,
    // 0 when it is off the board.
    int CellAt(double device) const;
    // The chain preview's tile in its own drawing area, device pixels.
    // (Below the design size at most what fits inside the preview's box.)
    QRect PreviewRect() const;
    // Device pixels per design pixel, for the pictures drawn at this size.
    double PictureScale() const { return factor_ * dpr_; }

    // A device rectangle in logical pixels, each edge at the nearest
    // logical pixel (for screen readers, which take whole pixels).
    QRect ToLogical(const QRect& device) const;

private:
    twips::Scale dpi_;
    qreal dpr_ = 1.0;
    double factor_ = 1.0;
    double cell_ = 30.0;
    QRect stage_;
};

} // namespace pelmora
