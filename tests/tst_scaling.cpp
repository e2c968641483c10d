// The window at the device pixel ratio of its screen (QT_SCALE_FACTOR, one
// CTest run per ratio, fractional ones included): real pixels grabbed from
// the board, the chain preview and the boxes show no trace of the block
// sheet's gap colour, every tile of a colour is the same picture, and every
// tile's ring and frame are whole device pixels, the same on all sides.

#include "Settings.h"
#include "WindowFixture.h"

#include <QFile>
#include <QtTest>

#include <QBitArray>

#include <algorithm>
#include <map>

using namespace pelmora;
using namespace pelmora::testing;

namespace {

constexpr QRgb White = qRgb(255, 255, 255), Black = qRgb(0, 0, 0);

// Runs of one colour along a line of the tile from one edge inwards.
int RunLength(const QImage& tile, QPoint from, QPoint step, QRgb colour)
{
    int n = 0;
    for (QPoint p = from; tile.rect().contains(p) && tile.pixel(p) == colour; p += step)
        ++n;
    return n;
}

} // namespace

class ScalingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QFile::remove(settings::SettingsFilePath()); }
    void tilesAreWholeAndAlikeAtThisRatio();
    void symbolsTellTheColoursApartByShape();
};

void ScalingTest::tilesAreWholeAndAlikeAtThisRatio()
{
    WindowRig rig(std::make_unique<SeededRandom>(11));
    const qreal dpr = rig.window->devicePixelRatioF();
    qInfo("device pixel ratio %g", dpr);
    QCOMPARE(dpr, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    auto& core = rig.window->core();
    rig.Action("Mode7")->trigger();
    rig.Action("GameStart")->trigger();
    // Clear a few cells, so that white cells sit between tiles too.
    for (auto [c, r] : {std::pair{5, 5}, {5, 6}, {6, 6}, {1, 1}, {10, 10}})
        core.PressCell((c - 1) * 30 + 15, (r - 1) * 30 + 15);

    const QImage board = WindowRig::Grab(rig.GamePic());
    const int size = artwork::TileDeviceSize(dpr);
    const int line = artwork::TileLineWidth(dpr);
    std::map<int, QImage> first; // each colour's first tile
    QImage covered(board.size(), QImage::Format_Mono);
    covered.fill(0);
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r) {
            const QRect cell(artwork::DevicePosition((c - 1) * 30, dpr), artwork::DevicePosition((r - 1) * 30, dpr),
                             size, size);
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    covered.setPixel(x, y, 1);
            const QImage tile = board.copy(cell);
            const int colour = core.GetCell(c, r);
            if (colour == rules::EmptyCell) {
                QVERIFY2(tile.allGray() && tile.pixel(size / 2, size / 2) == White,
                         qPrintable(QString("cleared cell %1,%2 is not white").arg(c).arg(r)));
                continue;
            }
            // The same picture as every other tile of its colour.
            auto [it, isFirst] = first.emplace(colour, tile);
            QVERIFY2(isFirst || tile == it->second, qPrintable(QString("cell %1,%2 differs").arg(c).arg(r)));
        }
    QCOMPARE(int(first.size()), 7);
    // Outside the tiles, the board is white: no stray line of any colour.
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            if (!covered.pixel(x, y))
                QVERIFY2(board.pixel(x, y) == White, qPrintable(QString("stray pixel at %1,%2").arg(x).arg(y)));

    // Each tile's ring and frame: whole pixels, alike on all four sides.
    for (const auto& [colour, tile] : first) {
        const int mid = size / 2;
        const struct {
            QPoint from, step;
        } sides[] = {{{0, mid}, {1, 0}}, {{size - 1, mid}, {-1, 0}}, {{mid, 0}, {0, 1}}, {{mid, size - 1}, {0, -1}}};
        for (const auto& side : sides) {
            QCOMPARE(RunLength(tile, side.from, side.step, White), line);
            QCOMPARE(RunLength(tile, side.from + side.step * line, side.step, Black), line);
        }
    }

    // The chain preview shows the chain's tile, the same picture as on the board.
    const QImage preview = WindowRig::Grab(rig.ChainPic());
    QCOMPARE(preview.copy(0, 0, size, size), first.at(core.GetChainColor()));

    // No gap colour anywhere in the window's own area: board, preview, boxes.
    const QImage area = rig.window->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            QVERIFY2(area.pixel(x, y) != artwork::SheetGapColour, qPrintable(QString("gap colour at %1,%2").arg(x).arg(y)));
}

