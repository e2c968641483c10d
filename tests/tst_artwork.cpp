// The block sheet and the brick wall, drawn by code, at 1x and 2x.

#include "Artwork.h"

#include <QtTest>

#include <cmath>

using namespace pelmora::artwork;

class ArtworkTest : public QObject {
    Q_OBJECT

private slots:
    void sheetStructure();
    void shadeCurve_data();
    void shadeCurve();
    void sheetAtDoubleDensityIsSharp();
    void stripShadesEachPixelByTheCurve_data();
    void stripShadesEachPixelByTheCurve();
    void brickWall_data();
    void brickWall();
    void wholeWallFollowsTheRule();
    void brickRowsContinueTheWallAroundItsOrigin();
    void installedIconsAreCleanAndTransparent_data();
    void installedIconsAreCleanAndTransparent();
};

void ArtworkTest::sheetStructure()
{
    const QImage sheet = RenderBlockSheet(1.0);
    QCOMPARE(sheet.size(), QSize(216, 30));
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (int k = 0; k < 7; ++k) {
        const int x0 = 31 * k;
        if (k < 6)
            for (int y = 0; y < 30; ++y)
                QCOMPARE(sheet.pixel(x0 + 30, y), qRgb(64, 0, 255));
        for (int i = 0; i < 30; ++i) {
            // The white outer ring.
            QCOMPARE(sheet.pixel(x0 + i, 0), white);
            QCOMPARE(sheet.pixel(x0 + i, 29), white);
            QCOMPARE(sheet.pixel(x0, i), white);
            QCOMPARE(sheet.pixel(x0 + 29, i), white);
        }
        for (int i = 2; i <= 27; ++i) {
            // The black frame.
            QCOMPARE(sheet.pixel(x0 + i, 1), black);
            QCOMPARE(sheet.pixel(x0 + i, 28), black);
            QCOMPARE(sheet.pixel(x0 + 1, i), black);
            QCOMPARE(sheet.pixel(x0 + 28, i), black);
        }
        // Its corners stay white.
        for (auto [x, y] : {std::pair{1, 1}, {28, 1}, {1, 28}, {28, 28}})
            QCOMPARE(sheet.pixel(x0 + x, y), white);
        // The base colour sits exactly at the interior's top-left pixel.
        QCOMPARE(sheet.pixel(x0 + 2, 2), BlockColours[k]);
    }
    QCOMPARE(BlockColours[2], qRgb(249, 244, 0));
    QCOMPARE(BlockColours[6], qRgb(91, 55, 20));
}

void ArtworkTest::shadeCurve_data()
{
    QTest::addColumn<int>("s");
    QTest::addColumn<double>("f");
    const std::pair<int, double> points[] = {{0, 0}, {5, 0.07}, {10, 0.16}, {20, 0.37}, {26, 0.50},
                                             {30, 0.58}, {40, 0.80}, {45, 0.90}, {50, 0.98}};
    for (auto [s, f] : points)
        QTest::addRow("s=%d", s) << s << f;
}

void ArtworkTest::shadeCurve()
{
    QFETCH(int, s);
    QFETCH(double, f);
    const QImage sheet = RenderBlockSheet(1.0);
    // Each point is checked on pixels of every tile where x + y - 4 = s.
    for (int k = 0; k < 7; ++k) {
        const QRgb base = BlockColours[k];
        for (int x = 2; x <= 27; ++x) {
            const int y = s + 4 - x;
            if (y < 2 || y > 27)
                continue;
            const QRgb p = sheet.pixel(31 * k + x, y);
            for (auto [b, c] : {std::pair{qRed(base), qRed(p)}, {qGreen(base), qGreen(p)}, {qBlue(base), qBlue(p)}}) {
                if (b == 255)
                    continue;
                const double measured = double(c - b) / (255 - b);
                QVERIFY2(std::abs(measured - f) <= 0.02 + 0.5 / (255 - b),
                         qPrintable(QString("tile %1 (%2,%3): %4").arg(k).arg(x).arg(y).arg(measured)));
            }
        }
    }
    // Rising all the way: darker at the top-left, lighter towards the bottom-right.
    for (double t = 0; t < 50; t += 0.5)
        QVERIFY(TileShade(t + 0.5) >= TileShade(t));
}

