// The stored settings: a real INI file in a temporary config folder.

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::settings;

Q_DECLARE_METATYPE(StoredFields)

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void fileLivesInTheConfigFolder();
    void absentValuesTakeDefaults();
    void roundTrip_data();
    void roundTrip();
    void storedTextsArePlain();
    void malformedValues_data();
    void malformedValues();
    void fileThatIsNotIni_data();
    void fileThatIsNotIni();
    void higherHighScoreSurvivesEitherCloseOrder();
    void fileIsReplacedAtomically();
    void unwritableFolderIsReportedOnce();

private:
    QTemporaryDir dir_;
};

void SettingsTest::init()
{
    QVERIFY(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir_.path() + '/' + name);
}

void SettingsTest::fileLivesInTheConfigFolder()
{
    QCOMPARE(SettingsFilePath(), dir_.path() + "/Orvane.ini");
}

void SettingsTest::absentValuesTakeDefaults()
{
    QCOMPARE(LoadSettings(), (StoredFields{6, 0, true}));
    WriteAll(SettingsFilePath(), "[Pelmora]\nHIScore=420\n");
    QCOMPARE(LoadSettings(), (StoredFields{6, 420, true}));
    // Another section or application does not count.
    WriteAll(SettingsFilePath(), "[Other]\nGameMode=7\nHIScore=5\nBGM=False\n");
    QCOMPARE(LoadSettings(), (StoredFields{6, 0, true}));
}

void SettingsTest::roundTrip_data()
{
    QTest::addColumn<StoredFields>("fields");
    QTest::newRow("defaults") << StoredFields{6, 0, true};
    QTest::newRow("seven, music off") << StoredFields{7, 100450, false};
    QTest::newRow("largest score shown") << StoredFields{6, 9999999, true};
}

void SettingsTest::roundTrip()
{
    QFETCH(StoredFields, fields);
    QVERIFY(SaveSettings(fields));
    QCOMPARE(LoadSettings(), fields);
}

void SettingsTest::storedTextsArePlain()
{
    QVERIFY(SaveSettings({7, 1234, false}));
    const QByteArray text = ReadAll(SettingsFilePath());
    QVERIFY2(text.contains("[Pelmora]\n"), text.constData());
    QVERIFY(text.contains("\nGameMode=7\n"));
    QVERIFY(text.contains("\nHIScore=1234\n"));
    QVERIFY(text.contains("BGM=False\n"));
    QVERIFY(SaveSettings({6, 0, true}));
    QVERIFY(ReadAll(SettingsFilePath()).contains("BGM=True\n"));
    QVERIFY(ReadAll(SettingsFilePath()).contains("HIScore=1234\n")); // never lowered
}

void SettingsTest::malformedValues_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected"); // colour count, high score, or 0/1 for BGM

    const QByteArray longText(5000, '7');
    const QByteArray fullWidthSix = "\xEF\xBC\x96"; // ６
    const struct {
        const char* label;
        QByteArray value;
        int gameMode, hiScore, bgm;
    } rows[] = {
        {"empty", "", 6, 0, 1},
        {"abc", "abc", 6, 0, 1},
        {"7.5", "7.5", 6, 0, 1},
        {"-1", "-1", 6, 0, 1},
        {"0", "0", 6, 0, 0},
        {"5", "5", 6, 5, 1},
        {"8", "8", 6, 8, 1},
        {"99999999999", "99999999999", 6, 0, 1},
        {"full-width 6", fullWidthSix, 6, 0, 1},
        {"spaces around 7", "\" 7 \"", 7, 7, 1},
        {"true", "true", 6, 0, 1},
        {"TRUE", "TRUE", 6, 0, 1},
        {"False", "False", 6, 0, 0},
        {"1", "1", 6, 1, 1},
        {"yes", "yes", 6, 0, 1},
        {"no", "no", 6, 0, 0},
        {"leading zeros", "0012", 6, 12, 1},
        {"plus sign", "+7", 6, 0, 1},
        {"list", "6,7", 6, 0, 1},
        {"thousands of characters", longText, 6, 0, 1},
    };
    for (const auto& r : rows) {
        QTest::addRow("GameMode %s", r.label) << QByteArray("GameMode") << r.value << r.gameMode;
        QTest::addRow("HIScore %s", r.label) << QByteArray("HIScore") << r.value << r.hiScore;
        QTest::addRow("BGM %s", r.label) << QByteArray("BGM") << r.value << r.bgm;
    }
}

