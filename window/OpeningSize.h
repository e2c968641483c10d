#pragma once

class QWidget;

namespace pelmora {

// The window never asks for more than its screen has room for (a small
// screen, a large scale): it opens smaller, the picture scaled down.
void FitToScreen(QWidget* window);

} // namespace pelmora
