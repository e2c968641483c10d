#pragma once

class QMenuBar;

namespace pelmora {

// Keeps the menu bar's bottom edge flush with the picture below it at every
// scale. Styles draw that edge as a one-pixel line on the bar's last row;
// at a device pixel ratio above 1 an aliased line is centred on the row's
// top edge, so it lands half a pixel high and leaves a strip of the bar's
// background between the line and the picture (one to three device rows,
// depending on the ratio). The bar and its items are drawn half a pixel
// lower instead, over a background of their own, so the line fills the last
// row; and half a pixel to the right, for the same reason across, so that
// the items' pieces of the line meet the bar's without a gap.
void KeepMenuBarEdgeFlush(QMenuBar* bar);

} // namespace pelmora
