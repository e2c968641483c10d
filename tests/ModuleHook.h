#pragma once

#include "SubClassModule.h"
#include "WindowHook.h"

namespace pelmora::testing {

// Lets the music's SubClassModule watch a window, as the program wires it.
class ModuleHook : public WindowHook {
public:
    explicit ModuleHook(SubClassModule& module) : module_(module) {}
    void HookWindow(QWidget* window) override { module_.HookWindow(window); }
    void UnhookWindow(QWidget* window) override { module_.UnhookWindow(window); }

private:
    SubClassModule& module_;
};

} // namespace pelmora::testing
