#pragma once

namespace pelmora {

// The menus' check items (colour mode, music, marks) as screen readers see
// them: Qt 6.4 shows them over AT-SPI as plain menu items whose state says
// "checked" only when checked, so a screen reader says nothing of an item
// that is off. Here each is a check box in its menu, checked or not, with a
// toggle action that chooses the item. Installed once, as a factory for
// checkable actions in menus.
void InstallCheckItemAccessibility();

} // namespace pelmora
