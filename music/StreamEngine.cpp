// Decoding the pre-rendered stream: its header, its frames, and the loop.

#include "StreamEngine.h"

#include "EndOfPieceEvent.h"
#include "ReadOnlyOpen.h"
#include "TuneStreamFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace {

using StreamEngine = StreamMediaInterface::Engine;

FLAC__StreamDecoderWriteStatus OnFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                       const FLAC__int32* const buffer[], void* data)
{
    // Runs inside the decoder's calls and appends to pending, which RenderInterleaved then drains.
    // A frame of another shape aborts decoding, because the loop below reads two channels and
    // scales for 16 bits.
    auto* self = static_cast<StreamEngine*>(data);
    const unsigned n = frame->header.blocksize;
    if (frame->header.channels != tunestream::Channels
        || frame->header.bits_per_sample != tunestream::BitsPerSample)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    // Maps 16-bit samples to floats from -1 up to just under 1: -32768 becomes -1.0 and 16384
    // becomes 0.5.
    constexpr float Scale = 1.0f / 32768.0f;
    self->framesThisPass += n;
    const std::size_t at = self->pending.size();
    self->pending.resize(at + 2 * std::size_t(n));
    float* out = self->pending.data() + at;
    for (unsigned i = 0; i < n; ++i) {
        *out++ = float(buffer[0][i]) * Scale;
        *out++ = float(buffer[1][i]) * Scale;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data)
{
    auto* self = static_cast<StreamEngine*>(data);
    // Open checks these four values once the metadata has been read.
    if (block->type == FLAC__METADATA_TYPE_STREAMINFO) {
        const auto& info = block->data.stream_info;
        self->rate = info.sample_rate;
        self->channels = info.channels;
        self->bits = info.bits_per_sample;
        self->totalFrames = info.total_samples;
    } else if (block->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
        const auto& comments = block->data.vorbis_comment;
        const std::size_t nameLength = std::strlen(tunestream::SourceTag);
        // Entries have the form NAME=value with a case-insensitive name, and are bounded by their
        // length. The size test comes before entry[nameLength] is read. If the tag is repeated,
        // the last one with a value wins.
        for (FLAC__uint32 i = 0; i < comments.num_comments; ++i) {
            const std::string_view entry(reinterpret_cast<const char*>(comments.comments[i].entry),
                                         comments.comments[i].length);
            if (entry.size() > nameLength && entry[nameLength] == '='
                && strncasecmp(entry.data(), tunestream::SourceTag, nameLength) == 0)
                self->sourceDigest = std::string(entry.substr(nameLength + 1));
        }
    }
}

// A damaged frame: the decoder would skip to the next one it can read,
// which would be heard as a jump. The stream goes silent instead.
void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
    // Only a flag is set here: Open refuses the stream on it, and RenderInterleaved leaves its
    // loop at the next check.
    static_cast<StreamEngine*>(data)->failed = true;
}

} // namespace

StreamEngine::~Engine()
{
    if (decoder) {
        api->FLAC__stream_decoder_finish(decoder); // closes the file
        api->FLAC__stream_decoder_delete(decoder);
    }
}