namespace {

// A tile's shape, whatever its colour: the pixels of its interior brighter
// than the interior's median grey. The shading is the same curve on every
// tile, so without marks all seven shapes are the same diagonal split; a
// mark (white, outlined in black) changes the shape by its own outline.
QBitArray ShapeOf(const QImage& tile, int line)
{
    const QRect inside = tile.rect().adjusted(2 * line, 2 * line, -2 * line, -2 * line);
    std::vector<int> greys;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            greys.push_back(qGray(tile.pixel(x, y)));
    std::vector<int> sorted = greys;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int median = sorted[sorted.size() / 2];
    QBitArray shape(int(greys.size()));
    for (std::size_t i = 0; i < greys.size(); ++i)
        shape.setBit(int(i), greys[i] > median);
    return shape;
}

// How far two shapes differ: the share of interior pixels on which they disagree.
double Difference(const QBitArray& a, const QBitArray& b) { return double((a ^ b).count(true)) / a.size(); }

// Below this, two marks would not be told apart at a glance.
constexpr double ClearlyDifferent = 0.04;

} // namespace

void ScalingTest::symbolsTellTheColoursApartByShape()
{
    WindowRig rig(std::make_unique<SeededRandom>(11));
    const qreal dpr = rig.window->devicePixelRatioF();
    const int size = artwork::TileDeviceSize(dpr), line = artwork::TileLineWidth(dpr);
    rig.Action("Mode7")->trigger();
    rig.Action("GameStart")->trigger();
    auto& core = rig.window->core();
    const auto shapes = [&] {
        const QImage board = WindowRig::Grab(rig.GamePic());
        std::map<int, QBitArray> found;
        for (int c = 1; c <= 10; ++c)
            for (int r = 1; r <= 10; ++r)
                found.emplace(core.GetCell(c, r),
                              ShapeOf(board.copy(artwork::DevicePosition((c - 1) * 30, dpr),
                                                 artwork::DevicePosition((r - 1) * 30, dpr), size, size),
                                      line));
        return found;
    };
    const auto closest = [](const std::map<int, QBitArray>& s) {
        double least = 1;
        for (const auto& [a, sa] : s)
            for (const auto& [b, sb] : s)
                if (a < b)
                    least = std::min(least, Difference(sa, sb));
        return least;
    };
    // Without marks, the measure cannot tell the colours apart by shape...
    const auto plain = shapes();
    QCOMPARE(int(plain.size()), 7);
    qInfo("plain: %.2f %%", 100 * closest(plain));
    QVERIFY2(closest(plain) < ClearlyDifferent, qPrintable(QString::number(closest(plain))));
    // ...with them, every pair differs clearly.
    rig.Action("SymbolsMenu")->trigger();
    QVERIFY(rig.window->SymbolsShown());
    const auto marked = shapes();
    qInfo("closest pair of marks differs on %.1f %% of the interior", 100 * closest(marked));
    QVERIFY2(closest(marked) >= ClearlyDifferent, qPrintable(QString::number(closest(marked))));
    // The chain preview carries the mark too.
    rig.Click(1, 1);
    const QImage preview = WindowRig::Grab(rig.ChainPic()).copy(0, 0, size, size);
    QCOMPARE(Difference(ShapeOf(preview, line), marked.at(core.GetChainColor())), 0.0);
    // And every tile of a colour is still the same picture.
    rig.Action("SymbolsMenu")->trigger();
    QCOMPARE(closest(shapes()), closest(plain));
}

QTEST_MAIN(ScalingTest)
#include "tst_scaling.moc"
