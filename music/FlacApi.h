#pragma once

#include <FLAC/stream_decoder.h>

#include <memory>

// libFLAC's decoder, loaded when the shipped tune plays and unloaded when the
// music is switched off, like FluidSynth: a game played in silence never
// maps it, and a machine without it plays the tune through the synth.
namespace pelmora::flac {

#define PELMORA_FLAC_FUNCTIONS(X)                                                                                     \
    X(FLAC__stream_decoder_new) X(FLAC__stream_decoder_delete) X(FLAC__stream_decoder_set_metadata_respond)           \
    X(FLAC__stream_decoder_init_FILE) X(FLAC__stream_decoder_finish) X(FLAC__stream_decoder_process_single)          \
    X(FLAC__stream_decoder_process_until_end_of_metadata) X(FLAC__stream_decoder_seek_absolute)                      \
    X(FLAC__stream_decoder_get_state) X(FLAC__stream_decoder_flush)

struct Api {
    Api() = default;
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

#define PELMORA_FLAC_MEMBER(name) decltype(&::name) name = nullptr;
    PELMORA_FLAC_FUNCTIONS(PELMORA_FLAC_MEMBER)
#undef PELMORA_FLAC_MEMBER
};

// The decoder's functions, loading the library when no one holds it yet.
// Null when it cannot be loaded.
std::shared_ptr<const Api> Acquire();

} // namespace pelmora::flac
