/*
 * Turns the space available into one scale factor and derives every position from it. The
 * constructor fixes the factor, then the centred stage, then the cell side; the other methods only
 * read these. Parts convert from the twips table through Scale, in logical pixels, while the
 * board's grid is in device pixels. Drawing and hit testing both go through Edge, so they agree on
 * where a cell ends.
 */
#include "WindowGeometry.h"

#include "Artwork.h"
#include "GameRules.h"
#include "WindowLayout.h"

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace {

constexpr int BoardCells = rules::BoardSize;

int Round(double value) { return static_cast<int>(std::lround(value)); }

// The block sheet's own surface has no size here: its picture sizes it.
constexpr PartLayout Layouts[] = {
    {Part::GamePic, "GamePic", Part::Area, 120, 120, 4575, 4575, 0},
    {Part::MessageLabel, "MessageLabel", Part::GamePic, layout::MessageLeft, layout::MessageTop, 975, 375,
     layout::LabelPointSize},
    {Part::Label2, "Label2", Part::Area, 4800, 120, 855, 375, layout::LabelPointSize},
    {Part::Picture1, "Picture1", Part::Area, 6240, 120, 1335, 375, 0},
    {Part::ScoreLbl, "ScoreLbl", Part::Picture1, 120, -15, 2175, 375, layout::BoxPointSize},
    {Part::Label4, "Label4", Part::Area, 4800, 600, 1335, 375, layout::LabelPointSize},
    {Part::Picture3, "Picture3", Part::Area, 6240, 600, 1335, 375, 0},
    {Part::HiScoreLbl, "HiScoreLbl", Part::Picture3, 120, -15, 2175, 375, layout::BoxPointSize},
    {Part::ChainPic, "ChainPic", Part::Area, 6240, 1080, 510, 510, 0},
    {Part::Label1, "Label1", Part::Area, 4800, 1200, 735, 375, layout::LabelPointSize},
    {Part::Label3, "Label3", Part::Area, 6825, 1200, 375, 375, layout::LabelPointSize},
    {Part::Picture2, "Picture2", Part::Area, 7080, 1200, 495, 375, 0},
    {Part::ChainLbl, "ChainLbl", Part::Picture2, -30, -30, 495, 495, layout::BoxPointSize},
    // Below the chain row, where the wall is bare: room for five lines.
    {Part::DealInfo, "DealInfo", Part::Area, 4800, 1800, 2775, 1725, layout::DealPointSize},
    {Part::PicSur, "PicSur", Part::Area, 4920, 4200, 0, 0, 0},
};

} // namespace

const std::span<const PartLayout> WindowGeometry::Parts() { return Layouts; }

const PartLayout& WindowGeometry::Layout(Part part)
{
    for (const PartLayout& layout : Layouts)
        if (layout.part == part)
            return layout;
    // Part::Area has no row in the table, so asking for it ends here with the GamePic row.
    return Layouts[0];
}

QSize WindowGeometry::DesignSize(twips::Scale dpi)
{
    return QSize(twips::ToPixelsX(layout::AreaWidth, dpi), twips::ToPixelsY(layout::AreaHeight, dpi));
}

QSize WindowGeometry::SmallestSize(twips::Scale dpi)
{
    const QSize design = DesignSize(dpi);
    // Rounding up keeps the factor from falling short: at 96 DPI the design is 512 by 319, and
    // half of it becomes 256 by 160.
    return QSize(static_cast<int>(std::ceil(design.width() * SmallestFactor)),
                 static_cast<int>(std::ceil(design.height() * SmallestFactor)));
}

