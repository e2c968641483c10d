#pragma once

// The synth and player behind FluidMediaInterface, shared between the
// window's thread and the audio output's: private to the music library.

#include "EndOfPieceEvent.h"
#include "FluidApi.h"
#include "FluidMediaInterface.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pelmora {

struct FluidMediaInterface::Engine {
    // Declared first, so it goes last: the library stays loaded until the
    // synth below is gone.
    std::shared_ptr<const fluid::Api> fl;

    std::mutex lock;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    // Where the end of the piece is reported; null once the device is
    // closed, so that an output that outlives it reports nothing.
    QObject* notify = nullptr;

    // Which play a notification belongs to; a later play or a stop makes
    // older notifications stale.
    std::atomic<int> generation{0};
    std::atomic<bool> endSeen{false};
    std::atomic<bool> muted{true};

    int totalTicks = 0; // of the player's file, once known

    explicit Engine(std::shared_ptr<const fluid::Api> api) : fl(std::move(api)) {}

    ~Engine()
    {
        DeletePlayerLocked();
        if (synth)
            fl->delete_fluid_synth(synth);
        if (settings)
            fl->delete_fluid_settings(settings);
    }

    void DeletePlayerLocked()
    {
        if (!player)
            return;
        fl->fluid_player_stop(player);
        fl->delete_fluid_player(player);
        player = nullptr;
    }

    void StopLocked()
    {
        ++generation; // an end reported for the stopped play is stale
        muted = true; // silent at once, also the reverb's tail
        if (player)
            fl->fluid_player_stop(player);
        if (synth)
            fl->fluid_synth_all_sounds_off(synth, -1);
    }

    bool NewPlayerLocked(const std::vector<unsigned char>& midi)
    {
        totalTicks = 0;
        player = fl->new_fluid_player(synth);
        if (!player)
            return false;
        // A fresh player from the bytes in memory starts cleanly at the
        // first note every time, which seeking an old one back to zero does
        // not. The player copies the bytes.
        if (fl->fluid_player_add_mem(player, midi.data(), midi.size()) != FLUID_OK) {
            DeletePlayerLocked();
            return false;
        }
        fl->fluid_player_set_tick_callback(player, &Engine::OnTick, this);
        return true;
    }

    // On the audio thread, under the lock, once per rendered block.
    static int OnTick(void* data, int tick)
    {
        auto* self = static_cast<Engine*>(data);
        // The length walks every event of the file: ask once per player,
        // as soon as the player has loaded the file, not at every block.
        if (self->totalTicks <= 0 && self->player)
            self->totalTicks = self->fl->fluid_player_get_total_ticks(self->player);
        const int total = self->totalTicks;
        if (self->notify && total > 0 && tick >= total && !self->endSeen.exchange(true))
            QCoreApplication::postEvent(self->notify, new EndOfPieceEvent(self->generation));
        return FLUID_OK;
    }

    // On the output's thread: interleaved stereo.
    void RenderInterleaved(float* out, int frames)
    {
        std::lock_guard guard(lock);
        fl->fluid_synth_write_float(synth, frames, out, 0, 2, out, 1, 2);
        if (muted)
            std::fill(out, out + 2 * frames, 0.0f);
    }

    // On the audio thread of a FluidSynth driver.
    static int AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[])
    {
        auto* self = static_cast<Engine*>(data);
        std::lock_guard guard(self->lock);
        const int result = self->fl->fluid_synth_process(self->synth, len, nfx, fx, nout, out);
        if (self->muted)
            for (int i = 0; i < nout; ++i)
                std::fill(out[i], out[i] + len, 0.0f);
        return result;
    }
};

} // namespace pelmora
