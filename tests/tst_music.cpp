// The background music: the commands each event sends, the loop through the
// window hook, and real audio rendered offline, both ways the game plays a
// piece: through real FluidSynth, and from a stream rendered from it (the
// way the shipped tune plays). Every test runs both ways.

#include "BgmPlayer.h"
#include "DenseMidi.h"
#include "FluidMediaInterface.h"
#include "MusicDevice.h"
#include "TunePasses.h"
#include "TuneStreamFormat.h"
#include "MidiFile.h"
#include "Score.h"
#include "Settings.h"
#include "SubClassModule.h"
#include "WindowFixture.h"
#include "MusicHook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <sys/stat.h>
#include <fstream>

using namespace pelmora;
using namespace pelmora::testing;
using Texts = std::vector<std::string>;

Q_DECLARE_METATYPE(Texts)

namespace {

// Records each command's text and where its notification would go.
class RecordingMedia : public MediaInterface {
public:
    void Send(const MediaCommand& command, QObject* callback) override
    {
        texts.push_back(command.Text());
        callbacks.push_back(callback);
        paths.push_back(command.path);
    }
    Texts texts;
    std::vector<QObject*> callbacks;
    std::vector<std::string> paths;
};

// A window stand-in that counts the events reaching it.
class CountingObject : public QObject {
public:
    int notifications = 0;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == MediaNotifyEvent::EventType())
            ++notifications;
    }
};


// One bar at 240 quarters a minute: a loud chord for the first quarter,
// then rests. One second long.
const char* TestPiece = R"(
tempo 240
pattern ping = [c5 e5 g5]/4 r/4 r/2 |
track p channel 0 program 0 volume 127 velocity 127
play p ping
)";

std::vector<unsigned char> Compile(const char* text)
{
    score::Error error;
    auto bytes = score::CompileToMidi(text, &error);
    if (bytes.empty())
        qFatal("score: %d: %s", error.line, error.message.c_str());
    return bytes;
}

void WriteFile(const QString& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Which way this run plays a piece that has a stream beside it.
bool Streams()
{
    QFETCH_GLOBAL(bool, streams);
    return streams;
}

MusicDevice::Options Offline()
{
    MusicDevice::Options o;
    o.synth.realtimeAudio = false;
    o.streams = Streams();
    return o;
}

// Renders seconds of audio, delivering notifications between blocks as the
// event loop would; returns the RMS of each 10 ms window.
std::vector<double> RenderEnvelope(MusicDevice& media, double seconds)
{
    const int rate = static_cast<int>(media.SampleRate());
    const int window = rate / 100;
    std::vector<float> l(window), r(window);
    std::vector<double> envelope;
    for (int i = 0; i < std::lround(seconds * 100); ++i) {
        // 10 ms in 64-frame blocks, as FluidSynth renders anyway.
        media.Render(l.data(), r.data(), window);
        QCoreApplication::sendPostedEvents();
        double sum = 0;
        for (int k = 0; k < window; ++k)
            sum += l[k] * l[k] + r[k] * r[k];
        envelope.push_back(std::sqrt(sum / (2 * window)));
    }
    return envelope;
}

double Mean(const std::vector<double>& e, double from, double to)
{
    double sum = 0;
    int n = 0;
    for (int i = std::lround(from * 100); i < std::lround(to * 100) && i < int(e.size()); ++i, ++n)
        sum += e[i];
    return n ? sum / n : 0;
}

} // namespace

class MusicTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void commandTexts_data();
    void commandTexts();
    void windowProcRestartsOnlyOnSuccessfulEndOfOurDevice_data();
    void windowProcRestartsOnlyOnSuccessfulEndOfOurDevice();
    void whoSendsWhat();
    void playableMidi_data();
    void playableMidi();
    void ourPieceIsPlayable();
    void rendersSoundAndStopsWithin100ms();
    void theVolumeScalesWhatIsPlayingAtOnce();
    void loopsFromTheBeginningThroughTheWindow();
    void switchingOffAndOnRestartsThePiece();
    void brokenMusicFilesLeaveTheGameSilentAndPlayable_data();
    void brokenMusicFilesLeaveTheGameSilentAndPlayable();
    void noAudioDeviceDoesNotHoldUpStartUp();
    void closingWhilePlayingManyTimes();
    void theDensestAcceptedFileSoundsWithinItsVoices();
    void onlyAStreamOfTheFilesOwnBytesPlays_data();
    void onlyAStreamOfTheFilesOwnBytesPlays();
    void theTunesStreamSoundsAsTheSynthOverItsLoop();

