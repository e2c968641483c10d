// The real window on the offscreen platform: a deal of 100 tiles and a whole
// game of 100 presses including their repaints, beside the same game through
// the rules alone; resizes and presses at full-screen sizes, with the
// memory each size holds; the records box opened over full tables, and a
// finished game added to a full records file.

#include "GameCore.h"
#include "GamePresses.h"
#include "MessageBox.h"
#include "NullPorts.h"
#include "PrivateHome.h"
#include "Records.h"
#include "RecordsBox.h"
#include "ProcStats.h"
#include "TarvikFrm.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

// Paints everything that is pending, as the event loop does after a press:
// the window system's events first (a new size, the window shown on the
// screen; until it is, nothing paints at all), then the repaint.
void Repaint(QWidget& window)
{
    QCoreApplication::processEvents();
    window.repaint();
}

} // namespace

static void BM_CoreWholeGame(benchmark::State& state) { CoreWholeGame(state); }
BENCHMARK(BM_CoreWholeGame);

// A whole game through the window; marked: with the colour-vision marks on
// the tiles and the keyboard cursor drawn over the board at every repaint.
static void WindowWholeGame(benchmark::State& state, bool marked)
{
    NullMusic music;
    MessageBox::SetUnattended(true);
    Keepers keepers;
    TarvikFrm window(music, keepers, nullptr, std::make_unique<SeededRandom>(1));
    window.show();
    if (marked) {
        window.SymbolsMenu_Click();
        window.GamePic_KeyDown(Qt::Key_Down);
    }
    Repaint(window);
    const auto presses = WholeGamePresses();
    for (auto _ : state) {
        window.GameStart_Click();
        Repaint(window);
        for (auto [x, y] : presses) {
            window.GamePic_MouseDown(Qt::LeftButton, {}, x * 15, y * 15);
            Repaint(window);
        }
        benchmark::DoNotOptimize(window.core().GetScore());
    }
    window.hide();
}

static void BM_WindowWholeGame(benchmark::State& state) { WindowWholeGame(state, false); }
BENCHMARK(BM_WindowWholeGame);

static void BM_WindowWholeGameWithMarksAndCursor(benchmark::State& state) { WindowWholeGame(state, true); }
BENCHMARK(BM_WindowWholeGameWithMarksAndCursor);

static void BM_WindowDeal(benchmark::State& state)
{
    NullMusic music;
    MessageBox::SetUnattended(true);
    Keepers keepers;
    TarvikFrm window(music, keepers, nullptr, std::make_unique<SeededRandom>(1));
    window.show();
    Repaint(window);
    for (auto _ : state) {
        MessageBox::SetNextAnswer(MessageBox::Yes);
        window.GameStart_Click();
        Repaint(window);
    }
    MessageBox::ClearAnswers();
    window.hide();
}
BENCHMARK(BM_WindowDeal);

namespace {

// The window's size for a drawing area of the given size (below the menu bar).
QSize WindowSizeFor(TarvikFrm& window, QSize area)
{
    return window.size() + area - window.centralWidget()->size();
}

double ResidentMiB() { return probe::ResidentKb(getpid()) / 1024.0; }

} // namespace

// The memory the window holds from its fifth game to its fiftieth, each a
// new deal played to the end with its repaints and its par's search: a
// leak per game or per deal grows it (a few hundred kB of allocator slack
// come and go; 1 MiB is the line worth looking at).
static void BM_ResidentFromGameFiveToFifty(benchmark::State& state)
{
    const auto presses = WholeGamePresses();
    for (auto _ : state) {
        NullMusic music;
        MessageBox::SetUnattended(true);
        Keepers keepers;
        TarvikFrm window(music, keepers, nullptr, std::make_unique<SeededRandom>(1));
        window.show();
        double atFive = 0, atFifty = 0;
        for (int game = 1; game <= 50; ++game) {
            window.PlayDeal(DealNumber(game), 6);
            Repaint(window);
            for (auto [x, y] : presses) {
                window.GamePic_MouseDown(Qt::LeftButton, {}, x * 15, y * 15);
                Repaint(window);
            }
            if (game == 5)
                atFive = ResidentMiB();
            if (game == 50)
                atFifty = ResidentMiB();
        }
        window.close();
        state.counters["rss_at_5_MiB"] = atFive;
        state.counters["rss_grown_5_to_50_MiB"] = atFifty - atFive;
    }
}
BENCHMARK(BM_ResidentFromGameFiveToFifty)->Iterations(1)->Unit(benchmark::kMillisecond);