void SettingsTest::malformedValues()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    WriteAll(SettingsFilePath(), "[Pelmora]\n" + key + "=" + value + "\n");
    const StoredFields loaded = LoadSettings();
    if (key == "GameMode") {
        QCOMPARE(loaded.colorCount, expected);
    } else if (key == "HIScore") {
        QCOMPARE(loaded.hiScore, expected);
    } else {
        QCOMPARE(int(loaded.bgmOn), expected);
    }
    // Whatever was read, the other two keep their defaults and nothing is
    // out of range.
    QVERIFY(IsValidColorCount(loaded.colorCount));
    QVERIFY(IsValidHiScore(loaded.hiScore));
}

void SettingsTest::fileThatIsNotIni_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random;
    std::mt19937 rng(7);
    for (int i = 0; i < 4096; ++i)
        random.append(char(rng()));
    QTest::newRow("random bytes") << random;
    QTest::newRow("invalid UTF-8") << QByteArray("[Pelmora]\nGameMode=\xff\xfe\nHIScore=\xc3\x28\nBGM=\x80\n");
    QTest::newRow("invalid UTF-8 in names") << QByteArray("[Pel\xffmora]\nGame\xc3Mode=7\n");
    QTest::newRow("a JSON file") << QByteArray("{\"GameMode\": 7, \"HIScore\": 5}\n");
    QTest::newRow("unclosed section") << QByteArray("[Pelmora\nGameMode=7\n");
}

void SettingsTest::fileThatIsNotIni()
{
    QFETCH(QByteArray, bytes);
    WriteAll(SettingsFilePath(), bytes);
    const StoredFields loaded = LoadSettings();
    QVERIFY(IsValidColorCount(loaded.colorCount));
    QVERIFY(IsValidHiScore(loaded.hiScore));
    // Saving afterwards gives a file that reads back as saved; a file we
    // could not read is kept aside, not destroyed.
    QVERIFY(SaveSettings({7, 321, false}));
    QCOMPARE(LoadSettings(), (StoredFields{7, 321, false}));
    if (QFile::exists(SettingsFilePath() + ".broken"))
        QCOMPARE(ReadAll(SettingsFilePath() + ".broken"), bytes);
}

void SettingsTest::higherHighScoreSurvivesEitherCloseOrder()
{
    // Two copies of the game started together, each with its own high score.
    QVERIFY(SaveSettings({6, 500, true}));
    QVERIFY(SaveSettings({7, 300, false}));
    QCOMPARE(LoadSettings(), (StoredFields{7, 500, false}));

    QFile::remove(SettingsFilePath());
    QVERIFY(SaveSettings({7, 300, false}));
    QVERIFY(SaveSettings({6, 500, true}));
    QCOMPARE(LoadSettings(), (StoredFields{6, 500, true}));
}

void SettingsTest::fileIsReplacedAtomically()
{
    QVERIFY(SaveSettings({6, 10, true}));
    const ino_t before = Inode(SettingsFilePath());
    QVERIFY(before != 0);
    QVERIFY(SaveSettings({6, 20, true}));
    // A new file renamed over the old one, never the old one rewritten in
    // place, so a crash mid-write leaves either the old or the new file.
    QVERIFY(Inode(SettingsFilePath()) != before);
    QCOMPARE(LoadSettings().hiScore, 20);
    QStringList left = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{"Orvane.ini"});
}

void SettingsTest::unwritableFolderIsReportedOnce()
{
    // A config "folder" below a plain file cannot be created, even by root.
    WriteAll(dir_.path() + "/plain-file", "x");
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/plain-file/config").toLocal8Bit());
    QCOMPARE(LoadSettings(), (StoredFields{6, 0, true}));

    QTemporaryFile capture;
    QVERIFY(capture.open());
    fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    const bool first = SaveSettings({7, 99, false});
    const bool second = SaveSettings({7, 99, false});
    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);

    QVERIFY(!first);
    QVERIFY(!second);
    const QByteArray said = ReadAll(capture.fileName());
    QCOMPARE(said.count("could not be saved"), qsizetype(1));
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
