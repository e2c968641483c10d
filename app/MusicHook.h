#pragma once

#include "SubClassModule.h"
#include "WindowHook.h"

#include <QWidget>

namespace pelmora {

// Lets the music's SubClassModule watch the main window: the one place
// where the window and the music meet, used by the program and its tests.
class MusicHook : public WindowHook {
public:
    explicit MusicHook(SubClassModule& module) : module_(module) {}
    void HookWindow(QWidget* window) override { module_.HookWindow(window); }
    void UnhookWindow(QWidget* window) override { module_.UnhookWindow(window); }

private:
    SubClassModule& module_;
};

} // namespace pelmora
