#include "OwnLook.h"

#include "FontChoice.h"
#include "WindowTexts.h"

#include <QStyleFactory>
#include <QWidget>

#include <utility>

namespace pelmora {

namespace {

// The game's own light look, role by role (in QPalette::ColorRole order),
// written out here: the style's standard palette follows the desktop's
// colour scheme in Qt 6, so it cannot serve as the fixed light one. These
// are Qt's light Fusion colours, the window's look without a theme.
constexpr QRgb OwnLookColours[QPalette::NColorRoles] = {
    0xff000000, 0xffefefef, 0xffffffff, 0xffcacaca, 0xff9f9f9f, 0xffb8b8b8, 0xff000000,
    0xffffffff, 0xff000000, 0xffffffff, 0xffefefef, 0xff767676, 0xff308cc6, 0xffffffff,
    0xff0000ff, 0xffff00ff, 0xfff7f7f7, 0xff000000, 0xffffffdc, 0xff000000, 0x80000000,
};
// The disabled group differs in these roles.
constexpr std::pair<QPalette::ColorRole, QRgb> OwnLookDisabled[] = {
    {QPalette::WindowText, 0xffbebebe}, {QPalette::Dark, 0xffbebebe}, {QPalette::Text, 0xffbebebe},
    {QPalette::ButtonText, 0xffbebebe}, {QPalette::Base, 0xffefefef}, {QPalette::Shadow, 0xffb1b1b1},
    {QPalette::Highlight, 0xff919191},
};

} // namespace

// Every role of every group set, so that no palette of the application's
// or the desktop's (a dark theme, say) shows through.
QPalette OwnLookPalette()
{
    QPalette own;
    for (int group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                own.setColor(static_cast<QPalette::ColorGroup>(group), static_cast<QPalette::ColorRole>(role),
                             QColor::fromRgba(OwnLookColours[role]));
    for (auto [role, colour] : OwnLookDisabled)
        own.setColor(QPalette::Disabled, role, QColor::fromRgba(colour));
    return own;
}

void GiveOwnLook(QWidget* box)
{
    // One style, kept for the program's life.
    static QStyle* const fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (fusion)
        box->setStyle(fusion);
    box->setPalette(OwnLookPalette());
}

QFont LabelFont(double pointSize)
{
    static const QString family = FirstInstalledFamily(wtexts::LabelFonts);
    QFont font;
    font.setFamily(family);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace pelmora
