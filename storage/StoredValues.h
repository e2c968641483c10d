#pragma once

#include "Settings.h"
#include "StoredFields.h"

#include <chrono>

namespace pelmora {

// The values kept between runs, as the window hands them to the disk: a
// changed value is saved at once, not only at the close (a high score must
// survive the display or the machine going away), off the window's thread,
// and only when it differs from what was handed over last. The mode stored
// is the one the player chose (ModeChosen): a deal that brings its own
// colours (the day's, one from the command line) plays in them without
// changing the mode the next start opens in.
class StoredValues {
public:
    // What is on disk at start-up.
    void Loaded(const StoredFields& fields, const settings::ViewOptions& view);
    // The player chose the mode fields holds: stored from now on.
    void ModeChosen(const StoredFields& fields, const settings::ViewOptions& view);
    // Saved when either differs from what was handed over last; nothing
    // once the window has closed.
    void SaveIfChanged(const StoredFields& fields, const settings::ViewOptions& view);
    // Saved whatever was handed over before, waiting at most lockWait for
    // another copy's lock.
    void SaveNow(const StoredFields& fields, const settings::ViewOptions& view,
                 std::chrono::milliseconds lockWait = settings::PlayLockWait);
    // The close's own save: the last.
    void SaveAtClose(const StoredFields& fields, const settings::ViewOptions& view);
    // Waits, at most bound, until everything handed over is saved.
    bool Flush(std::chrono::milliseconds bound) { return writer_.Flush(bound); }
    // The view as last handed over (or loaded).
    const settings::ViewOptions& View() const { return view_; }
    // The window's shape to keep, from its state: full screen the player did
    // not ask for (a kiosk's compositor imposes it) is not the player's
    // choice, and what was stored stays.
    settings::WindowShape ShapeToKeep(bool fullScreen, bool chosen, bool maximized) const;

private:
    StoredFields WithChosenMode(StoredFields fields) const;

    settings::SettingsWriter writer_;
    StoredFields fields_;
    settings::ViewOptions view_;
    bool closed_ = false;
};

} // namespace pelmora
