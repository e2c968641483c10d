#pragma once

#include <QString>

#include <array>

// The board's texts: what screen readers read of it and of the chain
// preview. Part of the window's texts (WindowTexts.h).
namespace pelmora::wtexts {

// What screen readers read: the board, its cells by colour index, a cleared
// cell ("%1" what it shows, "%2" its column, "%3" its row), and the chain
// preview ("%1" the chain's colour).
inline const QString BoardName = QStringLiteral("盤面");
inline const std::array<QString, 7> ColourNames{QStringLiteral("黒"), QStringLiteral("青"), QStringLiteral("黄"),
                                                QStringLiteral("緑"), QStringLiteral("紫"), QStringLiteral("赤"),
                                                QStringLiteral("茶")};
// A colour index's name, or otherwise for anything that is not a colour.
inline QString ColourName(int colour, const QString& otherwise)
{
    return colour >= 0 && colour < static_cast<int>(ColourNames.size()) ? ColourNames[static_cast<std::size_t>(colour)]
                                                                         : otherwise;
}
inline const QString ClearedCell = QStringLiteral("消去済み");
// The cell under the cursor whose block the cursor has just cleared: what
// it was ("%1" its colour), true however late a screen reader reads it.
inline const QString JustClearedCell = QStringLiteral("%1を消去");
inline const QString CellName = QStringLiteral("%1、%2列%3行");
inline const QString ChainPreviewName = QStringLiteral("連鎖の色：%1");
inline const QString NoChainColour = QStringLiteral("なし");

} // namespace pelmora::wtexts