WindowGeometry::WindowGeometry(QSize space, qreal dpr, twips::Scale dpi) : dpi_(dpi), dpr_(dpr > 0 ? dpr : 1.0)
{
    const QSize design = DesignSize(dpi);
    // The tighter direction decides: at 96 DPI, 1024 by 700 allows 2.0 across and about 2.19 down,
    // so the factor is 2.0. An empty design leaves it at 1.
    if (design.width() > 0 && design.height() > 0)
        factor_ = std::max(SmallestFactor, std::min(double(space.width()) / design.width(),
                                                    double(space.height()) / design.height()));
    // At the design size exactly what it always was; larger or smaller, the
    // design's outline at the factor, centred on whole logical pixels.
    const QSize scaled = factor_ == 1.0 ? design : QSize(Round(design.width() * factor_), Round(design.height() * factor_));
    // When the space is smaller than the scaled design, the corner stays at 0 and the excess runs
    // off the right and bottom.
    stage_ = QRect(QPoint(std::max(0, (space.width() - scaled.width()) / 2),
                          std::max(0, (space.height() - scaled.height()) / 2)),
                   scaled);
    cell_ = artwork::TileSize * factor_ * dpr_;
    // Below the design size the board's sunken border keeps its whole
    // pixels while the box shrinks: the cells then share what is inside it.
    const PartLayout& board = Layout(Part::GamePic);
    // Scale and BorderBand read factor_, so it must be set by now. The 4 is two bands on each of
    // two opposite sides. At 96 DPI and factor 0.5, 4575 twips give 153 pixels, less 4 is 149, so
    // at a pixel ratio of 1 a cell is at most 14.9.
    const int inside = std::min(twips::ToPixelsX(board.width, Scale()), twips::ToPixelsY(board.height, Scale()))
        - 4 * BorderBand();
    cell_ = std::min(cell_, std::floor(inside * dpr_) / BoardCells);
}

QRect WindowGeometry::PreviewRect() const
{
    const PartLayout& preview = Layout(Part::ChainPic);
    const int inside = std::min(twips::ToPixelsX(preview.width, Scale()), twips::ToPixelsY(preview.height, Scale()))
        - 4 * BorderBand();
    // The small addition keeps a product that lands just under a whole number from losing a pixel.
    const int side = std::min(TileSize(), static_cast<int>(std::floor(inside * dpr_ + 1e-9)));
    return QRect(0, 0, side, side);
}

// A factor of 1.9 gives 1 and 2.0 gives 2; below 1 the floor would be 0, and the border would
// vanish.
int WindowGeometry::BorderBand() const { return std::max(1, static_cast<int>(std::floor(factor_ + 1e-9))); }

// Each edge is rounded from the grid's origin, so errors do not add up: a side of 22.5 puts edges
// at 0, 23 and 45.
int WindowGeometry::Edge(int k) const { return Round(k * cell_); }

QRect WindowGeometry::CellRect(int column, int row) const
{
    // Columns and rows count from 1, and a QRect built from two points includes the second, hence
    // the -1.
    return QRect(QPoint(Edge(column - 1), Edge(row - 1)), QPoint(Edge(column) - 1, Edge(row) - 1));
}

int WindowGeometry::TileSize() const { return static_cast<int>(std::floor(cell_ + 1e-9)); }

int WindowGeometry::CellAt(double device) const
{
    // Written as a negation so that NaN also counts as off the board.
    if (!(device >= 0) || device >= Edge(BoardCells))
        return 0;
    // Compares with the rounded edges rather than dividing by the side: with a side of 22.5,
    // position 22.7 is still in cell 1, which is drawn up to 23.
    for (int k = 1; k <= BoardCells; ++k)
        if (device < Edge(k))
            return k;
    return 0;
}

QRect WindowGeometry::ToLogical(const QRect& device) const
{
    const auto logical = [this](int d) { return Round(d / dpr_); };
    // right() and bottom() are the last pixels inside, so the outer edge is one further; rounding
    // that edge keeps touching rectangles touching.
    return QRect(QPoint(logical(device.left()), logical(device.top())),
                 QPoint(logical(device.right() + 1) - 1, logical(device.bottom() + 1) - 1));
}

} // namespace pelmora
