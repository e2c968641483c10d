/*
 * Gives one menu bar a style of its own that shifts the drawing of its empty area and items by
 * half a pixel on scaled screens and passes everything else through.
 */
#include "MenuBarEdge.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace pelmora {
namespace {

class MenuBarEdgeStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const bool barArea = element == CE_MenuBarEmptyArea || element == CE_MenuBarItem;
        if (!barArea || painter->device()->devicePixelRatioF() <= 1.0) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->fillRect(option->rect, option->palette.window());
        // Set before the shift, so the clip stays on the control's own rectangle and the moved
        // drawing cannot spill onto its neighbours.
        painter->setClipRect(option->rect, Qt::IntersectClip);
        painter->translate(0.5, 0.5);
        QProxyStyle::drawControl(element, option, painter, widget);
        painter->restore();
    }
};

} // namespace

void KeepMenuBarEdgeFlush(QMenuBar* bar)
{
    // The application's own style underneath (a -style argument, a desktop's
    // theme), not the platform's default a bare proxy would create.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    // The proxy takes ownership of base, and the bar owns the proxy as its parent, because
    // setStyle takes no ownership.
    auto* style = new MenuBarEdgeStyle(base);
    style->setParent(bar);
    bar->setStyle(style);
}

} // namespace pelmora
