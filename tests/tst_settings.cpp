// The stored settings: a real INI file in a temporary config folder.

#include "FileHelpers.h"
#include "SafeFile.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QElapsedTimer>

#include <atomic>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::settings;
using namespace pelmora::storage;
using namespace pelmora::testing;

Q_DECLARE_METATYPE(StoredFields)

namespace {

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
    void xdgConfigHomeMustBeAbsolute_data();
    void xdgConfigHomeMustBeAbsolute();
    void otherSectionsAreKeptByteForByte_data();
    void otherSectionsAreKeptByteForByte();
    void notARegularFile_data();
    void notARegularFile();
    void lockFileThatIsNoFile();
    void heldLockDelaysButNeverCostsTheSave();
    void oddFilesAreReadAndKept_data();
    void oddFilesAreReadAndKept();
    void unreadableOwnValuesAreKeptAsideNeverOverwritten();
    void throughALinkTheLinkedFileIsKept_data();
    void throughALinkTheLinkedFileIsKept();
    void leftoversOfKilledSavesAreRemoved();
    void readOnlyFolderAsAnOrdinaryUser();
    void viewKeys_data();
    void viewKeys();

private:
    QTemporaryDir dir_;
};

void SettingsTest::init()
{
    QVERIFY(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    EmptyFolder(dir_.path());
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
    QCOMPARE(SaveSettings(fields), SaveResult::Saved);
    QCOMPARE(LoadSettings(), fields);
}

void SettingsTest::storedTextsArePlain()
{
    QCOMPARE(SaveSettings({7, 1234, false}), SaveResult::Saved);
    const QByteArray text = ReadAll(SettingsFilePath());
    QVERIFY2(text.contains("[Pelmora]\n"), text.constData());
    QVERIFY(text.contains("\nGameMode=7\n"));
    QVERIFY(text.contains("\nHIScore=1234\n"));
    QVERIFY(text.contains("BGM=False\n"));
    QCOMPARE(SaveSettings({6, 0, true}), SaveResult::Saved);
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
    QCOMPARE(SaveSettings({7, 321, false}), SaveResult::Saved);
    QCOMPARE(LoadSettings(), (StoredFields{7, 321, false}));
    if (QFile::exists(SettingsFilePath() + ".broken"))
        QCOMPARE(ReadAll(SettingsFilePath() + ".broken"), bytes);
}

void SettingsTest::higherHighScoreSurvivesEitherCloseOrder()
{
    // Two copies of the game started together, each with its own high score.
    QCOMPARE(SaveSettings({6, 500, true}), SaveResult::Saved);
    QCOMPARE(SaveSettings({7, 300, false}), SaveResult::Saved);
    QCOMPARE(LoadSettings(), (StoredFields{7, 500, false}));

    QFile::remove(SettingsFilePath());
    QCOMPARE(SaveSettings({7, 300, false}), SaveResult::Saved);
    QCOMPARE(SaveSettings({6, 500, true}), SaveResult::Saved);
    QCOMPARE(LoadSettings(), (StoredFields{6, 500, true}));
}

void SettingsTest::fileIsReplacedAtomically()
{
    QCOMPARE(SaveSettings({6, 10, true}), SaveResult::Saved);
    const ino_t before = Inode(SettingsFilePath());
    QVERIFY(before != 0);
    QCOMPARE(SaveSettings({6, 20, true}), SaveResult::Saved);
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
    const SaveResult first = SaveSettings({7, 99, false});
    const SaveResult second = SaveSettings({7, 99, false});
    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);

    QCOMPARE(first, SaveResult::Failed);
    QCOMPARE(second, SaveResult::Failed);
    const QByteArray said = ReadAll(capture.fileName());
    QCOMPARE(said.count("could not be saved"), qsizetype(1));
}

void SettingsTest::xdgConfigHomeMustBeAbsolute_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("used");
    QTest::newRow("relative") << QByteArray("cfgrel") << false;
    QTest::newRow("relative with dots") << QByteArray("./cfg") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("absolute") << QByteArray("/tmp/pelmora-cfg") << true;
}

void SettingsTest::xdgConfigHomeMustBeAbsolute()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, used);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", value);
    const QString path = SettingsFilePath();
    qputenv("HOME", home);
    QCOMPARE(path, used ? QString::fromLocal8Bit(value) + "/Orvane.ini" : dir_.path() + "/.config/Orvane.ini");
}

