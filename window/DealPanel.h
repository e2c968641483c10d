#pragma once

#include <QFont>
#include <QLabel>

namespace pelmora {

// The deal in play on the wall below the chain row: its number or day and
// colours, and after the end the score, the par, whether it was beaten and
// the hints taken, a line each. Its text is never cut: when the lines do
// not fit its box at the layout's size they are drawn smaller until they
// do. A screen reader finds it among the window's other texts, named by
// its text, and reads it again whenever it is visited.
class DealPanel : public QLabel {
    Q_OBJECT

public:
    explicit DealPanel(QWidget* parent);

    // The most room the panel has, logical pixels of its parent (it is as
    // high as its lines), and the size its text has when it fits.
    void SetBox(const QRect& box);
    void SetFullFont(const QFont& font);
    void ShowLines(const QString& text);

private:
    void Fit();
    QRect Needed(const QFont& font) const;

    QRect box_;
    QFont full_;
};

} // namespace pelmora
