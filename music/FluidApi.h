#pragma once

#include <fluidsynth.h>

#include <memory>

// FluidSynth, loaded when the music plays rather than when the program
// starts, and unloaded again when it stops: the library and the forty-odd
// libraries it pulls in (sound servers, codecs, GLib) cost a noticeable part
// of the start-up time and several megabytes, which a game played in
// silence never needs.
namespace pelmora::fluid {

#define PELMORA_FLUID_FUNCTIONS(X)                                                                                    \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setint)                 \
    X(fluid_settings_setstr) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)                          \
    X(fluid_synth_all_sounds_off) X(fluid_synth_process) X(fluid_synth_write_float) X(new_fluid_player)              \
    X(delete_fluid_player) X(fluid_player_add_mem) X(fluid_player_set_tick_callback) X(fluid_player_get_total_ticks) \
    X(fluid_player_play) X(fluid_player_stop) X(fluid_player_get_status) X(new_fluid_audio_driver2)                  \
    X(delete_fluid_audio_driver) X(fluid_set_log_function) X(fluid_synth_get_active_voice_count)               \
    X(fluid_synth_set_gain)

struct Api {
    Api() = default;
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

#define PELMORA_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    PELMORA_FLUID_FUNCTIONS(PELMORA_FLUID_MEMBER)
#undef PELMORA_FLUID_MEMBER
};

// The library's functions, loading it when no one holds it yet; it stays
// loaded while any holder is left. Null when it cannot be loaded (the game
// then runs silent).
std::shared_ptr<const Api> Acquire();

// ALSA caches its parsed configuration in a global that only it frees:
// once an ALSA device has been tried, ALSA must never be unloaded, or that
// memory is lost at every load. Called before trying one.
void KeepAlsaLoaded();

} // namespace pelmora::fluid