void SettingsTest::otherSectionsAreKeptByteForByte_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // once {7, 50, false} is saved

    const QByteArray ours = "[Pelmora]\nBGM=False\nGameMode=7\nHIScore=50\n";
    const QByteArray badUtf8 = "[Gr\xfc\xdf" "e]\nName=\xff\xfe\xc3\x28 caf\xe9\nK\xe9y=1\n";
    QTest::newRow("no file yet") << QByteArray() << ours;
    QTest::newRow("only ours, as written today") << QByteArray("[Pelmora]\nBGM=True\nGameMode=6\nHIScore=0\n") << ours;
    QTest::newRow("invalid UTF-8 in another section before ours")
        << badUtf8 + "\n[Pelmora]\nHIScore=3\n" << badUtf8 + "\n" + ours;
    QTest::newRow("invalid UTF-8 in another section after ours")
        << "[Pelmora]\nGameMode=6\n\n" + badUtf8 << ours + "\n" + badUtf8;
    QTest::newRow("another section only, no final line break")
        << QByteArray("[Other]\r\nA = \"quoted, with comma\"\r\n; a comment\r\nB=2")
        << "[Other]\r\nA = \"quoted, with comma\"\r\n; a comment\r\nB=2\n\n" + ours;
    QTest::newRow("our section's other keys and comments stay")
        << QByteArray("[Pelmora]\n; kept\nHIScore=9\nExtra=x\n") << ours + "; kept\nExtra=x\n";
    QTest::newRow("a look-alike section is not ours")
        << QByteArray("[pelmora]\nHIScore=99\n") << "[pelmora]\nHIScore=99\n\n" + ours;
}

void SettingsTest::otherSectionsAreKeptByteForByte()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    if (!before.isNull())
        WriteAll(SettingsFilePath(), before);
    QCOMPARE(SaveSettings({7, 50, false}), SaveResult::Saved);
    QCOMPARE(ReadAll(SettingsFilePath()), after);
    QCOMPARE(LoadSettings(), (StoredFields{7, 50, false}));
}

void SettingsTest::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("link to /dev/zero") << "link to device";
    QTest::newRow("directory") << "directory";
}

