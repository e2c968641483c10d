/*
 * Turns a folder's tune into a FLAC stream by playing it offline through the game's own player and
 * hook. RenderStream reads the MIDI bytes, has RecordPasses play two passes on a synth device, and
 * hands the frames between the two recorded ends to WriteStream. The end of a piece arrives as a
 * posted event, so RecordPasses must deliver posted events between blocks, with an application
 * object alive, or the piece would neither restart nor be counted. Positions are counted in
 * frames, while pcm holds two samples for each.
 */
#include "TunePasses.h"

#include "BgmPlayer.h"
#include "MidiFile.h"
#include "SubClassModule.h"
#include "TuneStreamFormat.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelmora::tunestream {

namespace {

// The window stand-in: counts the ends of the piece that reach it.
class EndCounter : public QObject {
public:
    int ends = 0;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == MediaNotifyEvent::EventType())
            ++ends;
    }
};

// FluidSynth's own block: the loop's restart lands on the same frame as in
// a live game that answers at once.
constexpr int Block = 64;

} // namespace

std::int16_t ToSample(float value)
{
    return static_cast<std::int16_t>(std::clamp<long>(std::lround(double(value) * 32768.0), -32768, 32767));
}

Recording RecordPasses(MusicDevice& media, const std::string& folder, int passes, double maxSeconds)
{
    Recording recording;
    SubClassModule hook(media);
    EndCounter window;
    hook.HookWindow(&window);
    BgmPlayer player(media, &hook);
    player.Open(folder);
    if (!media.IsOpen())
        return recording;
    recording.rate = static_cast<int>(media.SampleRate());
    player.Play();
    const auto most = static_cast<std::size_t>(maxSeconds * recording.rate);
    std::vector<float> left(Block), right(Block);
    // Both limits are tested between blocks, so a recording stopped by time can run up to 63
    // frames past most.
    while (recording.Frames() < most && int(recording.passEnds.size()) < passes) {
        media.Render(left.data(), right.data(), Block);
        for (int i = 0; i < Block; ++i) {
            recording.pcm.push_back(ToSample(left[i]));
            recording.pcm.push_back(ToSample(right[i]));
        }
        // Comparing the count around the delivery notes an end at the frame just after the block
        // rendered last, so a multiple of 64.
        const int before = window.ends;
        QCoreApplication::sendPostedEvents(); // the end of the piece, and the hook's restart
        if (window.ends > before)
            recording.passEnds.push_back(recording.Frames());
    }
    player.Close();
    hook.UnhookWindow(&window);
    return recording;
}

bool WriteStream(const std::string& path, int rate, const std::int16_t* pcm, std::size_t frames,
                 const std::vector<unsigned char>& midiBytes, std::string* error)
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder) {
        *error = "no memory for the encoder";
        return false;
    }
    FLAC__StreamMetadata* comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    // With copy false the appended entry's memory passes to comments, and deleting that block
    // frees it too. The encoder only borrows the block, so it must outlive the finish call below.
    bool ok = comments
              && FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, SourceTag,
                                                                                SourceDigest(midiBytes).c_str())
              && FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, /*copy=*/false);
    FLAC__StreamMetadata* blocks[] = {comments};
    ok = ok && FLAC__stream_encoder_set_channels(encoder, Channels)
         && FLAC__stream_encoder_set_bits_per_sample(encoder, BitsPerSample)
         && FLAC__stream_encoder_set_sample_rate(encoder, unsigned(rate))
         // Fixed predictors: every machine decodes the tune for as long as
         // it plays, and these decode a fifth faster than the highest
         // level's (bench_music: 0.79 ms a second of music against 1.00),
         // for a file a tenth larger (5.5 MB).
         && FLAC__stream_encoder_set_compression_level(encoder, 2)
         && FLAC__stream_encoder_set_total_samples_estimate(encoder, frames)
         && FLAC__stream_encoder_set_metadata(encoder, blocks, 1);
    if (ok && FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr)
                  != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        *error = "cannot write " + path;
        ok = false;
    }
    std::vector<FLAC__int32> chunk;
    for (std::size_t at = 0; ok && at < frames;) {
        const std::size_t n = std::min<std::size_t>(4096, frames - at);
        // libFLAC takes 32-bit samples, so each chunk is widened first. The count passed on is n
        // frames, not samples: 10000 frames go out as 4096, 4096 and 1808.
        chunk.assign(pcm + 2 * at, pcm + 2 * (at + n));
        ok = FLAC__stream_encoder_process_interleaved(encoder, chunk.data(), unsigned(n));
        at += n;
    }
    // Finishing is tried even after a failure; the test of ok then keeps the earlier reason.
    if (!FLAC__stream_encoder_finish(encoder) && ok) {
        *error = "cannot finish " + path;
        ok = false;
    }
    // Gives a reason for the steps that set none of their own, which relies on the caller passing
    // in an empty error.
    if (!ok && error->empty())
        *error = "cannot encode the stream";
    FLAC__stream_encoder_delete(encoder);
    if (comments)
        FLAC__metadata_object_delete(comments);
    return ok;
}

bool RenderStream(const std::string& folder, const std::string& out, std::string* error)
{
    std::vector<unsigned char> midiBytes;
    if (!midi::ReadFile(BgmPlayer::MusicPath(folder), &midiBytes)) {
        *error = "cannot read " + BgmPlayer::MusicPath(folder);
        return false;
    }
    MusicDevice::Options options;
    options.synth.realtimeAudio = false;
    options.streams = false;
    MusicDevice synth(options);
    // The piece is at most a few minutes long.
    const Recording two = RecordPasses(synth, folder, 2, 600.0);
    // Fewer than two ends means that the time ran out or the device opened nothing.
    if (two.passEnds.size() != 2) {
        *error = "the synth did not play two passes of " + BgmPlayer::MusicPath(folder);
        return false;
    }
    // With ends at frames 6400 and 12800, the pass starts at pcm index 12800 and is 6400 frames
    // long.
    const std::size_t first = two.passEnds[0], second = two.passEnds[1];
    return WriteStream(out, two.rate, two.pcm.data() + 2 * first, second - first, midiBytes, error);
}

} // namespace pelmora::tunestream