private:
    // The test piece, with its stream beside it: the run's way plays it.
    QString Piece() const { return dir_.path(); }
    // The same piece without a stream: always the synth.
    QString PieceAlone() const { return alone_.path(); }

    QTemporaryDir dir_, alone_;
};

void MusicTest::initTestCase_data()
{
    QTest::addColumn<bool>("streams");
    QTest::newRow("synth") << false;
    QTest::newRow("stream") << true;
}

void MusicTest::initTestCase()
{
    QVERIFY(!FluidMediaInterface::FindSoundFont().empty());
    for (const QString& folder : {dir_.path(), alone_.path()})
        WriteFile(folder + "/BGM.mid", Compile(TestPiece));
    std::string error;
    QVERIFY2(tunestream::RenderStream(dir_.path().toStdString(), dir_.path().toStdString() + "/BGM.flac", &error),
             error.c_str());
}

void MusicTest::init()
{
    QFile::remove(settings::SettingsFilePath());
}

void MusicTest::commandTexts_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::newRow("root folder: one slash") << "/" << "/BGM.mid";
    QTest::newRow("folder without slash") << "/opt/pelmora" << "/opt/pelmora/BGM.mid";
    QTest::newRow("folder with slash") << "/opt/pelmora/" << "/opt/pelmora/BGM.mid";
    QTest::newRow("spaces, quotes, Japanese") << "/tmp/a \" alias x/ゲーム" << "/tmp/a \" alias x/ゲーム/BGM.mid";
}

void MusicTest::commandTexts()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    RecordingMedia media;
    BgmPlayer player(media, nullptr);
    player.Open(folder.toStdString());
    // The path travels as data; the text is only its readable record.
    QCOMPARE(QString::fromStdString(media.paths.at(0)), path);
    QCOMPARE(QString::fromStdString(media.texts.at(0)), "open \"" + path + "\" alias gamebgm");
}

void MusicTest::windowProcRestartsOnlyOnSuccessfulEndOfOurDevice_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("device");
    QTest::addColumn<Texts>("expected");
    const Texts restart{"seek gamebgm to start", "play gamebgm notify"};
    QTest::newRow("successful, our device") << 1 << 1 << restart;
    QTest::newRow("superseded") << 2 << 1 << Texts{};
    QTest::newRow("aborted") << 4 << 1 << Texts{};
    QTest::newRow("failure") << 8 << 1 << Texts{};
    QTest::newRow("another device") << 1 << 2 << Texts{};
}

void MusicTest::windowProcRestartsOnlyOnSuccessfulEndOfOurDevice()
{
    QFETCH(int, flag);
    QFETCH(int, device);
    QFETCH(Texts, expected);
    RecordingMedia media;
    SubClassModule hook(media);
    CountingObject window;
    hook.HookWindow(&window);
    MediaNotifyEvent notify(flag, device);
    QCoreApplication::sendEvent(&window, &notify);
    QCOMPARE(media.texts, expected);
    if (!expected.empty())
        QCOMPARE(media.callbacks.back(), &window);
    // Every event goes on to the window unchanged.
    QCOMPARE(window.notifications, 1);

    hook.UnhookWindow(&window);
    media.texts.clear();
    QCoreApplication::sendEvent(&window, &notify);
    QVERIFY(media.texts.empty());
    QCOMPARE(window.notifications, 2);
}

