// Plays a MIDI file through the game's music layer offline and writes what
// it sounds like to a 16-bit stereo WAV file, looping as the game does.
// Usage: render_bgm FOLDER SECONDS OUT.wav    (plays FOLDER/BGM.mid)

#include "BgmPlayer.h"
#include "FluidMediaInterface.h"
#include "SubClassModule.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

using namespace pelmora;

// Writes the low bytes of v, lowest first, as WAV requires: 44100 in 4 bytes is 44 AC 00 00 in
// hexadecimal.
static void Put(std::ofstream& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

int main(int argc, char** argv)
{
    // Must exist before the loop below, which delivers posted events through it.
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER SECONDS OUT.wav\n", argv[0]);
        return 2;
    }
    FluidMediaInterface::Options options;
    options.realtimeAudio = false;
    FluidMediaInterface media(options);
    SubClassModule hook(media);
    QObject window;
    hook.HookWindow(&window);
    BgmPlayer player(media, &hook);
    player.Open(argv[1]);
    // The device itself tells whether Open found something to play.
    if (!media.IsOpen()) {
        std::fprintf(stderr, "%s: nothing to play in %s\n", argv[0], argv[1]);
        return 1;
    }
    player.Play();

    const int rate = static_cast<int>(media.SampleRate());
    const long frames = static_cast<long>(std::atof(argv[2]) * rate);
    std::vector<std::int16_t> pcm;
    pcm.reserve(static_cast<std::size_t>(frames) * 2);
    std::vector<float> left(512), right(512);
    // Whole blocks are rendered, so the length is rounded up: one second at 44100 Hz takes 87
    // blocks, or 44544 frames.
    for (long done = 0; done < frames; done += 512) {
        media.Render(left.data(), right.data(), 512);
        QCoreApplication::sendPostedEvents(); // deliver the end of the piece
        // Interleaves left before right. Clamping comes before scaling, so an overshoot flattens
        // at 32767 or -32767 instead of wrapping.
        for (int i = 0; i < 512; ++i)
            for (float s : {left[i], right[i]})
                pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)));
    }
    player.Close();

    std::ofstream out(argv[3], std::ios::binary);
    // Taken from the samples held, not from frames, so that the header agrees with the rounded-up
    // length.
    const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8, plus the samples.
    Put(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    // PCM, two channels, the rate, bytes a second, bytes a frame (2 channels of 2 bytes), bits a
    // sample.
    Put(out, 1, 2);
    Put(out, 2, 2);
    Put(out, static_cast<std::uint32_t>(rate), 4);
    Put(out, static_cast<std::uint32_t>(rate * 4), 4);
    Put(out, 4, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, bytes, 4);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    return out ? 0 : 1;
}
