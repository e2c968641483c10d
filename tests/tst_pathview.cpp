// The best found path, stepped through in its own box over the real
// window: where a game left it, the steps by button, key and pace, and
// what looking at it costs a game still in play.

#include "PathBoard.h"
#include "PathView.h"
#include "ParSearch.h"
#include "Records.h"
#include "Replay.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::testing;

namespace {

constexpr DealNumber Deal = 42;
constexpr int Colours = 7;
constexpr int Along = 12; // presses of the par the game makes before its own

const SearchResult& Par()
{
    static const SearchResult par = FindPar(Deal, Colours);
    return par;
}

void WaitForThePar(TarvikFrm& window)
{
    if (!QTest::qWaitFor([&] { return window.Par().has_value(); }, 60000))
        qWarning("no par in time");
}

// The par's first presses, then the first clear the rules allow each time
// (not the par's next at the first of them), to the end.
void PlayAlongThenAway(TarvikFrm& window)
{
    for (int i = 0; i < Along; ++i)
        window.PressCellLikeAClick(Par().path[std::size_t(i)].column, Par().path[std::size_t(i)].row);
    while (window.core().IsPlaying()) {
        const int before = window.core().GetClearedCount();
        for (int c = 1; c <= 10 && window.core().GetClearedCount() == before; ++c)
            for (int r = 1; r <= 10 && window.core().GetClearedCount() == before; ++r) {
                if (before == Along && Cell{c, r} == Par().path[Along])
                    continue;
                window.PressCellLikeAClick(c, r);
            }
        if (window.core().GetClearedCount() == before)
            qFatal("no block could be cleared");
    }
}

PathView* OpenPath(WindowRig& rig)
{
    rig.Action("PathMenu")->trigger();
    return rig.window->findChild<PathView*>(QStringLiteral("PathView"));
}

// The colour at the middle of a cell of the path's board, and at a point
// of its ring's band (left of the middle by a quarter of a cell).
QImage BoardImage(PathView* view)
{
    QCoreApplication::processEvents();
    return view->findChild<PathBoard*>()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class PathViewTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        MessageBox::ClearShown();
        QFile::remove(records::RecordsFilePath());
    }
    void aFinishedGameSeesWhereItLeftThePath();
    void theStepsGoByKeyAndAtASteadyPace();
    void lookingInPlayMakesTheGameAssisted();
    void thereIsNoPathBeforeADealOrItsPar();
};

void PathViewTest::aFinishedGameSeesWhereItLeftThePath()
{
    WindowRig rig;
    rig.window->PlayDeal(Deal, Colours);
    WaitForThePar(*rig.window);
    PlayAlongThenAway(*rig.window);
    QVERIFY(!rig.window->core().IsPlaying());
    PathView* view = OpenPath(rig);
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QVERIFY(!rig.window->core().IsAssisted());
    QCOMPARE(view->SummaryText(), wtexts::PathSummaryPar.arg(Par().score)
                                      + wtexts::PathSummaryLeft.arg(Along + 1).arg(ScoreOfPresses(
                                          BoardOfDeal(Deal, Colours),
                                          {Par().path.begin(), Par().path.begin() + Along})));
    // Said as it opens: where the game left, and the deal before any press.
    QVERIFY2(rig.window->Spoken().startsWith(view->SummaryText()), qPrintable(rig.window->Spoken()));
    QCOMPARE(view->Step(), 0);

    // To where it left: the par's next block ringed, the player's own
    // framed; the scores the same up to there.
    view->findChild<QPushButton*>(QStringLiteral("PathWhereLeft"))->click();
    QCOMPARE(view->Step(), Along);
    const int before = ScoreOfPresses(BoardOfDeal(Deal, Colours), {Par().path.begin(), Par().path.begin() + Along});
    QVERIFY2(view->StepText().contains(QStringLiteral("目標の手順のスコア%1").arg(before)), qPrintable(view->StepText()));
    QVERIFY2(view->StepText().contains(wtexts::PathStepYours.arg(before)), qPrintable(view->StepText()));
    const Cell parNext = Par().path[Along];
    const Cell own = rig.window->core().GetPresses()[Along];
    QVERIFY2(view->StepText().endsWith(
                 wtexts::PathStepLeftHere.arg(parNext.column).arg(parNext.row).arg(own.column).arg(own.row)),
             qPrintable(view->StepText()));
    QCOMPARE(rig.window->Spoken(), view->StepText());
    const QImage image = BoardImage(view);
    const int cell = std::min(image.width(), image.height()) / 10;
    QVERIFY(cell >= 15);
    const QPoint origin((image.width() - 10 * cell) / 2, (image.height() - 10 * cell) / 2);
    const auto at = [&](const Cell& c, int dx, int dy) {
        return image.pixel(origin.x() + (c.column - 1) * cell + dx, origin.y() + (c.row - 1) * cell + dy);
    };
    // The frame's outer band on the player's cell is black, and the cleared
    // cells of the path are white.
    QCOMPARE(at(own, 0, cell / 2), qRgb(0, 0, 0));
    QCOMPARE(at(Par().path[0], cell / 2, cell / 2), qRgb(255, 255, 255));
    // The ring crosses the middle row of the next block, clear of its edge.
    int dark = 0;
    for (int x = 3; x < cell - 3; ++x)
        dark += qGray(at(parNext, x, cell / 2)) < 30;
    QVERIFY2(dark >= 2, qPrintable(QString::number(dark)));
    QCOMPARE(at(parNext, 1, cell / 2), at(parNext, cell - 2, cell / 2)); // no frame: the tile's own edge

    // To the end: the par, every block gone.
    view->findChild<QPushButton*>(QStringLiteral("PathLast"))->click();
    QCOMPARE(view->Step(), 100);
    QVERIFY2(view->StepText().contains(QStringLiteral("目標の手順のスコア%1").arg(Par().score)), qPrintable(view->StepText()));
    QVERIFY2(view->StepText().contains(wtexts::PathStepYours.arg(rig.window->core().GetScore())),
             qPrintable(view->StepText()));
    view->findChild<QPushButton*>(QStringLiteral("PathClose"))->click();
    QTRY_VERIFY(!rig.window->findChild<PathView*>(QStringLiteral("PathView")));
}