void SettingsTest::notARegularFile()
{
    // Nothing found in the settings file's place may hold up loading or
    // saving: a FIFO with no writer would block a plain open for ever.
    QFETCH(QString, kind);
    const QString path = SettingsFilePath();
    const QString fifo = dir_.path() + "/fifo";
    if (kind.contains("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == "fifo")
        QVERIFY(QFile::rename(fifo, path));
    else if (kind == "link to fifo")
        QVERIFY(QFile::link(fifo, path));
    else if (kind == "link to device")
        QVERIFY(QFile::link("/dev/zero", path));
    else
        QVERIFY(QDir().mkpath(path));

    auto load = std::async(std::launch::async, [] { return LoadSettings(); });
    if (load.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        // Let the stuck open go, so that the test can end, then fail.
        ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
        QFAIL("loading the settings blocked");
    }
    QCOMPARE(load.get(), (StoredFields{6, 0, true}));

    auto save = std::async(std::launch::async, [] { return SaveSettings({7, 77, false}); });
    if (save.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
        QFAIL("saving the settings blocked");
    }
    if (kind == "directory") {
        // A directory cannot be replaced by a file: reported, nothing lost.
        QCOMPARE(save.get(), SaveResult::Failed);
        QVERIFY(QFileInfo(path).isDir());
    } else {
        // A FIFO or a device holds no settings; a file takes its place.
        QCOMPARE(save.get(), SaveResult::Saved);
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QCOMPARE(LoadSettings(), (StoredFields{7, 77, false}));
    }
}

void SettingsTest::lockFileThatIsNoFile()
{
    // A directory where the lock file belongs cannot be waited away: the
    // save goes ahead without the lock, at once.
    QVERIFY(QDir().mkpath(SettingsFilePath() + ".lock"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SaveSettings({7, 5, false}, std::chrono::milliseconds(3000)), SaveResult::Saved);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(LoadSettings(), (StoredFields{7, 5, false}));
    QVERIFY(QFileInfo(SettingsFilePath() + ".lock").isDir());
}

void SettingsTest::heldLockDelaysButNeverCostsTheSave()
{
    QCOMPARE(SaveSettings({6, 10, true}), SaveResult::Saved);
    // Another program holds the lock and never lets go: the save waits its
    // bound, then writes all the same, merged with the file as it is.
    const safefile::FileLock other(SettingsFilePath() + ".lock", std::chrono::milliseconds(0));
    QCOMPARE(other.state(), safefile::FileLock::State::Held);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SaveSettings({7, 5, false}, std::chrono::milliseconds(150)), SaveResult::Saved);
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(LoadSettings(), (StoredFields{7, 10, false})); // the larger score stays
}

void SettingsTest::oddFilesAreReadAndKept_data()
{
    // A file written by someone else: our section somewhere in it, other
    // programs' sections around it. Each is read as holding HIScore=777 and
    // GameMode=7, and a save changes our lines alone.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("others"); // bytes that must survive the save unchanged
    const QByteArray other = "[Other]\nName=x\n";
    QTest::newRow("UTF-8 byte order mark") << "\xEF\xBB\xBF[Pelmora]\nHIScore=777\nGameMode=7\n\n" + other << other;
    QTest::newRow("a line without =") << "[Pelmora]\nHIScore=777\njust words\nGameMode=7\n\n" + other << other;
    QTest::newRow("a comment after the header") << "[Pelmora] ; ours\nHIScore=777\nGameMode=7\n\n" + other << other;
    QTest::newRow("a comment after a value") << "[Pelmora]\nHIScore=777 ; best\nGameMode=7\t# hard\n\n" + other << other;
    QTest::newRow("a NUL in another section")
        << "[Pelmora]\nHIScore=777\nGameMode=7\n\n" + QByteArray("[Bin]\nData=a\0b\n", 15) << QByteArray("[Bin]\nData=a\0b\n", 15);
    QTest::newRow("CR line ends") << QByteArray("[Other]\rName=x\r\r[Pelmora]\rHIScore=777\rGameMode=7\r")
                                  << QByteArray("[Other]\rName=x\r\r");
    QTest::newRow("CR LF line ends") << QByteArray("[Pelmora]\r\nHIScore=777\r\nGameMode=7\r\n\r\n[Other]\r\nName=x\r\n")
                                     << QByteArray("\r\n[Other]\r\nName=x\r\n");
    QByteArray big = "[Big]\n";
    while (big.size() < (2 << 20))
        big += "Line" + QByteArray::number(big.size()) + "=some value a program keeps\n";
    QTest::newRow("a file of 2 MB") << big + "[Pelmora]\nHIScore=777\nGameMode=7\n" << big;
    // Two of our sections, as a merge of two copies of the file leaves: the
    // other values as the last says, the high score the larger.
    QTest::newRow("our section twice, the larger score first")
        << "[Pelmora]\nHIScore=777\nGameMode=6\n\n" + other + "\n[Pelmora]\nHIScore=5\nGameMode=7\n" << other;
}

void SettingsTest::oddFilesAreReadAndKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, others);
    WriteAll(SettingsFilePath(), before);
    QCOMPARE(LoadSettings(), (StoredFields{7, 777, true}));
    QCOMPARE(SaveSettings({6, 700, false}), SaveResult::Saved);
    const QByteArray after = ReadAll(SettingsFilePath());
    QVERIFY2(after.contains(others), after.left(200).constData());
    QCOMPARE(LoadSettings(), (StoredFields{6, 777, false}));
    // Nothing moved aside: the file held nothing we could not read.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Orvane.ini"});
}

void SettingsTest::unreadableOwnValuesAreKeptAsideNeverOverwritten()
{
    const QByteArray before = "[Other]\nName=x\n\n[Pelmora]\nHIScore=lots\nGameMode=7\n";
    WriteAll(SettingsFilePath(), before);
    // Something sits where the first copy's name would go: it is left alone.
    QVERIFY(QDir().mkpath(SettingsFilePath() + ".broken"));
    QCOMPARE(LoadSettings(), (StoredFields{7, 0, true}));
    QCOMPARE(SaveSettings({7, 40, true}), SaveResult::Saved);
    QCOMPARE(ReadAll(SettingsFilePath() + ".broken.1"), before);
    QVERIFY(QFileInfo(SettingsFilePath() + ".broken").isDir());
    const QByteArray after = ReadAll(SettingsFilePath());
    QVERIFY(after.startsWith("[Other]\nName=x\n\n[Pelmora]\n"));
    QCOMPARE(LoadSettings(), (StoredFields{7, 40, true}));
    // Readable now: the next save keeps no further copy.
    QCOMPARE(SaveSettings({6, 50, true}), SaveResult::Saved);
    QVERIFY(!QFile::exists(SettingsFilePath() + ".broken.2"));
}

