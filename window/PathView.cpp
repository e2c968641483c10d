/*
 * Shows a path press by press, with buttons, keys and a timer to move through it. Moves end in
 * ShowStep, which sets the board, the step's text, its accessible name and the spoken words
 * together, so they cannot disagree. The walk itself is only read; the state that changes is the
 * current step and whether the timer runs.
 */
#include "PathView.h"

#include "OwnLook.h"
#include "PathBoard.h"
#include "WindowTexts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pelmora {

PathView::PathView(PathWalk walk, bool symbols, std::function<void(const QString&)> speak, QWidget* parent)
    : QDialog(parent), walk_(std::move(walk)), speak_(std::move(speak))
{
    setObjectName(QStringLiteral("PathView"));
    setWindowTitle(wtexts::PathTitle);
    GiveOwnLook(this);

    auto* layout = new QVBoxLayout(this);
    // Reads walk_, as the constructor's parameter has already been moved from.
    summary_ = new QLabel(SummaryText(), this);
    summary_->setObjectName(QStringLiteral("PathSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    board_ = new PathBoard(walk_.Board(), symbols, this);
    layout->addWidget(board_, 1);
    stepLabel_ = new QLabel(this);
    stepLabel_->setObjectName(QStringLiteral("PathStep"));
    stepLabel_->setWordWrap(true);
    layout->addWidget(stepLabel_);

    // Two rows of four: narrow enough for a small screen at a large scale.
    auto* buttons = new QGridLayout;
    int placed = 0;
    const auto button = [&](const char* name, const QString& caption, auto handler) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // QDialog would otherwise pick a default button, and Enter would press it from elsewhere
        // in the dialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        // Slots fill row by row: the fifth button, with placed at 4, goes to row 1, column 0.
        buttons->addWidget(b, placed / 4, placed % 4);
        ++placed;
        return b;
    };
    button("PathFirst", wtexts::PathFirst, [this] { ShowStep(0); });
    button("PathBack", wtexts::PathBack, [this] { Back(); });
    button("PathForward", wtexts::PathForward, [this] { Forward(); });
    button("PathLast", wtexts::PathLast, [this] { ShowStep(int(walk_.Path().size())); });
    play_ = button("PathPlay", wtexts::PathPlay, [this] { Playing() ? Pause() : Play(); });
    if (walk_.LeftAt())
        button("PathWhereLeft", wtexts::PathWhereLeft, [this] { ToWhereTheGameLeft(); });
    // Close takes slot 7, the end of the second row, whether or not PathWhereLeft filled slot 5.
    placed = 7;
    button("PathClose", wtexts::RecordsClose, [this] { accept(); });
    layout->addLayout(buttons);

    // A steady pace, and only while playing: nothing ticks otherwise.
    pace_.setInterval(wtexts::PathPace);
    connect(&pace_, &QTimer::timeout, this, [this] {
        Forward();
        if (step_ >= int(walk_.Path().size()))
            Pause();
    });
    // Within the screen's room (a frame and a title bar kept free).
    if (const QScreen* screen = parent ? parent->screen() : this->screen())
        resize(sizeHint().boundedTo(screen->availableGeometry().size() - QSize(16, 48)));

    // Opened, the whole is said by the window; the steps from here on.
    auto speakLater = std::exchange(speak_, nullptr);
    ShowStep(0);
    speak_ = std::move(speakLater);
    // With the focus on the board, Space plays and pauses at once instead of pressing a button.
    board_->setFocus();
}

// A step is the number of presses made, and so also the index of the next one: 0 is the untouched
// board, the path's size the finished one. Out-of-range steps are clamped.
void PathView::ShowStep(int step)
{
    step_ = std::clamp(step, 0, int(walk_.Path().size()));
    // Rebuilt from the first press each time, so that jumping backwards works the same as going
    // forwards.
    std::array<std::array<bool, 10>, 10> cleared{};
    for (int i = 0; i < step_; ++i) {
        const Cell& c = walk_.Path()[std::size_t(i)].cell;
        cleared[std::size_t(c.column - 1)][std::size_t(c.row - 1)] = true;
    }
    // There is no next block after the last press, and the player's own is set only at the step
    // where the game left the path.
    std::optional<Cell> next, own;
    if (step_ < int(walk_.Path().size()))
        next = walk_.Path()[std::size_t(step_)].cell;
    // At the press where the game left the path, the player's own is shown too.
    if (walk_.LeftAt() && int(*walk_.LeftAt()) == step_)
        own = walk_.Played()[std::size_t(step_)].cell;
    board_->Show(cleared, next, own);
    const QString words = StepText();
    stepLabel_->setText(words);
    board_->setAccessibleName(words);
    if (speak_)
        speak_(words);
}

void PathView::Play()
{
    // At the end there is nothing left to play, and the timer's handler would pause again on its
    // first tick.
    if (step_ >= int(walk_.Path().size()))
        ShowStep(0); // from the start again
    pace_.start();
    play_->setText(wtexts::PathPause);
}

void PathView::Pause()
{
    pace_.stop();
    play_->setText(wtexts::PathPlay);
}

// The J key comes here even when there is no such button; without a departure from the path it
// does nothing.
void PathView::ToWhereTheGameLeft()
{
    if (const auto at = walk_.LeftAt())
        ShowStep(int(*at));
}

QString PathView::StepText() const
{
    const int total = int(walk_.Path().size());
    QString text = wtexts::PathStepOf.arg(step_).arg(total);
    if (step_ > 0) {
        // The press just made, one before the step's index: step 3 describes entry 2.
        const PressOutcome& made = walk_.Path()[std::size_t(step_ - 1)];
        text += wtexts::PathStepPress.arg(made.cell.column)
                    .arg(made.cell.row)
                    .arg(wtexts::ColourName(made.colour, QString()))
                    .arg(made.chainLength)
                    .arg(made.score);
    }
    if (!walk_.Played().empty())
        text += wtexts::PathStepYours.arg(walk_.ScoreBefore(std::size_t(step_)));
    // LeftAt must index an entry in both lists, as the player's press and the path's are read at
    // the same position.
    if (walk_.LeftAt() && int(*walk_.LeftAt()) == step_) {
        const Cell& yours = walk_.Played()[std::size_t(step_)].cell;
        const Cell& path = walk_.Path()[std::size_t(step_)].cell;
        text += wtexts::PathStepLeftHere.arg(path.column).arg(path.row).arg(yours.column).arg(yours.row);
    }
    return text;
}

// The par is the score held by the path's last press, or 0 for an empty path. The order of the
// tests matters: a departure is reported first, and an empty game is ruled out before the lengths
// are compared, or it would count as following the path.
QString PathView::SummaryText() const
{
    const int par = walk_.Path().empty() ? 0 : walk_.Path().back().score;
    QString text = wtexts::PathSummaryPar.arg(par);
    // LeftAt counts from 0 and the text from 1: index 4 is shown as press 5.
    if (const auto at = walk_.LeftAt())
        return text + wtexts::PathSummaryLeft.arg(*at + 1).arg(walk_.ScoreBefore(*at));
    if (walk_.Played().empty())
        return text;
    if (walk_.Played().size() >= walk_.Path().size())
        return text + wtexts::PathSummaryFollowed;
    return text + wtexts::PathSummaryFollowedSoFar.arg(walk_.Played().size());
}

// Keys not handled here go to QDialog, which keeps its own behaviour, such as closing on Escape.
void PathView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right: Forward(); break;
    case Qt::Key_Left: Back(); break;
    case Qt::Key_Home: ShowStep(0); break;
    case Qt::Key_End: ShowStep(int(walk_.Path().size())); break;
    case Qt::Key_J: ToWhereTheGameLeft(); break;
    case Qt::Key_Space:
        if (focusWidget() != board_) {
            QDialog::keyPressEvent(event); // a focused button takes its own Space
            return;
        }
        Playing() ? Pause() : Play();
        break;
    default: QDialog::keyPressEvent(event); return;
    }
    // Reached only by the keys handled above; those passed to QDialog return earlier and keep the
    // acceptance it gave them.
    event->accept();
}

} // namespace pelmora
