/*
 * Keeps rendered tile strips by cell size for the current scale: Use sets the scale and drops
 * stale strips, then Strip finds a strip or renders it.
 */
#include "TileCache.h"

#include "Artwork.h"

#include <algorithm>

namespace pelmora {

void TileCache::Use(double scale, bool symbols)
{
    if (scale == scale_ && symbols == symbols_)
        return;
    // Compared before generation_ goes up, so strips stamped with the current number, those the
    // outgoing scale asked for, survive the erase.
    const bool sameTiles = !symbols && !symbols_ && artwork::TileLineWidth(scale) == artwork::TileLineWidth(scale_);
    if (sameTiles)
        std::erase_if(strips_, [this](const Kept& kept) { return kept.used < generation_; });
    else
        strips_.clear();
    ++generation_;
    scale_ = scale;
    symbols_ = symbols;
}

// The reference holds only until the next Use or the next Strip that renders, as either can move
// or drop the vector's elements.
const QImage& TileCache::Strip(QSize tile)
{
    for (Kept& kept : strips_)
        if (kept.size == tile) {
            kept.used = generation_;
            return kept.strip;
        }
    strips_.push_back({tile, artwork::RenderTileStrip(tile, scale_, symbols_), generation_});
    return strips_.back().strip;
}

} // namespace pelmora