// The whole table of who sends what, through the real window and rules.
void MusicTest::whoSendsWhat()
{
    RecordingMedia media;
    SubClassModule subClass(media);
    BgmPlayer player(media, &subClass);
    MusicHook hook(subClass);
    MessageBox::SetUnattended(true);
    Keepers keepers;
    auto window = std::make_unique<TarvikFrm>(player, keepers, &hook, std::make_unique<ScriptedRandom>(std::vector<int>{2}, 6));
    window->show();
    auto step = [&](auto action) {
        media.texts.clear();
        media.callbacks.clear();
        action();
        return media.texts;
    };
    const QString folder = QCoreApplication::applicationDirPath();
    QCOMPARE(media.texts, Texts{"open \"" + folder.toStdString() + "/BGM.mid\" alias gamebgm"});

    QCOMPARE(step([&] { window->GameStart_Click(); }), Texts{"play gamebgm notify"});
    QCOMPARE(media.callbacks.back(), window.get());
    QCOMPARE(step([&] { window->BGMMenu_Click(); }), (Texts{"stop gamebgm", "seek gamebgm to start"}));
    QCOMPARE(step([&] { window->BGMMenu_Click(); }), Texts{"play gamebgm notify"});
    QCOMPARE(step([&] {
                 MediaNotifyEvent end(MediaNotifyEvent::Successful, 1);
                 QCoreApplication::sendEvent(window.get(), &end);
             }),
             (Texts{"seek gamebgm to start", "play gamebgm notify"}));
    // Game completed (music on or off): stop and rewind.
    QCOMPARE(step([&] {
                 MessageBox::SetNextAnswer(MessageBox::Ok);
                 for (int c = 1; c <= 10; ++c)
                     for (int i = 0; i < 10; ++i)
                         window->core().PressCell((c - 1) * 30 + 15, (c % 2 ? i : 9 - i) * 30 + 15);
             }),
             (Texts{"stop gamebgm", "seek gamebgm to start"}));
    QCOMPARE(step([&] { window->BGMMenu_Click(); }), Texts{}); // off, no game: nothing
    QCOMPARE(step([&] { window->GameStart_Click(); }), Texts{});
    QCOMPARE(step([&] { window->BGMMenu_Click(); }), Texts{"play gamebgm notify"});
    QCOMPARE(step([&] { window->close(); }), (Texts{"stop gamebgm", "close gamebgm"}));
    // After the hook is gone, an end notification restarts nothing.
    QCOMPARE(step([&] {
                 MediaNotifyEvent end(MediaNotifyEvent::Successful, 1);
                 QCoreApplication::sendEvent(window.get(), &end);
             }),
             Texts{});
}

void MusicTest::playableMidi_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("playable");
    const auto good = Compile(TestPiece);
    const QByteArray whole(reinterpret_cast<const char*>(good.data()), qsizetype(good.size()));
    QTest::newRow("whole") << whole << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("header only") << whole.left(14) << false;
    QTest::newRow("cut in half") << whole.left(whole.size() / 2) << false;
    QTest::newRow("one byte short") << whole.left(whole.size() - 1) << false;
    QByteArray noEnd = whole;
    noEnd[noEnd.size() - 2] = 0x01; // end-of-track turned into another meta event
    QTest::newRow("no end of track") << noEnd << false;
    QByteArray hugeLength = whole;
    hugeLength[18] = char(0x7F); // first track claims ~2 GB
    QTest::newRow("track longer than the file") << hugeLength << false;
    std::mt19937 rng(3);
    QByteArray random;
    for (int i = 0; i < 2000; ++i)
        random.append(char(rng()));
    QTest::newRow("random bytes") << random << false;
    QTest::newRow("random bytes after a real header") << whole.left(14) + random << false;
}

void MusicTest::playableMidi()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, playable);
    const std::vector<unsigned char> v(bytes.begin(), bytes.end());
    QCOMPARE(midi::IsPlayableMidi(v), playable);
}

