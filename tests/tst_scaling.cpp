// The window at the device pixel ratio of its screen (QT_SCALE_FACTOR, one
// CTest run per ratio, fractional ones included) and at sizes from its own
// to full screen: real pixels grabbed from the board, the chain preview and
// the boxes show every cell covered edge to edge by its whole tile drawn at
// its size, no trace of the block sheet's gap colour, rings and frames of
// whole device pixels; clicks, keys and a screen reader find every cell
// where it is drawn.

#include "DealPanel.h"
#include "ParSearch.h"
#include "Settings.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QToolButton>
#include <QScreen>
#include <QtTest>

#include <QBitArray>

#include "TileCache.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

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
    // Each window opens at its own size: none remembers the last one's.
    void init() { QFile::remove(settings::SettingsFilePath()); }
    void tilesCoverEveryCell_data();
    void tilesCoverEveryCell();
    void cursorStandsOutOnEveryColour();
    void symbolsTellTheColoursApartByShape();
    void menuBarMeetsThePicture();
    void theDealAndTheParAreWholeAtEverySize();
    void theDealPanelDrawsLongLinesSmallerRatherThanCutThem();
    void keptTilesMatchTheirScaleAndMarks();
};

void ScalingTest::tilesCoverEveryCell_data()
{
    QTest::addColumn<QSize>("area"); // of the drawing area, logical pixels; invalid: full screen; 0 x 0: as it opens
    QTest::addColumn<bool>("physical"); // area in device pixels instead
    QTest::newRow("as it opens") << QSize(0, 0) << false;
    QTest::newRow("its own size") << QSize(512, 319) << false;
    // Below it: a narrow tile of a tiling desktop, the smallest it takes.
    QTest::newRow("a narrow i3 column") << QSize(422, 760) << false;
    QTest::newRow("a short wide space") << QSize(700, 250) << false;
    QTest::newRow("half its own size") << QSize(256, 160) << false;
    QTest::newRow("a little larger") << QSize(530, 333) << false;
    QTest::newRow("an odd size") << QSize(777, 901) << false;
    QTest::newRow("1920 x 1080 pixels") << QSize(1920, 1080) << true;
    QTest::newRow("full screen, 3840 x 2160 pixels") << QSize() << true;
}

