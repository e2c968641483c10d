#pragma once

#include <QObject>

namespace pelmora {

// Puts the program's message boxes, which keep their size (the main window
// takes any size), back into their normal state whenever something
// maximises them or makes them full screen: some window managers (Weston's for Xwayland,
// among them) do so even for a window whose size hints say it cannot change
// size. Installed once on the application.
class FixedSizeMessageBoxes : public QObject {
public:
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace pelmora
