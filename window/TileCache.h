#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace pelmora {

// The board's tiles at the size the window draws them: a strip of the seven
// tiles for each cell size the grid uses (at most four: a side or one more,
// across and down), each drawn when first needed, all given back when the
// scale or the marks change.
class TileCache {
public:
    // scale: device pixels per pixel of the art.
    void Use(double scale, bool symbols);
    const QImage& Strip(QSize tile);

private:
    double scale_ = 0;
    bool symbols_ = false;
    std::vector<std::pair<QSize, QImage>> strips_;
};

} // namespace pelmora