void ScalingTest::tilesCoverEveryCell()
{
    QFETCH(QSize, area);
    QFETCH(bool, physical);
    WindowRig rig(std::make_unique<SeededRandom>(11));
    const qreal dpr = rig.window->devicePixelRatioF();
    QCOMPARE(dpr, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    QWidget* drawing = rig.window->centralWidget();
    if (area == QSize(0, 0)) {
        // Never more than the screen has room for, with room for a frame
        // and a title bar.
        const QSize room = rig.window->screen()->availableGeometry().size();
        QVERIFY2(rig.window->width() + 8 <= room.width() && rig.window->height() + 32 <= room.height(),
                 qPrintable(QString("%1x%2 on %3x%4").arg(rig.window->width()).arg(rig.window->height())
                                .arg(room.width()).arg(room.height())));
    } else if (area.isEmpty()) {
        rig.window->showFullScreen();
        QTRY_COMPARE(rig.window->size(), rig.window->screen()->size());
    } else {
        if (physical)
            area = (QSizeF(area) / dpr).toSize();
        rig.window->resize(rig.window->size() + area - drawing->size());
        QTRY_COMPARE(drawing->size(), area);
    }
    area = drawing->size();
    // The design, 512 x 319, scaled by the largest factor that fits, down
    // to half.
    const double factor = std::max(0.5, std::min(area.width() / 512.0, area.height() / 319.0));
    // Every element of the design is inside the drawing area (the ones
    // inside another show what of them their box shows).
    for (const PartLayout& part : WindowGeometry::Parts()) {
        if (part.parent != Part::Area)
            continue;
        auto* element = rig.window->findChild<QWidget*>(QLatin1String(part.name));
        QVERIFY(element);
        if (!element->isVisible())
            continue; // the block sheet, kept out of sight
        const QRect where(element->mapTo(drawing, QPoint(0, 0)), element->size());
        QVERIFY2(drawing->rect().contains(where),
                 qPrintable(QString("%1 at %2,%3 %4x%5").arg(part.name).arg(where.x()).arg(where.y())
                                .arg(where.width()).arg(where.height())));
    }
    // A cell is 30 pixels at the factor (device pixels); below the design
    // size a little less, so that ten fit inside the board's border, which
    // keeps its whole pixels.
    const double cell = rig.window->Geometry().CellSide();
    if (factor >= 1)
        QCOMPARE(cell, 30 * factor * dpr);
    else
        QVERIFY2(cell <= 30 * factor * dpr && cell > 30 * factor * dpr * 0.95, qPrintable(QString::number(cell)));
    const auto edge = [&](int k) { return int(std::lround(k * cell)); };
    qInfo("area %dx%d at ratio %g: factor %.4f, cells of %.3f device pixels", area.width(), area.height(), dpr,
          factor, cell);

    auto& core = rig.window->core();
    rig.Action("Mode7")->trigger();
    rig.Action("GameStart")->trigger();
    // Clear a few cells, so that white cells sit between tiles too.
    for (auto [c, r] : {std::pair{5, 5}, {5, 6}, {6, 6}, {6, 7}})
        rig.window->PressCellLikeAClick(c, r);
    QCOMPARE(core.GetClearedCount(), 4);
    QTRY_VERIFY(!rig.MessageTimer()->isActive()); // the chain's caption has fallen

    QImage board = WindowRig::Grab(rig.GamePic());
    board.setDevicePixelRatio(1); // compared pixel for pixel
    QVERIFY(board.width() >= edge(10) && board.height() >= edge(10));
    const int line = artwork::TileLineWidth(factor * dpr);
    std::map<int, QImage> seen; // a tile of each colour
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(rig.GamePic()->client());
    QVERIFY(table && table->childCount() == 100);
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r) {
            // Each cell from where the one before it ends: no seam, no gap.
            const QRect rect(QPoint(edge(c - 1), edge(r - 1)), QPoint(edge(c) - 1, edge(r) - 1));
            const QImage shown = board.copy(rect);
            const int colour = core.GetCell(c, r);
            const QString where = QString("cell %1,%2").arg(c).arg(r);
            if (colour == rules::EmptyCell) {
                QVERIFY2(shown.allGray() && shown.pixel(0, 0) == White && shown.pixel(rect.width() - 1, rect.height() - 1) == White,
                         qPrintable(where + " is not white"));
            } else {
                // Whole, and drawn at its size, never resampled.
                const QImage tile = artwork::RenderTileStrip(rect.size(), factor * dpr)
                                        .copy(colour * rect.width(), 0, rect.width(), rect.height());
                QVERIFY2(shown == tile, qPrintable(where + " is not its tile"));
                seen.emplace(colour, shown);
            }
            // A screen reader finds the cell where it is drawn.
            const QRect logical(QPoint(int(std::lround(rect.left() / dpr)), int(std::lround(rect.top() / dpr))),
                                QPoint(int(std::lround((rect.right() + 1) / dpr)) - 1,
                                       int(std::lround((rect.bottom() + 1) / dpr)) - 1));
            QCOMPARE(table->child((r - 1) * 10 + (c - 1))->rect(),
                     logical.translated(rig.GamePic()->client()->mapToGlobal(QPoint(0, 0))));
        }
    QCOMPARE(int(seen.size()), 7);
    // Right of and below the board, its box is white.
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            if ((x >= edge(10) || y >= edge(10)) && board.pixel(x, y) != White)
                QFAIL(qPrintable(QString("stray pixel at %1,%2").arg(x).arg(y)));

    // The board's sunken border scales too, by whole logical pixels: two
    // bands of the factor rounded down each (Qt's own one-pixel panel at
    // factors below 2), dark then shadow from the left, light then midlight
    // from the right.
    const int band = std::max(1, int(std::floor(factor + 1e-9)));
    QCOMPARE(rig.GamePic()->client()->geometry().left(), 2 * band);
    if (band >= 2) {
        QImage box = rig.GamePic()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        box.setDevicePixelRatio(1);
        const QPalette look = rig.GamePic()->palette();
        // Sampled in the middle of each band, device pixels.
        const int middle = box.height() / 2, width = rig.GamePic()->width();
        const auto at = [&](double logicalX) { return box.pixel(int(logicalX * dpr), middle); };
        QCOMPARE(at(band * 0.5), look.dark().color().rgb());
        QCOMPARE(at(band * 1.5), look.shadow().color().rgb());
        QCOMPARE(at(width - band * 0.5), look.light().color().rgb());
        QCOMPARE(at(width - band * 1.5), look.midlight().color().rgb());
    }

    // Each tile's ring and frame: whole pixels, alike on all four sides.
    for (const auto& [colour, tile] : seen) {
        const int w = tile.width(), h = tile.height();
        const struct {
            QPoint from, step;
        } sides[] = {{{0, h / 2}, {1, 0}}, {{w - 1, h / 2}, {-1, 0}}, {{w / 2, 0}, {0, 1}}, {{w / 2, h - 1}, {0, -1}}};
        for (const auto& side : sides) {
            QCOMPARE(RunLength(tile, side.from, side.step, White), line);
            QCOMPARE(RunLength(tile, side.from + side.step * line, side.step, Black), line);
        }
    }

    // The chain preview shows the chain's tile at the board's smaller size
    // (below the design size, no larger than its box's inside).
    QImage preview = WindowRig::Grab(rig.ChainPic());
    preview.setDevicePixelRatio(1);
    const int side = rig.window->Geometry().PreviewRect().width();
    QVERIFY(side <= preview.width() && side <= preview.height());
    QVERIFY(factor < 1 || side == int(std::floor(cell + 1e-9)));
    QCOMPARE(preview.copy(0, 0, side, side),
             artwork::RenderTileStrip(QSize(side, side), factor * dpr).copy(core.GetChainColor() * side, 0, side, side));

    // No gap colour anywhere in the window's own area: board, preview, boxes.
    const QImage whole = drawing->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (whole.pixel(x, y) == artwork::SheetGapColour)
                QFAIL(qPrintable(QString("gap colour at %1,%2").arg(x).arg(y)));

    // A click at the middle of every cell clears that cell, and so does a
    // key press with the cursor on it: the next game is played with keys.
    // Back and forth along the rows, each cell touches one cleared before.
    const auto snake = [](int i) { const int r = i / 10 + 1, k = i % 10; return QPoint(r % 2 ? k + 1 : 10 - k, r); };
    const QPointF logicalCell = QPointF(cell, cell) / dpr;
    MessageBox::SetNextAnswer(MessageBox::Yes); // a new game over the one begun
    rig.Action("GameStart")->trigger();
    for (int i = 0; i < 100; ++i) {
        const QPoint p = snake(i);
        const QPointF middle = QPointF(p) - QPointF(0.5, 0.5);
        QTest::mouseClick(rig.GamePic()->client(), Qt::LeftButton, {},
                          QPoint(int(middle.x() * logicalCell.x()), int(middle.y() * logicalCell.y())));
        QVERIFY2(rig.window->Board().ShownCell(p.x(), p.y()) == -1 && core.GetClearedCount() == i + 1,
                 qPrintable(QString("a click on cell %1,%2").arg(p.x()).arg(p.y())));
    }
    rig.Action("GameStart")->trigger();
    QCOMPARE(core.GetClearedCount(), 0);
    QWidget* keys = rig.GamePic()->client();
    QTest::keyClick(keys, Qt::Key_Left); // shows the cursor at (1, 1)
    for (int i = 0; i < 100; ++i) {
        const QPoint p = snake(i);
        if (i % 10 == 0 && i > 0)
            QTest::keyClick(keys, Qt::Key_Down);
        else if (i > 0)
            QTest::keyClick(keys, p.y() % 2 ? Qt::Key_Right : Qt::Key_Left);
        QTest::keyClick(keys, Qt::Key_Space);
        QVERIFY2(rig.window->Board().ShownCell(p.x(), p.y()) == -1 && core.GetClearedCount() == i + 1,
                 qPrintable(QString("a key press on cell %1,%2").arg(p.x()).arg(p.y())));
    }
}