void MusicTest::ourPieceIsPlayable()
{
    // The game's own tune, as the build wrote it beside the executable.
    std::vector<unsigned char> bytes;
    QVERIFY(midi::ReadFile(PELMORA_BUILT_BGM, &bytes));
    QVERIFY(midi::IsPlayableMidi(bytes));
    std::ifstream in(PELMORA_BGM_SCORE);
    std::stringstream text;
    text << in.rdbuf();
    const double seconds = score::LengthSeconds(text.str());
    QVERIFY2(seconds >= 60 && seconds <= 120, qPrintable(QString::number(seconds)));

    MusicDevice media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(QFileInfo(PELMORA_BUILT_BGM).absolutePath().toStdString());
    QVERIFY(media.IsOpen());
    QCOMPARE(media.PlaysStream(), Streams()); // the build rendered the tune's stream beside it
    player.Play();
    // Heard at once: sound in the first 50 ms, and no near-silent stretch
    // in the first seconds.
    const auto e = RenderEnvelope(media, 3.0);
    QVERIFY(Mean(e, 0.0, 0.05) > 0.01);
    for (double t = 0; t < 2.9; t += 0.1)
        QVERIFY2(Mean(e, t, t + 0.1) > 0.005, qPrintable(QString("quiet at %1 s").arg(t)));
}

void MusicTest::rendersSoundAndStopsWithin100ms()
{
    MusicDevice media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(Piece().toStdString());
    QVERIFY(media.IsOpen());
    QCOMPARE(media.PlaysStream(), Streams());
    QVERIFY(Mean(RenderEnvelope(media, 0.2), 0, 0.2) < 1e-5); // nothing before Play
    player.Play();
    const auto playing = RenderEnvelope(media, 0.2);
    QVERIFY(Mean(playing, 0.0, 0.2) > 0.02);
    player.StopAndRewind();
    const auto stopped = RenderEnvelope(media, 0.5);
    QVERIFY(Mean(stopped, 0.1, 0.5) < 1e-4);
}

// The same stretch of the piece, rendered at full volume and again with the
// volume changed while it plays: half as loud from the next block on, and
// silent at 0, the piece going on; a synth brought up later starts there.
void MusicTest::theVolumeScalesWhatIsPlayingAtOnce()
{
    const auto render = [&](int volumeAfter, int volumeBefore) {
        MusicDevice media(Offline());
        BgmPlayer player(media, nullptr);
        player.SetVolume(volumeBefore);
        player.Open(Piece().toStdString());
        player.Play();
        RenderEnvelope(media, 0.05);
        player.SetVolume(volumeAfter);
        return RenderEnvelope(media, 0.8);
    };
    const auto full = render(100, 100), half = render(50, 100), off = render(0, 100), later = render(50, 50);
    const double loud = Mean(full, 0.01, 0.2);
    QVERIFY(loud > 0.02);
    QVERIFY2(std::abs(Mean(half, 0.01, 0.2) / loud - 0.5) < 0.02, qPrintable(QString::number(Mean(half, 0.01, 0.2) / loud)));
    QVERIFY(Mean(off, 0.5, 0.8) < loud / 100); // the reverb's last tail, under -40 dB
    QVERIFY(std::abs(Mean(later, 0.01, 0.2) / loud - 0.5) < 0.02);
}

void MusicTest::loopsFromTheBeginningThroughTheWindow()
{
    MusicDevice media(Offline());
    SubClassModule subClass(media);
    BgmPlayer player(media, &subClass);
    MusicHook hook(subClass);
    MessageBox::SetUnattended(true);
    // The real window, hooked, with the program folder pointed at the test
    // piece: the end-of-piece event passes through the window's hook.
    Keepers keepers;
    TarvikFrm window(player, keepers, &hook);
    player.Close();
    player.Open(Piece().toStdString());
    QVERIFY(media.IsOpen());
    window.GameStart_Click();
    const auto e = RenderEnvelope(media, 4.2);
    for (int loop = 0; loop < 4; ++loop) {
        // Loud at the start of each loop, quiet before its end.
        QVERIFY2(Mean(e, loop + 0.02, loop + 0.2) > 0.02, qPrintable(QString("loop %1 start").arg(loop)));
        QVERIFY2(Mean(e, loop + 0.7, loop + 0.95) < Mean(e, loop + 0.02, loop + 0.2) / 10,
                 qPrintable(QString("loop %1 end").arg(loop)));
    }
    window.close();
}