void ArtworkTest::sheetAtDoubleDensityIsSharp()
{
    const QImage sheet = RenderBlockSheet(2.0);
    QCOMPARE(sheet.size(), QSize(432, 60));
    QCOMPARE(sheet.devicePixelRatio(), 2.0);
    const int x0 = 62; // tile 1, blue
    for (int x = 4; x < 56; ++x) {
        // The frame's top edge is exactly two device pixels of black, with
        // white above it and the blue interior below: no blurred edge.
        QCOMPARE(sheet.pixel(x0 + x, 1), qRgb(255, 255, 255));
        QCOMPARE(sheet.pixel(x0 + x, 2), qRgb(0, 0, 0));
        QCOMPARE(sheet.pixel(x0 + x, 3), qRgb(0, 0, 0));
        QVERIFY(qBlue(sheet.pixel(x0 + x, 4)) == 255);
    }
    QCOMPARE(sheet.pixel(x0 + 4, 4), BlockColours[1]);
    // More shades than at 1x: drawn at device resolution, not enlarged.
    QSet<QRgb> shades1, shades2;
    const QImage single = RenderBlockSheet(1.0);
    for (int i = 2; i < 28; ++i)
        shades1.insert(single.pixel(31 + i, i));
    for (int i = 4; i < 56; ++i)
        shades2.insert(sheet.pixel(x0 + i, i));
    QVERIFY(shades2.size() > shades1.size());
}

void ArtworkTest::brickWall_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("shade");
    QTest::newRow("face") << 0 << 0 << 0;
    QTest::newRow("right edge, step 1") << 20 << 0 << 1;
    QTest::newRow("right edge, step 4: joint") << 23 << 1 << 4;
    QTest::newRow("bottom, step 2") << 5 << 4 << 2;
    QTest::newRow("bottom row: joint") << 5 << 6 << 4;
    QTest::newRow("second course shifted by 12") << 8 << 7 << 1;   // u = 20
    QTest::newRow("second course face") << 12 << 8 << 0;           // u = 0
    QTest::newRow("third course back in line") << 20 << 14 << 1;
    QTest::newRow("last pixel") << 519 << 349 << -1; // worked out in the test
}

void ArtworkTest::brickWall()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, shade);
    const QImage wall = RenderBrickWall(1.0);
    QCOMPARE(wall.size(), QSize(520, 350));
    // The rule, worked out independently for the last row.
    if (x == 519) {
        const int course = y / 7, v = y % 7, u = (x + (course % 2) * 12) % 24;
        shade = std::max({u - 19, v - 2, 0});
    }
    QCOMPARE(wall.pixel(x, y), BrickShades[shade]);
    QCOMPARE(BrickShades[0], qRgb(159, 80, 0));
    QCOMPARE(BrickShades[4], qRgb(170, 85, 0));
}

void ArtworkTest::wholeWallFollowsTheRule()
{
    // Every pixel, at 1x, 2x and a fractional ratio: the wall is drawn from
    // a few distinct rows, which must not show a seam anywhere.
    const QImage wall = RenderBrickWall(1.0);
    for (int y = 0; y < WallHeight; ++y)
        for (int x = 0; x < WallWidth; ++x) {
            const int course = y / 7, v = y % 7, u = (x + (course % 2) * 12) % 24;
            QCOMPARE(wall.pixel(x, y), BrickShades[std::max({u - 19, v - 2, 0})]);
        }
    for (qreal dpr : {2.0, 1.5}) {
        const QImage dense = RenderBrickWall(dpr);
        QCOMPARE(dense.size(), QSize(qRound(520 * dpr), qRound(350 * dpr)));
        for (int yd = 0; yd < dense.height(); yd += 3)
            for (int xd = 0; xd < dense.width(); xd += 3)
                QCOMPARE(dense.pixel(xd, yd), wall.pixel(int(xd / dpr), int(yd / dpr)));
    }
}

void ArtworkTest::brickRowsContinueTheWallAroundItsOrigin()
{
    // A wall drawn from an origin inside a larger area, at whole and
    // fractional scales: inside the art's rectangle it is the wall itself,
    // and to the left of and above it the courses carry on as they would.
    const QImage art = RenderBrickWall(1.0);
    for (const double scale : {1.0, 1.25, 2.0, 2.7}) {
        const int ox = 37, oy = 23; // any device offset
        const QImage rows = RenderBrickRows(ox + 200, ox, scale);
        QCOMPARE(rows.height(), BrickRowCount);
        for (int yd = 0; yd < oy + 150; yd += 2)
            for (int xd = 0; xd < ox + 200; xd += 3) {
                const QRgb shown = rows.pixel(xd, BrickRowIndex(yd, oy, scale));
                // The rule, shifted by whole periods into the art when the
                // pixel lies before the origin.
                const int x = int(std::floor((xd - ox) / scale + 1e-9)) + 5 * BrickWidth;
                const int y = int(std::floor((yd - oy) / scale + 1e-9)) + 6 * BrickHeight;
                if (shown != art.pixel(x, y))
                    QFAIL(qPrintable(QString("scale %1: (%2, %3) differs").arg(scale).arg(xd).arg(yd)));
            }
    }
}