// Orvane.ini as a link to a file shared with other programs: before the
// file is replaced, the linked file is kept whole beside the link (never a
// second name for the link itself, which would keep nothing), also when it
// is too large to rewrite.
void SettingsTest::throughALinkTheLinkedFileIsKept_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("our values unreadable") << QByteArray("[Other]\nName=x\n\n[Pelmora]\nHIScore=lots\n")
                                           << QStringLiteral(".broken");
    QByteArray large = "[Other]\nName=x\n[Third]\n";
    large += QByteArray(17 << 20, 'y');
    QTest::newRow("too large to rewrite") << large << QStringLiteral(".too-large");
}

void SettingsTest::throughALinkTheLinkedFileIsKept()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, suffix);
    const QString linked = dir_.path() + "/shared.ini";
    WriteAll(linked, target);
    QVERIFY(QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath()));
    QVERIFY(QFile::link(linked, SettingsFilePath()));
    QCOMPARE(SaveSettings({7, 40, true}), SaveResult::Saved);
    QVERIFY(QFileInfo(SettingsFilePath()).isSymLink());
    QVERIFY(!QFileInfo(SettingsFilePath() + suffix).isSymLink());
    QCOMPARE(ReadAll(SettingsFilePath() + suffix), target);
    QCOMPARE(LoadSettings(), (StoredFields{7, 40, true}));
    QVERIFY(ReadAll(linked).contains("[Pelmora]"));
    QFile::remove(SettingsFilePath() + suffix);
}

void SettingsTest::leftoversOfKilledSavesAreRemoved()
{
    // New files of saves killed before their rename, an old one and one that
    // may belong to a save running now, and something else of that name.
    const QString old = SettingsFilePath() + ".new-old", fresh = SettingsFilePath() + ".new-fresh";
    WriteAll(old, "[Pelmora]\nHIScore=1\n");
    WriteAll(fresh, "[Pelmora]\nHIScore=2\n");
    QVERIFY(QDir().mkpath(SettingsFilePath() + ".new-folder"));
    const struct timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(old).constData(), times, 0), 0);
    QCOMPARE(SaveSettings({6, 5, true}), SaveResult::Saved);
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(fresh));
    QVERIFY(QFileInfo(SettingsFilePath() + ".new-folder").isDir());
}

void SettingsTest::readOnlyFolderAsAnOrdinaryUser()
{
    // Root writes into read-only folders, so as root this case runs again,
    // in a process of its own, as the unprivileged user "nobody".
    const QByteArray folder = qgetenv("PELMORA_READ_ONLY_FOLDER");
    if (folder.isEmpty() && ::geteuid() == 0) {
        QTemporaryDir shared(QDir::tempPath() + "/pelmora-ro-XXXXXX");
        QVERIFY(shared.isValid());
        ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
        const QString config = shared.path() + "/config";
        WriteAll(config + "/Orvane.ini", "[Pelmora]\nBGM=True\nGameMode=6\nHIScore=500\n");
        ::chmod(QFile::encodeName(config + "/Orvane.ini").constData(), 0644);
        ::chmod(QFile::encodeName(config).constData(), 0555);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELMORA_READ_ONLY_FOLDER", config);
        env.insert("HOME", shared.path());
        // That user may not read the suppressions the build's own run uses;
        // the run as root looks for leaks.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.remove("LSAN_OPTIONS");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // A copy of this test where that user may run it, wherever the build is.
        const QString self = shared.path() + "/tst_settings";
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), self));
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", self,
                                "readOnlyFolderAsAnOrdinaryUser"});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        return;
    }
    if (folder.isEmpty())
        qputenv("PELMORA_READ_ONLY_FOLDER", (dir_.path() + "/ro").toLocal8Bit());
    const QString config = QString::fromLocal8Bit(qgetenv("PELMORA_READ_ONLY_FOLDER"));
    if (folder.isEmpty()) { // already unprivileged: make the folder here
        WriteAll(config + "/Orvane.ini", "[Pelmora]\nBGM=True\nGameMode=6\nHIScore=500\n");
        ::chmod(QFile::encodeName(config).constData(), 0555);
    }
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    QCOMPARE(LoadSettings(), (StoredFields{6, 500, true}));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SaveSettings({7, 900, false}), SaveResult::Failed);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // The old file is as it was, and nothing was left beside it.
    QCOMPARE(ReadAll(config + "/Orvane.ini"), QByteArray("[Pelmora]\nBGM=True\nGameMode=6\nHIScore=500\n"));
    QCOMPARE(QDir(config).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Orvane.ini"});
    if (folder.isEmpty())
        ::chmod(QFile::encodeName(config).constData(), 0755);
}

