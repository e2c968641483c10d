// Writes the part of a General MIDI SoundFont that a MIDI file plays: only
// the presets it selects, within them the zones of the keys it plays, and
// their samples, unchanged.
// Usage: trim_soundfont SOUNDFONT.sf2 MUSIC.mid OUT.sf2

#include "MidiFile.h"
#include "SoundFontSubset.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    using namespace pelmora;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOUNDFONT.sf2 MUSIC.mid OUT.sf2\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> music;
    if (!midi::ReadFile(argv[2], &music) || !midi::IsPlayableMidi(music)) {
        std::fprintf(stderr, "trim_soundfont: %s is not a playable MIDI file\n", argv[2]);
        return 1;
    }
    const auto presets = midi::SoundsUsed(music);
    if (!presets) {
        std::fprintf(stderr, "trim_soundfont: %s selects sounds in ways that cannot be followed\n", argv[2]);
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> whole((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    const auto part = sf2::Subset(whole, *presets, &error);
    if (!part) {
        std::fprintf(stderr, "trim_soundfont: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(part->data()), static_cast<std::streamsize>(part->size()));
    if (!out.flush()) {
        std::fprintf(stderr, "trim_soundfont: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%zu presets, %zu of %zu bytes\n", presets->size(), part->size(), whole.size());
    return 0;
}
