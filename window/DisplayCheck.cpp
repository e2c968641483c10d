/*
 * Works out from the environment whether Qt would use Wayland or X, and tests only that one.
 * Wayland is judged by a plugin file on disk, X by opening a connection and closing it again. The
 * first obstacle found is returned as the sentence to show.
 */
#include "DisplayCheck.h"

#include <QDir>
#include <QLibraryInfo>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace pelmora {

namespace {

std::string Env(const char* name)
{
    // getenv gives null for an unset name, which a std::string must not be built from; unset and
    // empty become the same.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether Qt will find its Wayland platform plugin where it looks: the
// folder QT_QPA_PLATFORM_PLUGIN_PATH names, else the platforms folder of
// every plugin folder (QT_PLUGIN_PATH's, then Qt's own).
bool HasWaylandPlugin()
{
    QStringList folders;
    if (const QString qpa = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !qpa.isEmpty()) {
        // These folders are searched as they stand, without "/platforms" added.
        folders = qpa.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    } else {
        for (const QString& base : qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
            folders << base + QLatin1String("/platforms");
        folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms");
    }
    for (const QString& folder : folders)
        if (!QDir(folder).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    return false;
}

std::string XDisplayReason()
{
    const std::string display = Env("DISPLAY");
    if (display.empty())
        return "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set). "
               "Start Pelmora from a desktop session.";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns an object even when it fails, so it is released on both paths, after the
    // error has been read.
    xcb_disconnect(connection);
    if (!reachable)
        return "the X display \"" + display + "\" cannot be reached. Start Pelmora from a desktop session.";
    return {};
}

} // namespace

std::string NoDisplayReason()
{
    const std::string platform = Env("QT_QPA_PLATFORM");
    // A prefix test, so "wayland-egl" counts too. With no platform named, Wayland is assumed only
    // when DISPLAY is empty; with both displays set, X is tested.
    const bool wayland = platform.rfind("wayland", 0) == 0
                         || (platform.empty() && !Env("WAYLAND_DISPLAY").empty() && Env("DISPLAY").empty());
    if (wayland) {
        if (!HasWaylandPlugin())
            return "this is a Wayland session without X11, and Qt's Wayland support is not installed. "
                   "Install it (on Debian: apt install qt6-wayland), or start Pelmora in an X11 session.";
        return {};
    }
    if (!platform.empty() && platform != "xcb")
        return {}; // a platform chosen on purpose; Qt will say what it lacks
    return XDisplayReason();
}

} // namespace pelmora
