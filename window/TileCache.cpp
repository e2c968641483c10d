/*
 * Keeps rendered tile strips, looked up by exact cell size.
 */
#include "TileCache.h"

#include "Artwork.h"

namespace pelmora {

void TileCache::Use(double scale, bool symbols)
{
    if (scale == scale_ && symbols == symbols_)
        return;
    scale_ = scale;
    symbols_ = symbols;
    strips_.clear();
}

// The reference holds only until a later call adds a size or Use clears strips_.
const QImage& TileCache::Strip(QSize tile)
{
    for (const auto& [size, strip] : strips_)
        if (size == tile)
            return strip;
    strips_.emplace_back(tile, artwork::RenderTileStrip(tile, scale_, symbols_));
    return strips_.back().second;
}

} // namespace pelmora
