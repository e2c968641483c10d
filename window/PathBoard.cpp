/*
 * Paints a ten-by-ten board at one stage of a path. Show stores the stage and requests a repaint,
 * and paintEvent draws everything from that stored state. The tile strip is kept between paints
 * and rendered again only when the cell size changes.
 */
#include "PathBoard.h"

#include "Artwork.h"
#include "CellMarks.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelmora {

PathBoard::PathBoard(const DealtBoard& board, bool symbols, QWidget* parent)
    : QWidget(parent), board_(board), symbols_(symbols)
{
    setObjectName(QStringLiteral("PathBoard"));
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PathBoard::Show(const std::array<std::array<bool, 10>, 10>& cleared, std::optional<Cell> next,
                     std::optional<Cell> own)
{
    cleared_ = cleared;
    next_ = next;
    own_ = own;
    update();
}

void PathBoard::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    // Whole device pixels a cell, the board centred in the widget.
    const int cell = std::max(1, static_cast<int>(std::floor(std::min(width(), height()) * dpr / 10)));
    // A null image has height 0 and a cell is at least 1, so the first paint always renders the
    // strip.
    if (strip_.height() != cell)
        strip_ = artwork::RenderTileStrip(QSize(cell, cell), cell / 30.0, symbols_);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Undoes the painter's own scaling, so that tiles are copied pixel for pixel. A 305 by 305
    // widget at ratio 1.5 has 457 device pixels a side: cells of 45, and an origin at 3.
    painter.scale(1 / dpr, 1 / dpr);
    const QPoint origin((int(width() * dpr) - 10 * cell) / 2, (int(height() * dpr) - 10 * cell) / 2);
    const auto box = [&](const Cell& c) {
        return QRect(origin.x() + (c.column - 1) * cell, origin.y() + (c.row - 1) * cell, cell, cell);
    };
    for (int column = 1; column <= 10; ++column)
        for (int row = 1; row <= 10; ++row) {
            if (cleared_[std::size_t(column - 1)][std::size_t(row - 1)])
                continue;
            const int colour = board_[std::size_t(column - 1)][std::size_t(row - 1)];
            // The colour is the tile's index in the strip: colour 2 with cells of 45 starts at x
            // 90.
            painter.drawImage(box({column, row}).topLeft(), strip_, QRect(colour * cell, 0, cell, cell));
        }
    // The game board's own marks: the ring of the next block, and the
    // frame of the player's press where the game left the path.
    const int band = MarkBand(cell / 30.0);
    if (own_)
        PaintFrameMark(painter, box(*own_), band);
    if (next_)
        PaintRingMark(painter, RingBox(box(*next_), band), band);
}

} // namespace pelmora
