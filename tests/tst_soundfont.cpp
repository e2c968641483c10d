// The tune's own SoundFont: which presets a music file selects, the
// SoundFont cut down to them, the choice between it and the whole General
// MIDI SoundFont, and that the music sounds the same either way. Also the
// synth let go (and FluidSynth unloaded) when the music stops.

#include "BgmPlayer.h"
#include "FluidMediaInterface.h"
#include "MidiFile.h"
#include "Score.h"
#include "SoundFontFile.h"
#include "SoundFontSubset.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace pelmora;

Q_DECLARE_METATYPE(std::optional<std::set<Preset>>)
Q_DECLARE_METATYPE(Sounds)

namespace {

using Bytes = std::vector<unsigned char>;

// A format 0 file of one track holding events (each: delta time 0, then
// the bytes given), ending the track after them.
Bytes Smf(const std::vector<Bytes>& events)
{
    Bytes track;
    for (const Bytes& e : events) {
        track.push_back(0);
        track.insert(track.end(), e.begin(), e.end());
    }
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int shift : {24, 16, 8, 0})
        file.push_back(static_cast<unsigned char>(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

Bytes Compile(const char* text)
{
    score::Error error;
    Bytes bytes = score::CompileToMidi(text, &error);
    if (bytes.empty())
        qFatal("score: %d: %s", error.line, error.message.c_str());
    return bytes;
}

Bytes ReadAll(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const QString& path, const Bytes& bytes)
{
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::set<Preset> TunePresets() { return {{0, 0}, {0, 12}, {0, 32}, {0, 48}, {DrumBank, 0}}; }

Sounds EveryKey(const std::set<Preset>& presets)
{
    Sounds sounds;
    for (const Preset& p : presets)
        sounds[p].set();
    return sounds;
}

Keys KeysOf(std::initializer_list<int> keys)
{
    Keys k;
    for (int key : keys)
        k.set(static_cast<std::size_t>(key));
    return k;
}

FluidMediaInterface::Options Offline(bool own)
{
    FluidMediaInterface::Options o;
    o.realtimeAudio = false;
    o.ownSoundFont = own;
    return o;
}

// Renders seconds of the music in folder into left and right, block by
// block as the live output would, delivering end-of-piece notifications.
struct Rendering {
    std::string soundFont;
    std::vector<float> left, right;
};
Rendering Render(const QString& folder, bool own, double seconds)
{
    FluidMediaInterface media(Offline(own));
    BgmPlayer player(media, nullptr);
    player.Open(folder.toStdString());
    player.Play();
    Rendering r;
    r.soundFont = media.SoundFontInUse();
    const auto frames = static_cast<std::size_t>(seconds * media.SampleRate());
    constexpr int Block = 8192;
    r.left.resize(frames + Block);
    r.right.resize(frames + Block);
    for (std::size_t at = 0; at < frames; at += Block) {
        media.Render(r.left.data() + at, r.right.data() + at, Block);
        QCoreApplication::sendPostedEvents();
    }
    r.left.resize(frames);
    r.right.resize(frames);
    return r;
}

double Rms(const std::vector<float>& samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

bool FluidSynthMapped()
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libfluidsynth");
}

} // namespace

class SoundFontTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void presetsUsed_data();
    void presetsUsed();
    void soundsUsedGivesEachPresetTheKeysOfItsChannels();
    void subsetHoldsExactlyTheAskedPresets();
    void keptKeysAreReadFromTheComment_data();
    void keptKeysAreReadFromTheComment();
    void subsetRefusesWhatItCannotCut_data();
    void subsetRefusesWhatItCannotCut();
    void theTuneSoundsTheSameFromItsOwnSoundFont();
    void otherMusicPlaysFromTheWholeSoundFont_data();
    void otherMusicPlaysFromTheWholeSoundFont();
    void switchingOffLetsTheSynthAndFluidSynthGo();

private:
    QString built_; // the build folder: BGM.mid and BGM.sf2
    QString full_;  // the General MIDI SoundFont
};

void SoundFontTest::initTestCase()
{
    built_ = QFileInfo(PELMORA_BUILT_BGM).absolutePath();
    full_ = QString::fromStdString(FluidMediaInterface::FindSoundFont());
    QVERIFY(QFile::exists(built_ + "/BGM.sf2"));
    QVERIFY(!full_.isEmpty());
}

void SoundFontTest::presetsUsed_data()
{
    using Found = std::optional<std::set<Preset>>;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Found>("expected");
    auto row = [](const char* name, const Bytes& bytes, Found expected) {
        QTest::newRow(name) << QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
                            << expected;
    };
    const Bytes noteOn = {0x90, 60, 100};
    const Bytes drumNote = {0x99, 36, 100};
    row("the game's tune", ReadAll(PELMORA_BUILT_BGM), TunePresets());
    row("notes without a program change: the piano", Smf({noteOn}), Found{{{0, 0}}});
    row("a program change, then notes", Smf({{0xC0, 40}, noteOn}), Found{{{0, 0}, {0, 40}}});
    row("a program change on a silent channel counts too", Smf({{0xC3, 73}}), Found{{{0, 73}}});
    row("drums: kit 0, and a kit chosen by program", Smf({drumNote, {0xC9, 25}}),
        Found{{{DrumBank, 0}, {DrumBank, 25}}});
    row("running status", Smf({{0xC0, 40}, noteOn, {61, 100}}), Found{{{0, 0}, {0, 40}}});
    row("bank 0 selected on a melodic channel", Smf({{0xB0, 0, 0}, {0xB0, 32, 0}, noteOn}), Found{{{0, 0}}});
    row("another bank", Smf({{0xB0, 0, 1}, noteOn}), std::nullopt);
    row("a fine bank select", Smf({{0xB0, 32, 2}, noteOn}), std::nullopt);
    row("any bank select on the drum channel", Smf({{0xB9, 0, 0}, drumNote}), std::nullopt);
    row("General MIDI System On", Smf({{0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, noteOn}), Found{{{0, 0}}});
    row("a GS reset", Smf({{0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, noteOn}),
        std::nullopt);
    row("not a playable file", Bytes{'M', 'T', 'h', 'd'}, std::nullopt);
}

void SoundFontTest::presetsUsed()
{
    QFETCH(QByteArray, file);
    QFETCH(std::optional<std::set<Preset>>, expected);
    const auto found = midi::PresetsUsed(Bytes(file.begin(), file.end()));
    QCOMPARE(found.has_value(), expected.has_value());
    if (expected)
        QVERIFY(*found == *expected);
}

void SoundFontTest::soundsUsedGivesEachPresetTheKeysOfItsChannels()
{
    // Channel 0: the piano, then the violin, keys 60 and 62; channel 9:
    // kit 0, key 36; channel 3: a program change and no notes.
    const Bytes file = Smf({{0x90, 60, 100}, {0xC0, 40}, {0x90, 62, 100}, {0x99, 36, 100}, {0xC3, 73}});
    const auto sounds = midi::SoundsUsed(file);
    QVERIFY(sounds);
    const Sounds expected = {{{0, 0}, KeysOf({60, 62})},
                             {{0, 40}, KeysOf({60, 62})},
                             {{0, 73}, Keys()},
                             {{DrumBank, 0}, KeysOf({36})}};
    QVERIFY(*sounds == expected);
}

void SoundFontTest::subsetHoldsExactlyTheAskedPresets()
{
    QTemporaryDir dir;
    const Bytes whole = ReadAll(full_);
    const std::set<Preset> keep = {{0, 12}, {0, 40}, {DrumBank, 0}};
    std::string error;
    const auto part = sf2::Subset(whole, EveryKey(keep), &error);
    QVERIFY2(part, error.c_str());
    QVERIFY(part->size() < whole.size() / 2);
    WriteAll(dir.filePath("part.sf2"), *part);
    const auto offered = sf2::ReadSounds(dir.filePath("part.sf2").toStdString());
    QVERIFY(offered);
    QVERIFY(*offered == EveryKey(keep));
    // A whole SoundFont holds every key of each of its presets.
    const auto all = sf2::ReadSounds(full_.toStdString());
    QVERIFY(all && all->size() > 100 && sf2::Covers(*all, EveryKey(keep)));

    // Only some keys: fewer zones and samples, and the file says which.
    const Sounds few = {{{0, 40}, KeysOf({60, 64})}, {{DrumBank, 0}, KeysOf({36, 38})}};
    const auto smaller = sf2::Subset(whole, few, &error);
    QVERIFY2(smaller, error.c_str());
    QVERIFY(smaller->size() < part->size() / 2);
    WriteAll(dir.filePath("few.sf2"), *smaller);
    const auto fewOffered = sf2::ReadSounds(dir.filePath("few.sf2").toStdString());
    QVERIFY(fewOffered && *fewOffered == few);
    QVERIFY(sf2::Covers(*fewOffered, {{{0, 40}, KeysOf({64})}}));
    QVERIFY(!sf2::Covers(*fewOffered, {{{0, 40}, KeysOf({64, 65})}}));
    QVERIFY(!sf2::Covers(*fewOffered, {{{0, 41}, Keys()}}));

    // The build's own SoundFont has the tune's presets and nothing else.
    QVERIFY(sf2::ReadPresets((built_ + "/BGM.sf2").toStdString()) == TunePresets());
}

void SoundFontTest::keptKeysAreReadFromTheComment_data()
{
    // The build's SoundFont with its comment replaced. A comment that is
    // not a well-formed record of kept keys says nothing: every preset of
    // the file then counts as whole.
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<Sounds>("expected");
    Sounds whole;
    for (const Preset& preset : TunePresets())
        whole[preset].set();
    Sounds some;
    for (const Preset& preset : TunePresets())
        some[preset] = Keys();
    some[{0, 0}] = KeysOf({60});
    some[{DrumBank, 0}] = KeysOf({36, 38});
    QTest::newRow("another record; a preset with no keys")
        << QByteArray("pelmora-keys 0:0=60;0:12=;128:0=36,38") << some;
    QTest::newRow("no record") << QByteArray("made by hand") << whole;
    QTest::newRow("a separator at the end") << QByteArray("pelmora-keys 0:0=60;") << whole;
    QTest::newRow("an empty key") << QByteArray("pelmora-keys 0:0=60,,61") << whole;
    QTest::newRow("a key out of range") << QByteArray("pelmora-keys 0:0=128") << whole;
    QTest::newRow("a key that is no number") << QByteArray("pelmora-keys 0:0=6x") << whole;
    QTest::newRow("no program") << QByteArray("pelmora-keys 0:=60") << whole;
    QTest::newRow("a negative bank") << QByteArray("pelmora-keys -1:0=60") << whole;
    QTest::newRow("no keys part") << QByteArray("pelmora-keys 0:0") << whole;
}

void SoundFontTest::keptKeysAreReadFromTheComment()
{
    QFETCH(QByteArray, comment);
    QFETCH(Sounds, expected);
    const Bytes built = ReadAll(built_ + "/BGM.sf2");
    const QByteArray bytes(reinterpret_cast<const char*>(built.data()), qsizetype(built.size()));
    const qsizetype at = bytes.indexOf("pelmora-keys ");
    QVERIFY(at > 0);
    const qsizetype length = bytes.indexOf('\0', at) - at;
    QVERIFY(comment.size() <= length);
    QByteArray changed = bytes;
    changed.replace(at, length, comment + QByteArray(length - comment.size(), '\0'));
    QTemporaryDir dir;
    WriteAll(dir.filePath("BGM.sf2"), Bytes(changed.begin(), changed.end()));
    const auto read = sf2::ReadSounds(dir.filePath("BGM.sf2").toStdString());
    QVERIFY(read);
    QVERIFY(*read == expected);
}

void SoundFontTest::subsetRefusesWhatItCannotCut_data()
{
    QTest::addColumn<QByteArray>("soundFont");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << QByteArray() << "not a SoundFont 2 file";
    QTest::newRow("a MIDI file") << QByteArray("MThd\0\0\0\6\0\0\0\1\0\140", 14) << "not a SoundFont 2 file";
    QByteArray cut(reinterpret_cast<const char*>(ReadAll(built_ + "/BGM.sf2").data()), 100000);
    QTest::newRow("cut short") << cut << "chunk runs past";
}

void SoundFontTest::subsetRefusesWhatItCannotCut()
{
    QFETCH(QByteArray, soundFont);
    QFETCH(QString, why);
    std::string error;
    QVERIFY(!sf2::Subset(Bytes(soundFont.begin(), soundFont.end()), EveryKey({{0, 0}}), &error));
    QVERIFY2(QString::fromStdString(error).contains(why), error.c_str());
    // A preset the SoundFont lacks.
    QVERIFY(!sf2::Subset(ReadAll(built_ + "/BGM.sf2"), EveryKey({{0, 40}}), &error));
    QCOMPARE(QString::fromStdString(error), QString("no preset 0:40"));
}

// The whole tune and the start of its loop, sample for sample: the own
// SoundFont must not change a single value.
void SoundFontTest::theTuneSoundsTheSameFromItsOwnSoundFont()
{
    constexpr double Seconds = 70; // the whole piece (about 67 s) and its loop
    const Rendering own = Render(built_, true, Seconds);
    const Rendering whole = Render(built_, false, Seconds);
    QCOMPARE(QString::fromStdString(own.soundFont), built_ + "/BGM.sf2");
    QCOMPARE(QString::fromStdString(whole.soundFont), full_);
    QVERIFY(Rms(own.left) > 0.01);
    QVERIFY(own.left == whole.left);
    QVERIFY(own.right == whole.right);
}

void SoundFontTest::otherMusicPlaysFromTheWholeSoundFont_data()
{
    QTest::addColumn<QByteArray>("music");
    QTest::addColumn<QByteArray>("ownSoundFont"); // beside it as BGM.sf2
    QTest::addColumn<bool>("ownUsed");
    const Bytes tune = ReadAll(PELMORA_BUILT_BGM);
    const Bytes own = ReadAll(built_ + "/BGM.sf2");
    auto bytes = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
    // A violin and a brass section over the drums: outside the tune's five.
    const Bytes other = Compile(R"(
tempo 120
pattern m = c5/4 e5/4 g5/4 c6/4 |
pattern d = kick/4 hat/4 snare/4 hat/4 |
track violin channel 0 program 40 volume 110 velocity 110
track brass channel 1 program 61 volume 100 velocity 100
track drums channel 9 program 0 volume 100 velocity 100
play violin m m
play brass m m
play drums d d
)");
    // The tune's own marimba, on keys the tune never plays.
    const Bytes lowMarimba = Compile(R"(
tempo 120
pattern m = c2/4 e2/4 g2/4 c3/4 |
track marimba channel 0 program 12 volume 110 velocity 110
play marimba m m
)");
    QTest::newRow("the tune, its own SoundFont beside it") << bytes(tune) << bytes(own) << true;
    QTest::newRow("the tune's marimba on keys it never plays") << bytes(lowMarimba) << bytes(own) << false;
    QTest::newRow("other presets, the tune's SoundFont beside it") << bytes(other) << bytes(own) << false;
    QTest::newRow("the tune, a broken SoundFont beside it") << bytes(tune) << QByteArray("RIFF\4\0\0\0sfbk", 12)
                                                            << false;
    QTest::newRow("the tune, random bytes beside it") << bytes(tune) << QByteArray(5000, '\x5a') << false;
    QTest::newRow("the tune, a FIFO beside it") << bytes(tune) << QByteArray("fifo") << false;
    // SoundFonts with every table in place but no sound: the sample data
    // gone (its chunk renamed), or every sample emptied (its end moved to
    // its start), which FluidSynth would play as silence.
    QByteArray noSamples = bytes(own), emptySamples = bytes(own);
    const qsizetype smpl = noSamples.indexOf("smpl");
    QVERIFY(smpl > 0);
    noSamples.replace(smpl, 4, "junk");
    const qsizetype shdr = emptySamples.indexOf("shdr");
    QVERIFY(shdr > 0);
    const auto u32 = [&](qsizetype at) {
        return quint32(quint8(emptySamples[at])) | quint32(quint8(emptySamples[at + 1])) << 8
            | quint32(quint8(emptySamples[at + 2])) << 16 | quint32(quint8(emptySamples[at + 3])) << 24;
    };
    for (qsizetype record = shdr + 8; record + 46 <= shdr + 8 + qsizetype(u32(shdr + 4)); record += 46)
        emptySamples.replace(record + 24, 4, emptySamples.mid(record + 20, 4));
    QTest::newRow("the tune, a SoundFont without sample data beside it") << bytes(tune) << noSamples << false;
    QTest::newRow("the tune, a SoundFont whose samples are empty beside it") << bytes(tune) << emptySamples << false;
}

void SoundFontTest::otherMusicPlaysFromTheWholeSoundFont()
{
    QFETCH(QByteArray, music);
    QFETCH(QByteArray, ownSoundFont);
    QFETCH(bool, ownUsed);
    QTemporaryDir dir;
    QFile f(dir.filePath("BGM.mid"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(music);
    f.close();
    if (ownSoundFont == "fifo") {
        QCOMPARE(mkfifo(dir.filePath("BGM.sf2").toLocal8Bit().constData(), 0600), 0);
    } else {
        QFile sf(dir.filePath("BGM.sf2"));
        QVERIFY(sf.open(QIODevice::WriteOnly));
        sf.write(ownSoundFont);
    }
    const Rendering beside = Render(dir.path(), true, 3);
    const Rendering whole = Render(dir.path(), false, 3);
    QCOMPARE(QString::fromStdString(beside.soundFont), ownUsed ? dir.filePath("BGM.sf2") : full_);
    QVERIFY(Rms(beside.left) > 0.01);
    QVERIFY(beside.left == whole.left);
    QVERIFY(beside.right == whole.right);
}

void SoundFontTest::switchingOffLetsTheSynthAndFluidSynthGo()
{
    FluidMediaInterface media(Offline(true));
    BgmPlayer player(media, nullptr);
    player.Open(built_.toStdString());
    QVERIFY(!FluidSynthMapped()); // nothing of it before the first Play
    std::vector<float> left(4096), right(4096);
    for (int round = 0; round < 3; ++round) {
        player.Play();
        QVERIFY(media.SynthReady());
        QVERIFY(FluidSynthMapped());
        media.Render(left.data(), right.data(), 4096);
        QVERIFY(Rms(left) > 0.01);
        // A plain stop keeps the place in the piece, and the synth with it;
        // so does the end of a game (stopped and rewound), for the next one.
        player.Stop();
        QVERIFY(media.SynthReady());
        player.StopAndRewind();
        QVERIFY(media.SynthReady());
        QVERIFY(FluidSynthMapped());
        // The music switched off: all gone, and loaded again by the next
        // Play, which starts the piece from its beginning and must still
        // sound.
        player.ReleaseUntilPlayed();
        QVERIFY(!media.SynthReady());
        QVERIFY(!FluidSynthMapped());
    }
}

QTEST_GUILESS_MAIN(SoundFontTest)
#include "tst_soundfont.moc"
