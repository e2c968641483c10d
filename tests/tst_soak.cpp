// A long random session on the real window with the real synth rendering
// offline: presses anywhere, every menu command, random answers, many games
// to completion, music switched on and off, captions interrupted. Nothing
// crashes, and the rules' invariants hold throughout.

#include "BgmPlayer.h"
#include "FluidMediaInterface.h"
#include "Score.h"
#include "Settings.h"
#include "SubClassModule.h"
#include "WindowFixture.h"
#include "MusicHook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <random>

using namespace pelmora;
using namespace pelmora::testing;

namespace {


long ResidentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void longRandomSession();
};

void SoakTest::longRandomSession()
{
    QFile::remove(settings::SettingsFilePath());
    // A two-second piece, so that the loop restarts many times.
    QTemporaryDir folder;
    {
        score::Error error;
        const auto midi = score::CompileToMidi(R"(
tempo 240
pattern a = c5/8 e5/8 g5/8 c6/8 [c4 g4]/2 | a4/4 f4/4 [d4 b4]/4 kick/4 |
track t channel 0 program 12 volume 110 velocity 100
play t a
)", &error);
        QVERIFY(!midi.empty());
        std::ofstream out((folder.path() + "/BGM.mid").toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    }

    FluidMediaInterface::Options options;
    options.realtimeAudio = false;
    FluidMediaInterface media(options);
    SubClassModule subClass(media);
    BgmPlayer player(media, &subClass);
    MusicHook hook(subClass);
    MessageBox::ClearAnswers();
    MessageBox::SetUnattended(true);
    Keepers keepers;
    auto window = std::make_unique<TarvikFrm>(player, keepers, &hook, std::make_unique<SeededRandom>(1234));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    player.Close();
    player.Open(folder.path().toStdString());
    QVERIFY(media.IsOpen());

    auto find = [&](const char* name) { return window->findChild<QAction*>(name); };
    QAction* menu[] = {find("GameStart"), find("Mode6"), find("Mode7"), find("BGMMenu"), find("Howto"),
                       find("ShowVersion")};
    for (QAction* a : menu)
        QVERIFY(a);
    auto* board = window->findChild<PictureSurface*>("GamePic")->client();

    std::mt19937 rng(20261212);
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    GameCore& core = window->core();
    int completed = 0, model = 0, chain = 0, colour = -1;
    [[maybe_unused]] long rssAfter5 = 0, rssAfter50 = 0; // compared outside the sanitizer build
    std::vector<float> left(512), right(512);

#if defined(__SANITIZE_ADDRESS__)
    const int games = 20; // slower under the sanitizers; leaks are what matter there
#else
    const int games = 50;
#endif
    for (int step = 0; completed < games && step < 2'000'000; ++step) {
        const int what = int(rng() % 1000);
        if (what < 3) {
            MessageBox::SetNextAnswer(chance(50) ? MessageBox::Yes : MessageBox::No);
            menu[rng() % 3]->trigger(); // start, or a colour mode
            MessageBox::ClearAnswers();
        } else if (what < 6) {
            menu[3]->trigger(); // music on or off
        } else if (what < 8) {
            MessageBox::SetNextAnswer(MessageBox::Ok);
            menu[4 + rng() % 2]->trigger(); // rules or about
        } else if (what < 30) {
            window->MessageTimer_Timer(); // the caption falls, and is interrupted by new chains
        } else if (what < 40) {
            media.Render(left.data(), right.data(), 512);
            QCoreApplication::sendPostedEvents();
        } else {
            if (!core.IsPlaying()) {
                window->GameStart_Click(); // the next game, when the last one is over
                model = 0, chain = 0, colour = -1;
            }
            // Mostly presses next to the cleared area, so games complete;
            // some anywhere at all, with any button, even outside the board.
            int x = int(rng() % 340) - 20, y = int(rng() % 340) - 20;
            if (core.GetClearedCount() > 0 && chance(80)) {
                for (int tries = 0; tries < 50; ++tries) {
                    const int c = 1 + int(rng() % 10), r = 1 + int(rng() % 10);
                    const bool free = core.GetCell(c, r) != rules::EmptyCell;
                    const bool touching = core.GetCell(c - 1, r) == rules::EmptyCell
                        || core.GetCell(c + 1, r) == rules::EmptyCell || core.GetCell(c, r - 1) == rules::EmptyCell
                        || core.GetCell(c, r + 1) == rules::EmptyCell;
                    if (free && touching) {
                        x = (c - 1) * 30 + int(rng() % 30);
                        y = (r - 1) * 30 + int(rng() % 30);
                        break;
                    }
                }
            }
            const int before = core.GetClearedCount();
            const int cell = (x >= 0 && x < 300 && y >= 0 && y < 300) ? core.GetCell(x / 30 + 1, y / 30 + 1) : -1;
            const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
            if (chance(20))
                MessageBox::SetNextAnswer(MessageBox::Ok); // for a congratulation
            QTest::mouseClick(board, buttons[rng() % 3], {}, QPoint(x, y));
            MessageBox::ClearAnswers();
            if (core.GetClearedCount() != before || (before == 99 && !core.IsPlaying())) {
                chain = (before > 0 && cell == colour) ? chain + 1 : 1;
                colour = cell;
                model += chain <= 10 ? chain * 10 : chain * 20;
                if (!core.IsPlaying()) {
                    ++completed;
                    if (completed == 5)
                        rssAfter5 = ResidentKb();
                    if (completed == 50)
                        rssAfter50 = ResidentKb();
                }
            }
        }
        if (core.IsPlaying() && core.GetClearedCount() == 0)
            model = 0, chain = 0, colour = -1;
        QCOMPARE(core.GetScore(), model);
        if (step % 50 == 0) {
            int cleared = 0;
            for (int c = 1; c <= 10; ++c)
                for (int r = 1; r <= 10; ++r) {
                    const int k = core.GetCell(c, r);
                    QVERIFY(k == rules::EmptyCell || (k >= 0 && k < core.GetColorCount()));
                    cleared += k == rules::EmptyCell;
                }
            QCOMPARE(core.GetClearedCount(), cleared);
            QCoreApplication::processEvents();
        }
    }
    QCOMPARE(completed, games);
    // Told, not judged: a machine under load moves these figures. The
    // growth from game to game is measured in bench_window
    // (BM_ResidentFromGameFiveToFifty).
    qInfo("resident memory after 5 games: %ld kB, after 50: %ld kB", rssAfter5, rssAfter50);
    window->close();
}

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
