// Renders the tune in FOLDER (BGM.mid, with its SoundFont beside it) as the
// game plays it, and writes one looped pass as the stream the game plays in
// its place. Usage: render_stream FOLDER OUT.flac

#include "TunePasses.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER OUT.flac\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!pelmora::tunestream::RenderStream(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
