#pragma once

#include <QObject>

namespace pelmora {

// While a screen reader listens, Qt hands it each key press and delivers
// the key to the window only once it has answered, or given up waiting;
// a shortcut is not held back. So the Alt of Alt+G reaches the window
// after Alt+G has opened the game menu, and an open menu closes on Alt:
// under Orca the menus opened and closed at once. An Alt press that
// reaches a menu late, from before the menu opened, is the one that
// opened it: it is dropped, and so is its release. A press of Alt made
// while the menu is open still closes it.
class LateAltKeys : public QObject {
    Q_OBJECT

public:
    // Once for the application.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    // Moments in the order they happened: the last Alt pressed (as the
    // platform reported it, before any screen reader), and the last menu
    // shown.
    unsigned long long now_ = 0, altPressed_ = 0, menuShown_ = 0;
    bool dropRelease_ = false;
};

} // namespace pelmora
