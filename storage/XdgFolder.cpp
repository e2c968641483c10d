/*
 * Picks a base folder from an environment variable or the home folder; only the variable's path is
 * cleaned.
 */
#include "XdgFolder.h"

#include <QDir>

namespace pelmora::storage {

QString XdgFolder(const char* variable, const char* underHome)
{
    const QString xdg = qEnvironmentVariable(variable);
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(underHome);
}

} // namespace pelmora::storage