namespace {

double Luminance(QRgb c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void ScalingTest::cursorStandsOutOnEveryColour()
{
    // The keyboard cursor over each of the seven colours and over a cleared
    // cell: from the cell's edge inwards two solid bands of at least two
    // logical pixels each, and against the cell's colour one of the two
    // stands out by at least 3 : 1.
    WindowRig rig(std::make_unique<SeededRandom>(9));
    const qreal dpr = rig.window->devicePixelRatioF();
    const WindowGeometry& geometry = rig.window->Geometry();
    rig.Action("Mode7")->trigger();
    rig.Action("GameStart")->trigger();
    rig.window->PressCellLikeAClick(1, 2); // a white cell
    QWidget* keys = rig.GamePic()->client();
    QTest::keyClick(keys, Qt::Key_Down); // shows the cursor at (1, 1)
    std::set<int> seen;
    for (int row = 1; row <= 10; ++row) {
        for (int i = 0; i < 10; ++i) {
            const int column = row % 2 ? i + 1 : 10 - i;
            QCOMPARE(std::pair(rig.window->Board().CursorColumn(), rig.window->Board().CursorRow()), std::pair(column, row));
            const int colour = rig.window->Board().ShownCell(column, row);
            if (seen.insert(colour).second) {
                QImage board = WindowRig::Grab(rig.GamePic());
                board.setDevicePixelRatio(1);
                const QRect cell = geometry.CellRect(column, row);
                const QPoint from(cell.left(), cell.center().y());
                const int black = RunLength(board, from, {1, 0}, Black);
                const int white = RunLength(board, from + QPoint(black, 0), {1, 0}, White);
                const QString where = QString("cursor on colour %1").arg(colour);
                QVERIFY2(black >= 2 * dpr - 1e-9 && white >= 2 * dpr - 1e-9,
                         qPrintable(where + QString(": bands of %1 and %2 device pixels").arg(black).arg(white)));
                const QRgb under = colour < 0 ? White : artwork::BlockColours[std::size_t(colour)];
                const double best = std::max(Contrast(Black, under), Contrast(White, under));
                QVERIFY2(best >= 3.0, qPrintable(where + QString(": %1 : 1").arg(best)));
            }
            if (i < 9)
                QTest::keyClick(keys, row % 2 ? Qt::Key_Right : Qt::Key_Left);
        }
        if (row < 10)
            QTest::keyClick(keys, Qt::Key_Down);
    }
    QCOMPARE(int(seen.size()), 8); // seven colours and white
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
    const int line = artwork::TileLineWidth(dpr);
    const WindowGeometry& geometry = rig.window->Geometry();
    rig.Action("Mode7")->trigger();
    rig.Action("GameStart")->trigger();
    auto& core = rig.window->core();
    const auto shapes = [&] {
        const QImage board = WindowRig::Grab(rig.GamePic());
        std::map<int, QBitArray> found;
        for (int c = 1; c <= 10; ++c)
            for (int r = 1; r <= 10; ++r)
                found.emplace(core.GetCell(c, r), ShapeOf(board.copy(geometry.CellRect(c, r)), line));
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
    QVERIFY(rig.window->Board().Symbols());
    const auto marked = shapes();
    qInfo("closest pair of marks differs on %.1f %% of the interior", 100 * closest(marked));
    QVERIFY2(closest(marked) >= ClearlyDifferent, qPrintable(QString::number(closest(marked))));
    // The chain preview carries the mark too.
    rig.Click(1, 1);
    const int size = geometry.TileSize();
    const QImage preview = WindowRig::Grab(rig.ChainPic()).copy(0, 0, size, size);
    const QImage tile = artwork::RenderTileStrip(QSize(size, size), dpr, true)
                            .copy(core.GetChainColor() * size, 0, size, size);
    QCOMPARE(Difference(ShapeOf(preview, line), ShapeOf(tile, line)), 0.0);
    // And every tile of a colour is still the same picture.
    rig.Action("SymbolsMenu")->trigger();
    QCOMPARE(closest(shapes()), closest(plain));
}

void ScalingTest::menuBarMeetsThePicture()
{
    // The device row just above the picture is the menu bar's edge all
    // across: no strip of the bar's background between the two, at any
    // ratio (a line drawn half a pixel high leaves one).
    WindowRig rig(std::make_unique<SeededRandom>(11));
    const qreal dpr = rig.window->devicePixelRatioF();
    const QImage shown = rig.window->screen()->grabWindow(rig.window->winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
    const QWidget* bar = rig.window->menuBar();
    const int top = int(std::lround(rig.window->centralWidget()->y() * dpr));
    QVERIFY(top > 0 && top < shown.height());
    const QRgb background = shown.pixel(shown.width() / 2, int(bar->height() * dpr / 2));
    const QRgb edge = shown.pixel(0, top - 1);
    QVERIFY2(edge != background, qPrintable(QString("row %1 is the bar's background").arg(top - 1)));
    for (int x = 0; x < shown.width(); ++x)
        QVERIFY2(shown.pixel(x, top - 1) == edge,
                 qPrintable(QString("row %1 at %2: %3, not the edge's %4")
                                .arg(top - 1).arg(x).arg(shown.pixel(x, top - 1), 0, 16).arg(edge, 0, 16)));
}

namespace {

// Both menus whole in the bar, none behind an overflow button; the deal's
// panel on the wall, clear of the board and the chain row, its text inside
// it at the font it has, named by that text for a screen reader, and drawn:
// its light text's pixels inside the panel, down to its last line.
void ExpectDealAndMenusWhole(TarvikFrm& window, const QString& where)
{
    const QByteArray at = where.toUtf8();
    QMenuBar* bar = window.menuBar();
    for (QAction* menu : bar->actions()) {
        const QRect place = bar->actionGeometry(menu);
        QVERIFY2(!place.isEmpty() && bar->rect().contains(place), at + ": " + menu->text().toUtf8());
    }
    if (const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
        QVERIFY2(!more->isVisible(), at);

    const auto* panel = window.findChild<DealPanel*>(QStringLiteral("DealInfo"));
    QVERIFY(panel);
    QVERIFY2(panel->isVisible(), at);
    const QWidget* area = window.centralWidget();
    QVERIFY2(area->rect().contains(panel->geometry()), at);
    for (const char* other : {"GamePic", "ChainPic", "Label1", "Label3", "Picture2"}) {
        const auto* widget = area->findChild<QWidget*>(QLatin1String(other));
        QVERIFY2(widget && !widget->geometry().intersects(panel->geometry()), at + ": over " + other);
    }
    const QRect inside = panel->rect().adjusted(panel->margin(), panel->margin(), -panel->margin(), -panel->margin());
    const QRect needed = QFontMetrics(panel->font()).boundingRect(inside, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                                  panel->text());
    QVERIFY2(inside.contains(needed), at);

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(const_cast<DealPanel*>(panel));
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), panel->text());
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(&window);
    QVERIFY2(whole->rect().contains(reader->rect()), at);

    QCoreApplication::processEvents(); // what the panel shows now, on the screen
    window.repaint();
    // The window's own pixels (the offscreen screen's grab is cut to the
    // window's logical size above a ratio of 1).
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = qreal(shown.width()) / window.width();
    const QRect box(QPointF(panel->mapTo(&window, QPoint(0, 0))).toPoint() * dpr, panel->size() * dpr);
    QRect light;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(shown.pixel(x, y)) > 200)
                light |= QRect(x, y, 1, 1);
    QVERIFY2(!light.isEmpty(), at);
    QVERIFY2(box.adjusted(1, 1, -1, -1).contains(light), at);
    const int lines = int(panel->text().count(QLatin1Char('\n'))) + 1;
    const int lineHeight = QFontMetrics(panel->font()).height();
    QVERIFY2(light.height() >= ((lines - 1) * lineHeight + lineHeight / 2) * dpr * 0.8,
             at + ": " + QByteArray::number(light.height()));
}

} // namespace

// A finished game's deal, score and par, at the window's opening size and
// at every other from half of it up, at this ratio; resized back and forth
// and at the next deal too.
void ScalingTest::theDealAndTheParAreWholeAtEverySize()
{
    WindowRig rig(std::make_unique<SeededRandom>(11));
    TarvikFrm& window = *rig.window;
    const QSize opening = window.size();
    window.PlayDeal(1234567890, 6);
    ExpectDealAndMenusWhole(window, QStringLiteral("dealt"));
    QVERIFY(QTest::qWaitFor([&] { return window.Par().has_value(); }, 120000));
    const SearchResult par = FindPar(1234567890, 6);
    for (const Cell& press : par.path)
        window.PressCellLikeAClick(press.column, press.row);
    QVERIFY(!window.core().IsPlaying());
    QVERIFY2(window.DealText().contains(QStringLiteral("目標スコア%1（100%）").arg(par.score)), qPrintable(window.DealText()));
    ExpectDealAndMenusWhole(window, QStringLiteral("opening size"));

    const QSize smallest = window.minimumSizeHint();
    for (const QSize size : {QSize(420, 300), smallest, QSize(opening.height() * 3 / 2, opening.height()),
                             QSize(opening.width(), opening.width() * 3 / 2), opening * 2, opening}) {
        window.resize(size);
        QTRY_COMPARE(window.size(), size.expandedTo(smallest));
        ExpectDealAndMenusWhole(window, QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    }
    window.PlayDeal(42, 7);
    QVERIFY(window.DealText().startsWith(QStringLiteral("No.42（7色）")));
    ExpectDealAndMenusWhole(window, QStringLiteral("the next deal"));
}

// Whatever font a desktop gives, the panel's lines fit its box: drawn as
// large as they fit, never larger than asked, the panel as high as they are.
void ScalingTest::theDealPanelDrawsLongLinesSmallerRatherThanCutThem()
{
    QWidget parent;
    DealPanel panel(&parent);
    QFont font = QApplication::font();
    font.setPointSizeF(20);
    panel.SetFullFont(font);
    panel.SetBox(QRect(10, 10, 150, 90));
    const QString shortText = QStringLiteral("No.42（7色）");
    const QString longText = QStringLiteral("今日の問題 2026-12-15（7色）\nスコア100,450\n目標スコア100,450（100%）\n"
                                            "目標スコアを超えました！\nヒント12回（記録なし）");
    for (const QString& text : {longText, shortText, longText}) {
        panel.ShowLines(text);
        const int m = panel.margin();
        const QRect inside = panel.rect().adjusted(m, m, -m, -m);
        QVERIFY(inside.contains(QFontMetrics(panel.font()).boundingRect(inside, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)));
        QVERIFY(panel.font().pointSizeF() <= 20);
        QVERIFY(QRect(10, 10, 150, 90).contains(panel.geometry()));
    }
    QVERIFY(panel.font().pointSizeF() < 10); // five long lines in 150 x 90
    panel.ShowLines(shortText);
    QCOMPARE(panel.font().pointSizeF(), 20.0); // a short line at the full size,
    QVERIFY(panel.height() < 90);              // in a panel no higher than it
}

// While the window is resized the tiles of one scale serve the next where
// the sizes agree; what they show is always what the scale and the marks
// ask for: the marks' strokes grow with the scale, and the ring and frame
// widen as it passes a half.
void ScalingTest::keptTilesMatchTheirScaleAndMarks()
{
    TileCache tiles;
    const QSize cell(67, 68);
    struct Step {
        double scale;
        bool symbols;
    };
    for (const Step step : {Step{2.2, false}, Step{2.3, false}, Step{2.4, true}, Step{2.45, true},
                            Step{2.45, false}, Step{2.6, false}, Step{2.2, false}}) {
        tiles.Use(step.scale, step.symbols);
        QCOMPARE(tiles.Strip(cell), artwork::RenderTileStrip(cell, step.scale, step.symbols));
    }
}

QTEST_MAIN(ScalingTest)
#include "tst_scaling.moc"

