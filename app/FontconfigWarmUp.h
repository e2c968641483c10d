#pragma once

#include <thread>

namespace pelmora {

// Fontconfig reads its configuration and its font list the first time
// anything asks it for a font: about a third of the work before the
// window's first frame. Started on a thread of its own at the top of the
// program, that runs while Qt connects to the display and builds the
// window, which need no font yet. Wait() before the first font is chosen.
class FontconfigWarmUp {
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();
    FontconfigWarmUp(const FontconfigWarmUp&) = delete;
    FontconfigWarmUp& operator=(const FontconfigWarmUp&) = delete;

    void Wait();

private:
    std::thread thread_;
};

} // namespace pelmora
