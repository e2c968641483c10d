// The window on a screen of device pixel ratio 2 (run with QT_SCALE_FACTOR=2):
// the board and the preview are drawn at device resolution.

#include "Settings.h"
#include "WindowFixture.h"

#include <QFile>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::testing;

class HiDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QFile::remove(settings::SettingsFilePath()); }
    void boardIsDrawnAtDeviceResolution();
};

void HiDpiTest::boardIsDrawnAtDeviceResolution()
{
    WindowRig rig(std::make_unique<SeededRandom>(4));
    QCOMPARE(rig.window->devicePixelRatioF(), 2.0);
    // Layout stays in logical pixels.
    QCOMPARE(rig.window->centralWidget()->size(), QSize(512, 319));
    auto& core = rig.window->core();
    core.StartGame();
    rig.Click(5, 5);

    const QImage board = WindowRig::Grab(rig.GamePic());
    QCOMPARE(board.size(), QSize(602, 602));
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r)
            if (core.GetCell(c, r) != rules::EmptyCell)
                QVERIFY2(ShowsTile(board, (c - 1) * 30, (r - 1) * 30, core.GetCell(c, r), 2.0),
                         qPrintable(QString("cell %1,%2").arg(c).arg(r)));

    // Cell (1,1): its frame's left edge is two device pixels of pure black
    // between the white ring and the interior.
    for (int y = 4; y < 56; ++y) {
        QCOMPARE(board.pixel(1, y), qRgb(255, 255, 255));
        QCOMPARE(board.pixel(2, y), qRgb(0, 0, 0));
        QCOMPARE(board.pixel(3, y), qRgb(0, 0, 0));
        QVERIFY(board.pixel(4, y) != qRgb(0, 0, 0) || core.GetCell(1, 1) == 0);
    }
    const QImage preview = WindowRig::Grab(rig.ChainPic());
    QCOMPARE(preview.size(), QSize(60, 60));
    QVERIFY(ShowsTile(preview, 0, 0, core.GetChainColor(), 2.0));
}

QTEST_MAIN(HiDpiTest)
#include "tst_window_hidpi.moc"
