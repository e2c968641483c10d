#include "WindowIcon.h"

#include "Artwork.h"

#include <QPixmap>

namespace pelmora {

QIcon WindowIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(artwork::RenderIcon(size)));
    return icon;
}

} // namespace pelmora
