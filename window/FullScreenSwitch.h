#pragma once

#include "Settings.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace pelmora {

// F11 and Escape for a top-level window, kept in step with a compositor
// that answers late. A request goes out at once, but the compositor's
// answers to earlier ones may still arrive after it, each reporting a state
// the player has already left; and the platform drops a request that
// matches the state last reported, so quick presses (F11, Escape, F11) can
// leave the window where the player did not ask. While an answer is awaited
// the switch goes by what the player asked, not by what was last reported,
// and asks again when a report differs from it (a few times a press). It
// stops waiting a second after its last request, so a compositor that
// refuses full screen (or never answers) leaves the window as it is.
class FullScreenSwitch final : public QObject {
public:
    // changed runs whenever Wanted() may have changed.
    FullScreenSwitch(QWidget* window, std::function<void()> changed);

    void Toggle(); // F11: full screen or back to before it
    void Leave();  // Escape: back from full screen, when in it or asked for
    // Full screen as last asked while an answer is awaited, else as shown.
    bool Wanted() const;
    bool Awaiting() const { return settle_.isActive(); }
    // To be called on every window state change.
    void StateChanged();
    // Full screen came from the player (F11, or stored from an earlier
    // F11), not from the compositor (a kiosk's rule): only then is it
    // the player's to keep.
    bool Chosen() const { return chosen_; }
    // Before the window is first shown (the state set then is the one it
    // shows in): as it was left, maximised or in the full screen the player
    // chose.
    void ShowAsLeft(settings::WindowShape shape);

    // How long the compositor has to answer a request.
    static constexpr int AnswerWaitMs = 1000;
    // Requests repeated for one press, at most.
    static constexpr int MaxRepeats = 3;

private:
    void Request(bool full);
    void Changed();

    QWidget* window_;
    std::function<void()> changed_;
    QTimer settle_;
    bool wanted_ = false;
    bool requesting_ = false; // inside our own request: its state change is not an answer
    bool maximisedBefore_ = false;
    bool chosen_ = false;
    int repeats_ = 0;
};

} // namespace pelmora