void MusicTest::switchingOffAndOnRestartsThePiece()
{
    MusicDevice media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(Piece().toStdString());
    player.Play();
    RenderEnvelope(media, 0.6); // into the quiet part
    player.StopAndRewind();
    player.Play();
    const auto again = RenderEnvelope(media, 0.3);
    QVERIFY(Mean(again, 0.02, 0.2) > 0.02); // the opening chord, again
    // Without a rewind, Play goes on where it was: no opening chord.
    player.Stop();
    RenderEnvelope(media, 0.2);
    player.StopAndRewind();
    player.Play();
    RenderEnvelope(media, 0.6);
    player.Stop();
    player.Play();
    const auto resumed = RenderEnvelope(media, 0.2);
    QVERIFY(Mean(resumed, 0.02, 0.2) < 0.01);
}

void MusicTest::brokenMusicFilesLeaveTheGameSilentAndPlayable_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "missing": no file at all
    const auto good = Compile(TestPiece);
    const QByteArray whole(reinterpret_cast<const char*>(good.data()), qsizetype(good.size()));
    QByteArray random;
    std::mt19937 rng(11);
    for (int i = 0; i < 5000; ++i)
        random.append(char(rng()));
    QTest::newRow("missing") << QByteArray("missing");
    QTest::newRow("zero length") << QByteArray();
    QTest::newRow("truncated") << whole.left(whole.size() * 2 / 3);
    QTest::newRow("random bytes") << random;
}

void MusicTest::brokenMusicFilesLeaveTheGameSilentAndPlayable()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    if (bytes != "missing") {
        QFile f(folder.path() + "/BGM.mid");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    MusicDevice media(Offline());
    SubClassModule subClass(media);
    BgmPlayer player(media, &subClass);
    MusicHook hook(subClass);
    MessageBox::SetUnattended(true);
    Keepers keepers;
    TarvikFrm window(player, keepers, &hook, std::make_unique<SeededRandom>(5));
    player.Open(folder.path().toStdString());
    QVERIFY(!media.IsOpen());
    window.GameStart_Click();
    window.core().PressCell(15, 15);
    QCOMPARE(window.core().GetClearedCount(), 1);
    const auto e = RenderEnvelope(media, 0.3);
    QCOMPARE(Mean(e, 0, 0.3), 0.0);
    window.BGMMenu_Click();
    window.BGMMenu_Click();
    window.close();
}

void MusicTest::noAudioDeviceDoesNotHoldUpStartUp()
{
    // This machine has no sound server and no sound card: the live driver
    // fails at once and the device stays usable, silently.
    QElapsedTimer clock;
    clock.start();
    MusicDevice::Options options;
    options.streams = Streams();
    MusicDevice media(options);
    BgmPlayer player(media, nullptr);
    player.Open(Piece().toStdString());
    player.Play();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(media.IsOpen());
    QCOMPARE(media.PlaysStream(), Streams());
    QVERIFY(Streams() ? media.Stream().DecoderReady() : media.Synth().SynthReady());
    QVERIFY(!media.HasAudioOutput()); // no device: silent, and no thread left running
    player.Stop();
    player.Close();
    QVERIFY(!media.IsOpen());
}

void MusicTest::closingWhilePlayingManyTimes()
{
    // Closed at once or after a while, by Close or by the end of the media
    // while it plays: each time it sounded while it played, and after a
    // Close nothing sounds once the last notes' release (at most 100 ms)
    // is over.
    for (int i = 0; i < 40; ++i) {
        MusicDevice media(Offline());
        BgmPlayer player(media, nullptr);
        player.Open(Piece().toStdString());
        player.Play();
        const double played = 0.05 * (i % 5 + 1);
        QVERIFY2(Mean(RenderEnvelope(media, played), 0, played) > 0.005, qPrintable(QString("round %1").arg(i)));
        if (i % 2) {
            player.Close();
            QVERIFY2(Mean(RenderEnvelope(media, 0.2), 0.1, 0.2) < 1e-5, qPrintable(QString("round %1").arg(i)));
        }
    }
}