void PathViewTest::theStepsGoByKeyAndAtASteadyPace()
{
    WindowRig rig;
    rig.window->PlayDeal(Deal, Colours);
    WaitForThePar(*rig.window);
    PlayAlongThenAway(*rig.window);
    PathView* view = OpenPath(rig);
    QVERIFY(view);
    QWidget* board = view->findChild<PathBoard*>();
    // The keys go to the board from the start.
    // (The offscreen platform activates no new window by itself, as a
    // desktop's window manager does.)
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view));
    QTRY_COMPARE(QApplication::focusWidget(), board);
    const struct {
        Qt::Key key;
        int step;
    } keys[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_End, 100},
                {Qt::Key_Right, 100}, {Qt::Key_Home, 0}, {Qt::Key_Left, 0}, {Qt::Key_J, Along}};
    for (const auto& k : keys) {
        QTest::keyClick(board, k.key);
        QCOMPARE(view->Step(), k.step);
        QCOMPARE(view->findChild<QLabel*>(QStringLiteral("PathStep"))->text(), view->StepText());
        QCOMPARE(board->accessibleName(), view->StepText());
    }
    // Space plays from here at a steady pace, and again pauses.
    QTest::keyClick(board, Qt::Key_Space);
    QVERIFY(view->Playing());
    QTRY_VERIFY_WITH_TIMEOUT(view->Step() >= Along + 2, 10000);
    QTest::keyClick(board, Qt::Key_Space);
    QVERIFY(!view->Playing());
    const int paused = view->Step();
    QTest::qWait(wtexts::PathPace * 2);
    QCOMPARE(view->Step(), paused);
    // Played to the end, it stops there by itself.
    view->ShowStep(98);
    view->Play();
    QTRY_VERIFY_WITH_TIMEOUT(!view->Playing(), 10000);
    QCOMPARE(view->Step(), 100);
    view->close();
}

// In a game still in play, the path costs the game its records: asked
// first, refused leaves all as it was; agreed, the game counts as assisted
// and its end says so.
void PathViewTest::lookingInPlayMakesTheGameAssisted()
{
    WindowRig rig;
    rig.window->PlayDeal(Deal, Colours);
    WaitForThePar(*rig.window);
    for (int i = 0; i < Along; ++i)
        rig.window->PressCellLikeAClick(Par().path[std::size_t(i)].column, Par().path[std::size_t(i)].row);
    MessageBox::SetNextAnswer(MessageBox::No);
    QVERIFY(!OpenPath(rig));
    QCOMPARE(MessageBox::ShownBoxes().back().prompt, wtexts::PathAskInPlay);
    QVERIFY(!rig.window->core().IsAssisted());

    MessageBox::SetNextAnswer(MessageBox::Yes);
    PathView* view = OpenPath(rig);
    QVERIFY(view);
    QVERIFY(rig.window->core().IsAssisted());
    // So far the game is the path itself.
    QCOMPARE(view->SummaryText(), wtexts::PathSummaryPar.arg(Par().score) + wtexts::PathSummaryFollowedSoFar.arg(Along));
    view->close();
    QTRY_VERIFY(!rig.window->findChild<PathView*>(QStringLiteral("PathView")));
    for (std::size_t i = Along; i < Par().path.size(); ++i)
        rig.window->PressCellLikeAClick(Par().path[i].column, Par().path[i].row);
    QVERIFY(!rig.window->core().IsPlaying());
    QVERIFY2(rig.window->DealText().endsWith(QStringLiteral("目標の手順を見た（記録なし）")), qPrintable(rig.window->DealText()));
    QVERIFY2(rig.window->ShareLine().endsWith(QStringLiteral("（目標スコアの100%、手順を見た）")),
             qPrintable(rig.window->ShareLine()));
    QVERIFY(rig.window->FlushSaves(std::chrono::seconds(5)));
    records::Records records;
    records::Load(&records);
    QCOMPARE(records.Mode(Colours).assisted, 1);
    QVERIFY(records.Mode(Colours).best.empty());
    // Once more in the same game: asked no more.
    MessageBox::ClearShown();
    view = OpenPath(rig);
    QVERIFY(view);
    QCOMPARE(view->SummaryText(), wtexts::PathSummaryPar.arg(Par().score) + wtexts::PathSummaryFollowed);
    QCOMPARE(MessageBox::ShownBoxes().size(), std::size_t(0));
    view->close();
}

void PathViewTest::thereIsNoPathBeforeADealOrItsPar()
{
    WindowRig rig;
    QVERIFY(!OpenPath(rig));
    QCOMPARE(MessageBox::ShownBoxes().back().prompt, wtexts::PathNoDeal);
    rig.window->HoldParSearch();
    rig.window->PlayDeal(Deal, Colours);
    QVERIFY(!OpenPath(rig));
    QCOMPARE(MessageBox::ShownBoxes().back().prompt, wtexts::PathNoParYet);
    QVERIFY(!rig.window->core().IsAssisted());
    rig.window->ReleaseParSearch();
}

QTEST_MAIN(PathViewTest)
#include "tst_pathview.moc"