void SettingsTest::viewKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("symbols");
    QTest::addColumn<int>("shape"); // as loaded
    QTest::addColumn<int>("save");  // -1: leave the keys as they are, else symbols + 2 x shape
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("volume");      // as loaded
    QTest::addColumn<int>("savedVolume"); // saved with the others
    const int normal = int(WindowShape::Normal), maximized = int(WindowShape::Maximized),
              full = int(WindowShape::FullScreen);
    const QByteArray three = "[Pelmora]\nBGM=True\nGameMode=6\nHIScore=0\n";
    QTest::newRow("a file from before: defaults, and stays without the keys")
        << three << false << normal << 0 << three << 100 << 100;
    QTest::newRow("marks switched on: a key after the three")
        << three << false << normal << 1 << three + "Symbols=True\n" << 100 << 100;
    QTest::newRow("marks on, then off: kept as False")
        << three + "Symbols=True\n" << true << normal << 0 << three + "Symbols=False\n" << 100 << 100;
    QTest::newRow("left as they are")
        << three + "Symbols=True\nWindow=FullScreen\n" << true << full << -1
        << three + "Symbols=True\nWindow=FullScreen\n" << 100 << 100;
    QTest::newRow("malformed marks read as off")
        << three + "Symbols=yes please\n" << false << normal << -1 << three + "Symbols=yes please\n" << 100 << 100;
    QTest::newRow("lower case") << three + "Symbols=true\nWindow=maximized\n" << true << maximized << -1
                                << three + "Symbols=true\nWindow=maximized\n" << 100 << 100;
    QTest::newRow("maximised: the fifth key, alone")
        << three << false << normal << 2 * maximized << three + "Window=Maximized\n" << 100 << 100;
    QTest::newRow("full screen, then its own size again: kept as Normal")
        << three + "Window=FullScreen\n" << false << full << 2 * normal << three + "Window=Normal\n" << 100 << 100;
    QTest::newRow("a shape it does not know reads as its own size")
        << three + "Window=Huge\n" << false << normal << -1 << three + "Window=Huge\n" << 100 << 100;
    QTest::newRow("both, in order")
        << three << false << normal << 1 + 2 * full << three + "Symbols=True\nWindow=FullScreen\n" << 100 << 100;
    QTest::newRow("the music turned down: the sixth key, alone")
        << three << false << normal << 0 << three + "Volume=50\n" << 100 << 50;
    QTest::newRow("turned off, then back to full: kept as 100")
        << three + "Volume=0\n" << false << normal << 0 << three + "Volume=100\n" << 0 << 100;
    QTest::newRow("a volume it cannot read is full")
        << three + "Volume=loud\n" << false << normal << -1 << three + "Volume=loud\n" << 100 << 100;
    QTest::newRow("above full is full") << three + "Volume=150\n" << false << normal << -1 << three + "Volume=150\n"
                                        << 100 << 100;
    // Digits only, as every other number the game reads.
    QTest::newRow("a sign is no volume") << three + "Volume=+50\n" << false << normal << -1 << three + "Volume=+50\n"
                                         << 100 << 100;
    QTest::newRow("minus nothing is no mute") << three + "Volume=-0\n" << false << normal << -1
                                              << three + "Volume=-0\n" << 100 << 100;
    QTest::newRow("spaces around are the file's") << three + "Volume= 25 \n" << false << normal << -1
                                                  << three + "Volume= 25 \n" << 25 << 25;
    QTest::newRow("all three, in order")
        << three << false << normal << 1 + 2 * maximized << three + "Symbols=True\nWindow=Maximized\nVolume=25\n"
        << 100 << 25;
}

void SettingsTest::viewKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, symbols);
    QFETCH(int, shape);
    QFETCH(int, save);
    QFETCH(QByteArray, after);
    QFETCH(int, volume);
    QFETCH(int, savedVolume);
    WriteAll(SettingsFilePath(), before);
    QCOMPARE(LoadSymbols(), symbols);
    ViewOptions view;
    QCOMPARE(LoadSettings(&view), (StoredFields{6, 0, true}));
    QVERIFY(view == (ViewOptions{symbols, WindowShape(shape), volume}));
    const std::optional<ViewOptions> saved =
        save < 0 ? std::nullopt
                 : std::optional<ViewOptions>(ViewOptions{(save & 1) != 0, WindowShape(save / 2), savedVolume});
    QCOMPARE(SaveSettings({6, 0, true}, CloseLockWait, saved), SaveResult::Saved);
    QCOMPARE(ReadAll(SettingsFilePath()), after);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