void MusicTest::theDensestAcceptedFileSoundsWithinItsVoices()
{
    // A player's own BGM.mid at the size limit, starting 3072 notes a
    // second: it is accepted and sounds, with never more voices than the
    // synth's cap. (What it costs in CPU, bench_music measures.)
    QTemporaryDir folder;
    const std::vector<unsigned char> dense = score::DenseMidi(4u << 20);
    QVERIFY(dense.size() <= 4u << 20 && dense.size() > (4u << 20) - 4096);
    QVERIFY(midi::IsPlayableMidi(dense));
    WriteFile(folder.path() + "/BGM.mid", dense);
    MusicDevice media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(folder.path().toStdString());
    QVERIFY(media.IsOpen());
    QVERIFY(!media.PlaysStream()); // a player's own file: the synth
    player.Play();
    int mostVoices = 0;
    for (int second = 0; second < 3; ++second) {
        const auto e = RenderEnvelope(media, 1.0);
        QVERIFY2(Mean(e, 0.1, 1.0) > 0.01, qPrintable(QString("second %1 is silent").arg(second)));
        mostVoices = std::max(mostVoices, media.Synth().ActiveVoices());
    }
    QVERIFY(mostVoices > 16);
    QVERIFY(mostVoices <= FluidMediaInterface::Polyphony);
    player.Close();
}

void MusicTest::onlyAStreamOfTheFilesOwnBytesPlays_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("streamAtOpen");
    QTest::newRow("the stream as rendered") << "none" << true;
    QTest::newRow("one byte of the MIDI file changed") << "midi byte" << false;
    QTest::newRow("no stream") << "no stream" << false;
    QTest::newRow("a stream of another piece") << "other piece" << false;
    QTest::newRow("random bytes") << "random" << false;
    QTest::newRow("a FIFO") << "fifo" << false;
    // Its header is whole: it opens, plays, falls silent where it is cut,
    // and the synth plays the piece from the next Play on.
    QTest::newRow("cut in half") << "cut" << true;
    QTest::newRow("a damaged frame") << "damaged" << true;
}

