#pragma once

#include "Deal.h"
#include "Position.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>

namespace pelmora {

// A board as it stands some presses into a path: the blocks not yet
// cleared as the game's tiles, the cleared cells white, the path's next
// block ringed as a hint is, and the player's own press where it left the
// path framed as the keyboard's cursor is. As large as its room, square.
class PathBoard : public QWidget {
    Q_OBJECT

public:
    PathBoard(const DealtBoard& board, bool symbols, QWidget* parent);

    // cleared: the cells cleared so far, [column - 1][row - 1].
    void Show(const std::array<std::array<bool, 10>, 10>& cleared, std::optional<Cell> next,
              std::optional<Cell> own);

    QSize sizeHint() const override { return {300, 300}; }
    QSize minimumSizeHint() const override { return {120, 120}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DealtBoard board_;
    bool symbols_;
    std::array<std::array<bool, 10>, 10> cleared_{};
    std::optional<Cell> next_, own_;
    QImage strip_; // the seven tiles at the cell size last drawn
};

} // namespace pelmora
