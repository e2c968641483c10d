#include "FullScreenSwitch.h"

#include <QWidget>

namespace pelmora {

FullScreenSwitch::FullScreenSwitch(QWidget* window, std::function<void()> changed)
    : QObject(window), window_(window), changed_(std::move(changed))
{
    settle_.setSingleShot(true);
    settle_.setInterval(AnswerWaitMs);
    connect(&settle_, &QTimer::timeout, this, [this] { Changed(); });
}

bool FullScreenSwitch::Wanted() const { return Awaiting() ? wanted_ : window_->isFullScreen(); }

void FullScreenSwitch::Toggle()
{
    const bool full = !Wanted();
    // What to go back to: the window as it was before the player asked for
    // full screen (a state half-way through an earlier request is not it).
    if (full && !Awaiting())
        maximisedBefore_ = window_->isMaximized();
    repeats_ = 0;
    Request(full);
}

void FullScreenSwitch::Leave()
{
    if (Wanted()) {
        repeats_ = 0;
        Request(false);
    }
}

void FullScreenSwitch::Request(bool full)
{
    wanted_ = full;
    settle_.start();
    // Before the window changes, so that what it stores on the change is
    // already the player's choice.
    Changed();
    requesting_ = true;
    if (full) {
        window_->showFullScreen();
    } else {
        window_->showNormal();
        if (maximisedBefore_)
            window_->showMaximized();
    }
    requesting_ = false;
}

void FullScreenSwitch::StateChanged()
{
    if (requesting_)
        return;
    // A report from the compositor: an answer to an earlier request, or a
    // change of its own (its own full-screen key, a kiosk's rule).
    if (Awaiting() && window_->isFullScreen() != wanted_ && repeats_ < MaxRepeats) {
        // Asked again once the platform has taken the report in: while it
        // is still delivering it, it compares the request with the state it
        // had before and may drop it (Qt 6.8 on Wayland).
        ++repeats_;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window_->isFullScreen() != wanted_)
                    Request(wanted_);
            },
            Qt::QueuedConnection);
    } else {
        Changed();
    }
}

void FullScreenSwitch::Changed()
{
    // Full screen is the player's while they ask for it; once the window
    // has left it for good (their Escape, or the compositor's own key), it
    // is no longer theirs.
    if (Awaiting())
        chosen_ = wanted_;
    else if (!window_->isFullScreen())
        chosen_ = false;
    changed_();
}

void FullScreenSwitch::ShowAsLeft(settings::WindowShape shape)
{
    if (shape == settings::WindowShape::Maximized) {
        window_->setWindowState(Qt::WindowMaximized);
    } else if (shape == settings::WindowShape::FullScreen) {
        chosen_ = true;
        window_->setWindowState(Qt::WindowFullScreen);
    }
}

} // namespace pelmora