// A resize from the window's own size to a drawing area of width x height
// and back, each followed by its repaint, with a game on the board; the
// resident memory at each size.
static void BM_ResizeAndBack(benchmark::State& state)
{
    NullMusic music;
    MessageBox::SetUnattended(true);
    Keepers keepers;
    TarvikFrm window(music, keepers, nullptr, std::make_unique<SeededRandom>(1));
    window.show();
    window.GameStart_Click();
    Repaint(window);
    const QSize own = window.size();
    const QSize large = WindowSizeFor(window, QSize(int(state.range(0)), int(state.range(1))));
    double atOwn = 0, atLarge = 0;
    for (auto _ : state) {
        window.resize(large);
        Repaint(window);
        atLarge = ResidentMiB();
        window.resize(own);
        Repaint(window);
        QCoreApplication::sendPostedEvents(); // what the window does once back
        atOwn = ResidentMiB();
    }
    state.counters["rss_large_MiB"] = atLarge;
    state.counters["rss_own_after_MiB"] = atOwn;
    window.hide();
}
BENCHMARK(BM_ResizeAndBack)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// A player dragging the window's corner: steps of 8 pixels each way, 12 of
// them outwards from a drawing area of about width x height (the third
// argument 1) or inwards to it (0), as a growing step has new area to
// paint; each step is one iteration, repaint included, the window taken
// back to the start untimed after the twelfth. A 60 Hz frame is 16.7 ms.
static void BM_DragResizeStep(benchmark::State& state)
{
    NullMusic music;
    MessageBox::SetUnattended(true);
    Keepers keepers;
    TarvikFrm window(music, keepers, nullptr, std::make_unique<SeededRandom>(1));
    window.show();
    window.GameStart_Click();
    constexpr int Steps = 12, Step = 8;
    const QSize inner = WindowSizeFor(window, QSize(int(state.range(0)), int(state.range(1))));
    const bool growing = state.range(2) != 0;
    const QSize start = growing ? inner : inner + QSize(Steps * Step, Steps * Step);
    const QSize step = growing ? QSize(Step, Step) : QSize(-Step, -Step);
    int taken = Steps;
    QSize size = start;
    for (auto _ : state) {
        if (taken == Steps) {
            state.PauseTiming();
            size = start;
            window.resize(size);
            Repaint(window);
            taken = 0;
            state.ResumeTiming();
        }
        size += step;
        window.resize(size);
        Repaint(window);
        ++taken;
    }
    window.hide();
}
BENCHMARK(BM_DragResizeStep)
    ->ArgNames({"w", "h", "growing"})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Args({3840, 2160, 1})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMillisecond);

// One press and its repaint, at the window's own size (0 x 0) and with a
// drawing area of width x height; a new deal, untimed, when the game ends.
static void BM_PressToPaint(benchmark::State& state)
{
    NullMusic music;
    MessageBox::SetUnattended(true);
    Keepers keepers;
    TarvikFrm window(music, keepers, nullptr, std::make_unique<SeededRandom>(1));
    window.show();
    if (state.range(0) > 0)
        window.resize(WindowSizeFor(window, QSize(int(state.range(0)), int(state.range(1)))));
    Repaint(window);
    std::size_t next = 100;
    const auto presses = WholeGamePresses();
    for (auto _ : state) {
        if (next == presses.size()) {
            state.PauseTiming();
            MessageBox::SetNextAnswer(MessageBox::Yes);
            window.GameStart_Click();
            Repaint(window);
            next = 0;
            state.ResumeTiming();
        }
        const auto [x, y] = presses[next++];
        window.PressCellLikeAClick(int(x / 30) + 1, int(y / 30) + 1);
        Repaint(window);
    }
    state.counters["rss_MiB"] = ResidentMiB();
    state.counters["accessibility"] = QAccessible::isActive() ? 1 : 0;
    MessageBox::ClearAnswers();
    window.hide();
}
BENCHMARK(BM_PressToPaint)->Args({0, 0})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

namespace {

// Records with ten games in each mode.
void FullRecordsFile()
{
    std::vector<records::Change> changes;
    for (int colorCount : {6, 7})
        for (int i = 0; i < records::KeptGames; ++i) {
            records::Change change;
            change.colorCount = colorCount;
            change.started = 1;
            change.finished = records::Game{QDateTime(QDate(2026, 12, 1), QTime(10, i)), 1000 + 100 * i, 10 + i};
            changes.push_back(change);
        }
    QFile::remove(records::RecordsFilePath());
    records::Save(changes);
}

} // namespace

// What 記録 does, once an iteration: the file read, and the box built and
// shown.
static void OpenRecordsBoxes(benchmark::State& state)
{
    QWidget parent;
    for (auto _ : state) {
        records::Records shown;
        const records::LoadResult how = records::Load(&shown);
        RecordsBox box(shown, how, std::nullopt, 6, QDate::currentDate(), &parent);
        box.show();
        QCoreApplication::sendPostedEvents();
        box.repaint();
        benchmark::DoNotOptimize(box.BestTable(6));
    }
}

// Over full tables.
static void BM_OpenRecordsBox(benchmark::State& state)
{
    FullRecordsFile();
    OpenRecordsBoxes(state);
}
BENCHMARK(BM_OpenRecordsBox);

// The same over the largest file the game accepts (1 MiB: 36,000 games in
// the old form, without offsets, as a sync conflict or a hand might leave).
static void BM_OpenRecordsBoxLargestFile(benchmark::State& state)
{
    QByteArray text = "Pelmora records 1\n[Mode6]\nStarted=40000\nFinished=36000\n";
    for (int i = 0; text.size() < (1 << 20) - 64; ++i)
        text += "Game=2026-" + QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-"
            + QByteArray::number(1 + i % 28).rightJustified(2, '0') + "T10:" + QByteArray::number(i % 60).rightJustified(2, '0')
            + ":00," + QByteArray::number(1000 + (i * 7919) % 90000) + ",5\n";
    const QString path = records::RecordsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    OpenRecordsBoxes(state);
    QFile::remove(path);
}
BENCHMARK(BM_OpenRecordsBoxLargestFile)->Unit(benchmark::kMillisecond);

// A finished game added to full tables: lock, read, merge, write, fsync,
// rename (on the records' own thread in the game).
static void BM_AddRecord(benchmark::State& state)
{
    FullRecordsFile();
    records::Change finished;
    finished.finished = records::Game{QDateTime(QDate(2026, 12, 2), QTime(9, 0)), 1500, 12};
    for (auto _ : state)
        benchmark::DoNotOptimize(records::Save({finished}));
}
BENCHMARK(BM_AddRecord);

int main(int argc, char** argv)
{
    // Offscreen unless told otherwise: run inside tests/atspi_session.sh
    // with QT_QPA_PLATFORM=xcb for the same figures with the accessibility
    // bridge active.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // A home of its own, thrown away afterwards: never the player's settings
    // or records, and never a stored option that changes the picture.
    testing::ScopedPrivateHome home;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
