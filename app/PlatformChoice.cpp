/*
 * Before Qt 6.8, a session offering both Wayland and X11 gets xcb through the environment, which
 * Qt reads when the application object is built.
 */
#include "PlatformChoice.h"

#include <QtGlobal>

#include <cstdlib>

namespace pelmora {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
namespace {

bool IsSet(const char* name)
{
    // An empty value counts as unset.
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace
#endif

void ChoosePlatform()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (IsSet("QT_QPA_PLATFORM") || !IsSet("WAYLAND_DISPLAY"))
        return;
    if (IsSet("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
#endif
}

} // namespace pelmora
