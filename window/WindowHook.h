#pragma once

class QWidget;

namespace pelmora {

// Lets another part of the program see the main window's events for as long
// as the window lives (the music uses it to learn that its piece ended).
class WindowHook {
public:
    virtual ~WindowHook() = default;
    virtual void HookWindow(QWidget* window) = 0;
    virtual void UnhookWindow(QWidget* window) = 0;
};

} // namespace pelmora