void ArtworkTest::installedIconsAreCleanAndTransparent_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void ArtworkTest::installedIconsAreCleanAndTransparent()
{
    // The PNG icons the build draws for the desktop: see-through outside the
    // tiles, as the SVG is, and no trace of the sheet's gap colour.
    QFETCH(int, size);
    const QImage icon(QString(PELMORA_ICONS_DIR "/%1x%1/apps/org.orvane.Pelmora.png").arg(size));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    for (QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        QCOMPARE(qAlpha(argb.pixel(corner)), 0);
    int opaque = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb p = argb.pixel(x, y);
            QVERIFY2((p & 0xFFFFFF) != (SheetGapColour & 0xFFFFFF) || qAlpha(p) == 0,
                     qPrintable(QString("gap colour at %1,%2").arg(x).arg(y)));
            QVERIFY2(qAlpha(p) == 0 || qAlpha(p) == 255, "a half-transparent pixel: the icon was resampled");
            opaque += qAlpha(p) == 255;
        }
    QVERIFY(opaque > size * size / 2);
    // No white ring: every opaque pixel on the outer edge of a tile is the
    // black frame's.
    for (int x = 0; x < size; ++x)
        for (int y : {0, 1, size - 2, size - 1}) {
            const QRgb p = argb.pixel(x, y);
            QVERIFY(qAlpha(p) == 0 || (p & 0xFFFFFF) != 0xFFFFFF);
        }
}

void ArtworkTest::stripShadesEachPixelByTheCurve_data()
{
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<double>("scale");
    // Square tiles share shades along their diagonals; tiles whose sides
    // differ (most cells of a large window) have one at nearly every pixel.
    QTest::newRow("design") << QSize(30, 30) << 1.0;
    QTest::newRow("one wider") << QSize(31, 30) << 1.0;
    QTest::newRow("small, taller") << QSize(9, 12) << 0.4;
    QTest::newRow("full HD, one taller") << QSize(107, 108) << 3.6;
    QTest::newRow("4K") << QSize(225, 225) << 7.5;
    QTest::newRow("4K, one wider") << QSize(226, 225) << 7.5;
}

// Every interior pixel of every tile as the shading curve gives it, each
// channel rounded on its own; the ring white, the frame black with white
// corners.
void ArtworkTest::stripShadesEachPixelByTheCurve()
{
    QFETCH(QSize, tile);
    QFETCH(double, scale);
    const QImage strip = RenderTileStrip(tile, scale);
    const int w = tile.width(), h = tile.height(), line = TileLineWidth(scale);
    const auto band = [line](int d, int size) { return d < line || d >= size - line ? 0 : d < 2 * line || d >= size - 2 * line ? 1 : 2; };
    int wrong = 0;
    QString first;
    for (int k = 0; k < TileCount; ++k) {
        const QRgb base = BlockColours[static_cast<std::size_t>(k)];
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx) {
                const int bx = band(dx, w), by = band(dy, h);
                QRgb want;
                if (bx == 0 || by == 0 || (bx == 1 && by == 1))
                    want = qRgb(255, 255, 255);
                else if (bx == 1 || by == 1)
                    want = qRgb(0, 0, 0);
                else {
                    const double f = TileShade((dx * (30.0 / w) - 2) + (dy * (30.0 / h) - 2));
                    const auto channel = [f](int b) { return std::clamp(int(std::lround(b + (255 - b) * f)), 0, 255); };
                    want = qRgb(channel(qRed(base)), channel(qGreen(base)), channel(qBlue(base)));
                }
                const QRgb got = strip.pixel(k * w + dx, dy) | 0xFF000000;
                if (got != (want | 0xFF000000) && wrong++ == 0)
                    first = QStringLiteral("tile %1 (%2, %3): %4, not %5")
                                .arg(k).arg(dx).arg(dy).arg(got, 8, 16).arg(want, 8, 16);
            }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels wrong; first %2").arg(wrong).arg(first)));
}

QTEST_APPLESS_MAIN(ArtworkTest)
#include "tst_artwork.moc"
