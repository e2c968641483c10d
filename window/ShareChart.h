#pragma once

#include "Records.h"

#include <QWidget>

#include <vector>

namespace pelmora {

// The last finished games of a mode as a small chart: each game's share
// of the par, oldest at the left, those a hint helped marked apart and
// left out of the average, the par's own 100 % and the average as lines.
// A screen reader reads the same as words (WordsOf), its description.
class ShareChart : public QWidget {
    Q_OBJECT

public:
    ShareChart(std::vector<records::Game> recent, QWidget* parent);

    // The last, the average and the best share, and the trend, in words.
    static QString WordsOf(const records::ShareHistory& history);

    QSize sizeHint() const override { return {380, 130}; }
    QSize minimumSizeHint() const override { return {220, 90}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<records::Game> recent_;
    records::ShareHistory history_;
};

} // namespace pelmora
