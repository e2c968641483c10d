// The background music: the commands each event sends, the loop through the
// window hook, and real FluidSynth rendering real audio offline.

#include "BgmPlayer.h"
#include "DenseMidi.h"
#include "FluidMediaInterface.h"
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

FluidMediaInterface::Options Offline()
{
    FluidMediaInterface::Options o;
    o.realtimeAudio = false;
    return o;
}

// Renders seconds of audio, delivering notifications between blocks as the
// event loop would; returns the RMS of each 10 ms window.
std::vector<double> RenderEnvelope(FluidMediaInterface& media, double seconds)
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

private:
    QTemporaryDir dir_;
};

void MusicTest::initTestCase()
{
    QVERIFY(!FluidMediaInterface::FindSoundFont().empty());
    WriteFile(dir_.path() + "/BGM.mid", Compile(TestPiece));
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

    FluidMediaInterface media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(QFileInfo(PELMORA_BUILT_BGM).absolutePath().toStdString());
    QVERIFY(media.IsOpen());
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
    FluidMediaInterface media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(dir_.path().toStdString());
    QVERIFY(media.IsOpen());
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
        FluidMediaInterface media(Offline());
        BgmPlayer player(media, nullptr);
        player.SetVolume(volumeBefore);
        player.Open(dir_.path().toStdString());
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
    FluidMediaInterface media(Offline());
    SubClassModule subClass(media);
    BgmPlayer player(media, &subClass);
    MusicHook hook(subClass);
    MessageBox::SetUnattended(true);
    // The real window, hooked, with the program folder pointed at the test
    // piece: the end-of-piece event passes through the window's hook.
    Keepers keepers;
    TarvikFrm window(player, keepers, &hook);
    player.Close();
    player.Open(dir_.path().toStdString());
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
    FluidMediaInterface media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(dir_.path().toStdString());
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
    FluidMediaInterface media(Offline());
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
    FluidMediaInterface media;
    BgmPlayer player(media, nullptr);
    player.Open(dir_.path().toStdString());
    player.Play();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(media.IsOpen());
    QVERIFY(media.SynthReady());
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
        FluidMediaInterface media(Offline());
        BgmPlayer player(media, nullptr);
        player.Open(dir_.path().toStdString());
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
    FluidMediaInterface media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(folder.path().toStdString());
    QVERIFY(media.IsOpen());
    player.Play();
    int mostVoices = 0;
    for (int second = 0; second < 3; ++second) {
        const auto e = RenderEnvelope(media, 1.0);
        QVERIFY2(Mean(e, 0.1, 1.0) > 0.01, qPrintable(QString("second %1 is silent").arg(second)));
        mostVoices = std::max(mostVoices, media.ActiveVoices());
    }
    QVERIFY(mostVoices > 16);
    QVERIFY(mostVoices <= FluidMediaInterface::Polyphony);
    player.Close();
}

QTEST_MAIN(MusicTest)
#include "tst_music.moc"
