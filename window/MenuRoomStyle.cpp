#include "MenuRoomStyle.h"

#include <QApplication>
#include <QMenu>
#include <QStyleFactory>
#include <QStyleOption>

namespace pelmora {

void MenuRoomStyle::Apply(QMenu* menu)
{
    static MenuRoomStyle* const shared = [] {
        auto* style = new MenuRoomStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
        return style;
    }();
    menu->setStyle(shared);
}

QSize MenuRoomStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                      const QWidget* widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type == CT_MenuItem)
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
            if (item->menuItemType == QStyleOptionMenuItem::Normal || item->menuItemType == QStyleOptionMenuItem::SubMenu) {
                // The column of keys, on rows that have none.
                if (!item->text.contains(u'\t'))
                    size.rwidth() += item->reservedShortcutWidth;
                // And the check column, which is drawn wider than it is
                // sized as the row grows with the font: as much again as a
                // line of text is high covers it up to the largest fonts.
                size.rwidth() += contents.height();
            }
    return size;
}

} // namespace pelmora
