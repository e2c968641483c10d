// Compiles the game's tune from its score into a Standard MIDI File.
// Usage: compose_bgm SCORE OUT.mid
//        compose_bgm --length SCORE    prints one pass's length in seconds

#include "Score.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// Exits with 2 for a wrong argument count and 1 when reading, compiling or writing fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCORE OUT.mid\n       %s --length SCORE\n", argv[0], argv[0]);
        return 2;
    }
    // Both forms take exactly two arguments, so the first alone tells them apart, and a score
    // cannot itself be named --length.
    const bool length = !std::strcmp(argv[1], "--length");
    const char* score = length ? argv[2] : argv[1];
    std::ifstream in(score);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], score);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (length) {
        const double seconds = pelmora::score::LengthSeconds(text.str());
        if (seconds <= 0) {
            std::fprintf(stderr, "%s: %s holds no piece\n", argv[0], score);
            return 1;
        }
        std::printf("%.2f\n", seconds);
        return 0;
    }
    pelmora::score::Error error;
    const auto midi = pelmora::score::CompileToMidi(text.str(), &error);
    if (midi.empty()) {
        // The length form has returned by now, so argv[1] is the score's path here.
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], error.line, error.message.c_str());
        return 1;
    }
    // Opened only after the score has compiled, so a faulty score leaves an existing OUT.mid as it
    // was. Binary mode keeps the MIDI bytes from being translated.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    return out ? 0 : 1;
}
