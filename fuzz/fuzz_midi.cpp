// Arbitrary bytes as BGM.mid: opening, playing a little, stopping and
// closing never crash, hang or leak; a file we refuse stays silent.

#include "BgmPlayer.h"
#include "FluidMediaInterface.h"
#include "MidiFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_midi";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;

    {
        QFile f(dir.path() + "/BGM.mid");
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const std::vector<unsigned char> bytes(data, data + size);
    const bool playable = midi::IsPlayableMidi(bytes);
    if (midi::PresetsUsed(bytes) && !playable)
        std::abort(); // only a playable file has presets to speak of

    FluidMediaInterface::Options options;
    options.realtimeAudio = false;
    FluidMediaInterface media(options);
    BgmPlayer player(media, nullptr);
    player.Open(dir.path().toStdString());
    if (media.IsOpen() != playable)
        std::abort();
    player.Play();
    float left[256], right[256];
    for (int i = 0; i < 8; ++i) {
        media.Render(left, right, 256);
        QCoreApplication::sendPostedEvents();
        if (!playable)
            for (int k = 0; k < 256; ++k)
                if (left[k] != 0.0f || right[k] != 0.0f)
                    std::abort();
    }
    player.StopAndRewind();
    player.Close();
    return 0;
}
