#pragma once

#include <QString>
#include <QStringList>

namespace pelmora {

// The first family of the list that is installed, in the font database's
// spelling; the list's last entry when none is (a generic name such as
// "sans-serif", left to fontconfig). A font given one family instead of
// the whole list draws the same, and Qt need not work out fallback fonts
// for every family on the list before it draws anything: at start-up that
// was about a tenth of the instructions to the first frame.
QString FirstInstalledFamily(const QStringList& preferred);

} // namespace pelmora
