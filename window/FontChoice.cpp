/*
 * Compares the preferred families in order with the installed ones, ignoring case, so the earliest
 * match wins.
 */
#include "FontChoice.h"

#include <QFontDatabase>

namespace pelmora {

QString FirstInstalledFamily(const QStringList& preferred)
{
    // last() below needs a non-empty list.
    if (preferred.isEmpty())
        return {};
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : preferred)
        for (const QString& known : installed)
            if (known.compare(family, Qt::CaseInsensitive) == 0)
                return known;
    return preferred.last();
}

} // namespace pelmora