std::shared_ptr<StreamEngine> StreamEngine::Open(const std::string& path)
{
    // The file first: without one there is no need for libFLAC.
    const int fd = OpenForReadingNow(path);
    if (fd < 0)
        return nullptr;
    // Checks the open descriptor rather than the path, so the file tested is the one that gets
    // read.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Once this succeeds the FILE owns the descriptor, so the exits before the decoder takes over
    // use fclose instead of close.
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    auto api = flac::Acquire();
    if (!api) {
        std::fclose(file);
        return nullptr;
    }
    auto engine = std::make_shared<StreamEngine>(std::move(api));
    const flac::Api& fl = *engine->api;
    engine->decoder = fl.FLAC__stream_decoder_new();
    if (!engine->decoder) {
        std::fclose(file);
        return nullptr;
    }
    // libFLAC reports only STREAMINFO unless asked, and the request must come before the decoder
    // is initialised.
    fl.FLAC__stream_decoder_set_metadata_respond(engine->decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    // From here the decoder owns the file, and closes it when it goes.
    if (fl.FLAC__stream_decoder_init_FILE(engine->decoder, file, OnFrame, OnMetadata, OnError, engine.get())
            != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || !fl.FLAC__stream_decoder_process_until_end_of_metadata(engine->decoder) || engine->failed)
        return nullptr;
    // A total of 0 means the length is unknown in FLAC; it is refused because the end of each pass
    // is checked against this count.
    if (engine->channels != unsigned(tunestream::Channels) || engine->bits != unsigned(tunestream::BitsPerSample)
        || engine->rate < 8000 || engine->rate > 192000 || engine->totalFrames == 0)
        return nullptr;
    return engine;
}

// Each turn of the loop does one thing: rewind, copy from pending, handle the end of the stream,
// or decode more. Whatever stops it early, the rest of the buffer is filled with silence.
void StreamEngine::RenderInterleaved(float* out, int frames)
{
    std::lock_guard guard(lock);
    const std::size_t wanted = 2 * std::size_t(frames);
    std::size_t done = 0;
    int emptyTurns = 0; // turns around the stream without a sample: a broken stream
    while (done < wanted && !muted && !failed) {
        if (rewind) {
            rewind = false;
            // Must be emptied before the seek, whose first frame lands in pending through OnFrame
            // and is counted in framesThisPass.
            pending.clear();
            played = 0;
            framesThisPass = 0;
            // The decoder hands over the first frame as it seeks.
            if (!api->FLAC__stream_decoder_seek_absolute(decoder, 0))
                failed = true;
            continue;
        }
        if (played < pending.size()) {
            // Leftovers wait for the next call: if a decoded frame holds 4096 samples per channel,
            // pending has 8192 floats, a request for 512 frames takes 1024, and 7168 remain.
            const std::size_t n = std::min(wanted - done, pending.size() - played);
            const float g = gain;
            for (std::size_t i = 0; i < n; ++i)
                out[done + i] = pending[played + i] * g;
            done += n;
            played += n;
            emptyTurns = 0;
            continue;
        }
        pending.clear();
        played = 0;
        if (api->FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM) {
            if (framesThisPass != totalFrames) {
                failed = true; // ended before its header said it would: cut short
                break;
            }
            if (!loop) {
                muted = true; // played once to its end, as asked
                break;
            }
            // Copying any sample resets the count, so a normal loop reaches 1 here. A second end
            // with nothing copied in between would otherwise keep this call spinning with the lock
            // held.
            if (++emptyTurns > 1) {
                failed = true;
                break;
            }
            // endSeen limits this to one event until it is cleared, and stays untouched when there
            // is nobody to notify. postEvent only queues the event, so the receiver does not run
            // inside rendering.
            if (notify && !endSeen.exchange(true))
                QCoreApplication::postEvent(notify, new EndOfPieceEvent(generation));
            wrapped = true;
            // The next turn seeks to the start and goes on filling the same buffer, so the loop
            // adds no gap.
            rewind = true;
            continue;
        }
        // May yield no samples, as when it reaches the end; the next turn then sees the decoder's
        // state.
        if (!api->FLAC__stream_decoder_process_single(decoder))
            failed = true;
    }
    if (failed) {
        // Shared by all engines, so the message appears once per run of the program.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            std::fprintf(stderr, "pelmora: music: the music's stream is damaged; playing in silence\n");
    }
    std::fill(out + done, out + wanted, 0.0f);
}

int StreamEngine::AudioCallback(void* data, int len, int, float*[], int nout, float* out[])
{
    auto* self = static_cast<StreamEngine*>(data);
    if (nout < 2)
        return 0;
    // Reused between calls on the same thread, so memory is allocated only when len outgrows the
    // earlier blocks.
    thread_local std::vector<float> block;
    block.resize(2 * std::size_t(len));
    self->RenderInterleaved(block.data(), len);
    // Splits the interleaved pairs into separate left and right buffers, overwriting what they
    // held.
    for (int i = 0; i < len; ++i) {
        out[0][i] = block[2 * std::size_t(i)];
        out[1][i] = block[2 * std::size_t(i) + 1];
    }
    return 0;
}

} // namespace pelmora