// A player who edits BGM.mid hears their edit: the stream plays only beside
// the very bytes it was rendered from; anything wrong with the stream costs
// at most its own sound, and the synth plays the file instead.
void MusicTest::onlyAStreamOfTheFilesOwnBytesPlays()
{
    if (!Streams())
        QSKIP("the stream's own cases");
    QFETCH(QString, change);
    QFETCH(bool, streamAtOpen);
    QTemporaryDir folder;
    const QString mid = folder.path() + "/BGM.mid", flac = folder.path() + "/BGM.flac";
    QVERIFY(QFile::copy(Piece() + "/BGM.mid", mid));
    QVERIFY(QFile::copy(Piece() + "/BGM.flac", flac));
    QFile::setPermissions(flac, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(mid, QFile::ReadOwner | QFile::WriteOwner);
    const auto rewrite = [](const QString& path, const std::function<void(QByteArray&)>& edit) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        edit(bytes);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    if (change == "midi byte") {
        rewrite(mid, [](QByteArray& b) {
            const qsizetype at = b.indexOf(char(0x7F), 22); // the first loud velocity: still a playable file
            QVERIFY(at > 0);
            b[at] = char(0x70);
        });
        std::vector<unsigned char> bytes;
        QVERIFY(midi::ReadFile(mid.toStdString(), &bytes) && midi::IsPlayableMidi(bytes));
    } else if (change == "no stream") {
        QVERIFY(QFile::remove(flac));
    } else if (change == "other piece") {
        QVERIFY(QFile::remove(flac));
        QVERIFY(QFile::copy(QFileInfo(PELMORA_BUILT_BGM).absolutePath() + "/BGM.flac", flac));
    } else if (change == "random") {
        rewrite(flac, [](QByteArray& b) {
            std::mt19937 rng(7);
            for (auto& c : b)
                c = char(rng());
        });
    } else if (change == "fifo") {
        QVERIFY(QFile::remove(flac));
        QCOMPARE(::mkfifo(flac.toLocal8Bit().constData(), 0600), 0);
    } else if (change == "cut") {
        rewrite(flac, [](QByteArray& b) { b.truncate(b.size() / 2); });
    } else if (change == "damaged") {
        rewrite(flac, [](QByteArray& b) {
            for (qsizetype i = b.size() / 2; i < b.size() / 2 + 64; ++i)
                b[i] = char(~b[i]);
        });
    }

    MusicDevice media(Offline());
    SubClassModule subClass(media);
    BgmPlayer player(media, &subClass);
    CountingObject window;
    subClass.HookWindow(&window);
    player.Open(folder.path().toStdString());
    QVERIFY(media.IsOpen());
    QCOMPARE(media.PlaysStream(), streamAtOpen);
    player.Play();
    // The opening chord, whichever way it plays; a broken stream falls
    // silent before the first pass is over and stays so, never looping.
    const auto first = RenderEnvelope(media, 2.5);
    QVERIFY(Mean(first, 0.02, 0.2) > 0.02);
    const bool broken = change == "cut" || change == "damaged";
    if (broken) {
        QVERIFY(Mean(first, 1.1, 1.3) < 1e-5);
        QCOMPARE(window.notifications, 0);
    } else {
        QVERIFY(window.notifications >= 1);
        QVERIFY(Mean(first, 1.02, 1.2) > 0.02); // looped
    }
    player.StopAndRewind();
    player.Play();
    QCOMPARE(media.PlaysStream(), streamAtOpen && !broken);
    QVERIFY(Mean(RenderEnvelope(media, 0.3), 0.02, 0.2) > 0.02);
    player.Close();
    QVERIFY(!media.IsOpen());
}

// The shipped tune, recorded as the stream plays it and as the synth plays
// it live, over two passes and the loop between them, sample by sample: the
// two differ no more than two passes of the live synth differ from each
// other (the reverb of one pass rings into the next), so the loop has no gap
// the synth's has not, and the stream's loop
// jumps no further than the music itself does from one sample to the next.
void MusicTest::theTunesStreamSoundsAsTheSynthOverItsLoop()
{
    if (!Streams())
        QSKIP("compares the stream with the synth");
    const std::string folder = QFileInfo(PELMORA_BUILT_BGM).absolutePath().toStdString();
    MusicDevice::Options live = Offline();
    live.streams = false;
    MusicDevice synth(live), stream(Offline());
    const auto bySynth = tunestream::RecordPasses(synth, folder, 2, 600);
    const auto byStream = tunestream::RecordPasses(stream, folder, 2, 600);
    QCOMPARE(bySynth.passEnds.size(), std::size_t(2));
    QCOMPARE(byStream.passEnds.size(), std::size_t(2));
    QCOMPARE(byStream.rate, bySynth.rate);
    const std::size_t pass = bySynth.passEnds[0];
    QCOMPARE(bySynth.passEnds[1], 2 * pass); // every pass as long as the first
    // The stream reports its end by the block after the one it falls in.
    QVERIFY(byStream.passEnds[0] >= pass && byStream.passEnds[0] <= pass + 64);
    QVERIFY2(pass > std::size_t(60 * bySynth.rate), qPrintable(QString::number(pass)));

    const auto sample = [](const tunestream::Recording& r, std::size_t frame, int channel) {
        return int(r.pcm[2 * frame + std::size_t(channel)]);
    };
    int betweenLivePasses = 0, streamFromLive = 0, largestStep = 0;
    for (std::size_t f = 0; f < pass; ++f)
        for (int c = 0; c < 2; ++c) {
            betweenLivePasses = std::max(betweenLivePasses, std::abs(sample(bySynth, f, c) - sample(bySynth, pass + f, c)));
            if (f > 0)
                largestStep = std::max(largestStep, std::abs(sample(byStream, f, c) - sample(byStream, f - 1, c)));
        }
    for (std::size_t f = 0; f < 2 * pass; ++f)
        for (int c = 0; c < 2; ++c)
            streamFromLive = std::max(streamFromLive, std::abs(sample(byStream, f, c) - sample(bySynth, f, c)));
    int loopStep = 0;
    for (int c = 0; c < 2; ++c)
        loopStep = std::max(loopStep, std::abs(sample(byStream, pass, c) - sample(byStream, pass - 1, c)));
    qInfo("pass %zu frames; stream from live %d, live pass from pass %d; step at the loop %d, largest %d", pass,
          streamFromLive, betweenLivePasses, loopStep, largestStep);
    QVERIFY(betweenLivePasses > 0); // the comparison compares something
    QVERIFY(streamFromLive <= betweenLivePasses);
    QVERIFY(loopStep <= largestStep);
}

QTEST_MAIN(MusicTest)
#include "tst_music.moc"
