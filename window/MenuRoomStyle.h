#pragma once

#include <QProxyStyle>

class QMenu;

namespace pelmora {

// Room in a menu for the whole text of every item. At large desktop fonts
// the style draws a row's text in less room than it sizes the row for, and
// cuts the widest item short ("バージョ…(V)", "日付を選んで…D)..."): it
// keeps a column for the keys beside items on every row, but sizes only
// the rows that have a key with it, and draws its check column wider as
// the rows grow higher. Each row is sized with both. (The key column's
// width is known to a row once a row with a key came before it: the first
// item of a menu with keys has one.)
class MenuRoomStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Gives menu the style (one, shared, over the application's own).
    static void Apply(QMenu* menu);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;

private:
    using QProxyStyle::QProxyStyle;
};

} // namespace pelmora
