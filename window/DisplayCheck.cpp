#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace pelmora {

std::string NoDisplayReason()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return {}; // a platform chosen on purpose; Qt will say what it lacks
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return {};
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set). "
               "Start Pelmora from a desktop session.";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reachable)
        return std::string("the X display \"") + display + "\" cannot be reached. Start Pelmora from a desktop session.";
    return {};
}

} // namespace pelmora
