#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>

namespace pelmora {

class AreaLabel;

// The falling "N Chain!!" caption that announces a chain's end: shown over
// the board in the chain's colour, then falling by a growing step at each
// tick of its timer until it passes the board's bottom, where it hides and
// the timer stops. Nothing ticks while no caption falls.
class ChainCaption : public QObject {
public:
    // moveTo places the label with its top at the given twips of the board.
    ChainCaption(AreaLabel* label, std::function<void(double topTwips)> moveTo, QObject* parent);

    void Announce(int length, int colour);
    // One step of the fall (the timer's tick).
    void Fall();

    QTimer& Timer() { return timer_; }
    double TopTwips() const { return top_; }

private:
    AreaLabel* label_;
    std::function<void(double topTwips)> moveTo_;
    double top_;
    QTimer timer_;
    int fallStep_ = 0;
    std::array<QColor, 11> colours_;
};

} // namespace pelmora
