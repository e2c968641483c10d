#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace pelmora {

// The board's tiles at the size the window draws them: a strip of the seven
// tiles for each cell size the grid uses (at most four: a side or one more,
// across and down), each drawn when first needed. Plain tiles depend on
// their size and line width alone, so while a window is resized step by
// step the strips the last scale used stay for the next one, which mostly
// uses some of the same sizes; older ones are given back. Marked tiles are
// drawn anew for each scale.
class TileCache {
public:
    // scale: device pixels per pixel of the art.
    void Use(double scale, bool symbols);
    const QImage& Strip(QSize tile);

private:
    struct Kept {
        QSize size;
        QImage strip;
        int used; // the last scale it was used at, counted by Use
    };
    double scale_ = 0;
    bool symbols_ = false;
    int generation_ = 0;
    std::vector<Kept> strips_;
};

} // namespace pelmora
