#pragma once

#include "PathWalk.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

namespace pelmora {

class PathBoard;

// The best found path of a deal, stepped through on a board of its own:
// forward and back a press at a time, to either end, to where the player's
// game left it, or on its own at a steady pace; the path's score and chain
// as they build beside the player's score after as many presses. Every
// step is said to a screen reader; the keys work as the buttons do
// (Left, Right, Home, End, Space to play or pause, J to where the game
// left the path).
class PathView : public QDialog {
    Q_OBJECT

public:
    // speak: what a screen reader is to hear.
    PathView(PathWalk walk, bool symbols, std::function<void(const QString&)> speak, QWidget* parent);

    // How many of the path's presses are shown made (0: the deal).
    int Step() const { return step_; }
    void ShowStep(int step);
    void Forward() { ShowStep(step_ + 1); }
    void Back() { ShowStep(step_ - 1); }
    void Play();
    void Pause();
    bool Playing() const { return pace_.isActive(); }
    // The step before the player's own press where the game left the path.
    void ToWhereTheGameLeft();

    // What is shown of the step, in words: the step, the scores, and the
    // press just made; and where the game left the path.
    QString StepText() const;
    QString SummaryText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PathWalk walk_;
    std::function<void(const QString&)> speak_;
    int step_ = 0;
    QTimer pace_;
    PathBoard* board_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* stepLabel_ = nullptr;
    QPushButton* play_ = nullptr;
};

} // namespace pelmora
