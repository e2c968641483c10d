#include "DisplayCheck.h"

#include <QDir>
#include <QLibraryInfo>
#include <QList>
#include <QMutex>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelmora {

namespace {

std::string Env(const char* name)
{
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

bool UsesWayland()
{
    const std::string platform = Env("QT_QPA_PLATFORM");
    return platform.rfind("wayland", 0) == 0
           || (platform.empty() && !Env("WAYLAND_DISPLAY").empty() && Env("DISPLAY").empty());
}

// Why Qt could not start, when it is the display: asked only once Qt has
// failed. An X display is tried with a connection of its own; a Wayland
// one is the only thing that can have failed, as the plugin is there (see
// NoDisplayReason). Empty when the display answers or is another kind.
std::string UnreachableDisplayReason()
{
    if (UsesWayland()) {
        const std::string name = Env("WAYLAND_DISPLAY");
        return "the Wayland display \"" + (name.empty() ? std::string("wayland-0") : name)
               + "\" cannot be reached. Start Pelmora from a desktop session.";
    }
    const std::string platform = Env("QT_QPA_PLATFORM");
    if (Env("DISPLAY").empty() || !(platform.empty() || platform == "xcb"))
        return {};
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reachable)
        return {};
    return "the X display \"" + Env("DISPLAY") + "\" cannot be reached. Start Pelmora from a desktop session.";
}

struct HeldMessage {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};

QMutex heldLock;
QList<HeldMessage> held;
QtMessageHandler qtHandler = nullptr;

void PassOn(const HeldMessage& m)
{
    const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(), m.category.constData());
    qtHandler(m.type, context, m.text);
}

void PassOnHeld()
{
    for (const HeldMessage& m : std::as_const(held))
        PassOn(m);
    held.clear();
}

void HoldOrReport(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QMutexLocker locker(&heldLock);
    if (type != QtFatalMsg) {
        held.append({type, context.category, context.file, context.function, context.line, text});
        return;
    }
    if (const std::string reason = UnreachableDisplayReason(); !reason.empty()) {
        // Qt's warnings on the way say the same in its own words.
        std::fprintf(stderr, "pelmora: %s\n", reason.c_str());
        std::_Exit(1);
    }
    PassOnHeld();
    qtHandler(type, context, text);
}

} // namespace

std::string NoDisplayReason()
{
    const std::string platform = Env("QT_QPA_PLATFORM");
    if (UsesWayland()) {
        if (!HasWaylandPlugin())
            return "this is a Wayland session without X11, and Qt's Wayland support is not installed. "
                   "Install it (on Debian: apt install qt6-wayland), or start Pelmora in an X11 session.";
        return {};
    }
    if (Env("DISPLAY").empty() && (platform.empty() || platform == "xcb"))
        return "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set). "
               "Start Pelmora from a desktop session.";
    return {};
}

DisplayFailureReport::DisplayFailureReport() { qtHandler = qInstallMessageHandler(HoldOrReport); }

DisplayFailureReport::~DisplayFailureReport()
{
    const QMutexLocker locker(&heldLock);
    qInstallMessageHandler(qtHandler);
    PassOnHeld();
}

} // namespace pelmora
