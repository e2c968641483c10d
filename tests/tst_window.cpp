// The real main window on the offscreen platform: layout, pixels, presses,
// menus, dialogs and the falling chain caption.

#include "DisplayCheck.h"
#include "FontChoice.h"
#include "GameTexts.h"
#include "PlatformChoice.h"
#include "Settings.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

#include <array>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include <cmath>

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// A board whose column c is all colour c - 1 (mod 6), for presses whose
// effect is known in advance.
std::unique_ptr<RandomSource> Stripes()
{
    std::vector<int> colours;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            colours.push_back(c % 6);
    return std::make_unique<ScriptedRandom>(colours, 6);
}

bool AllWhite(const QImage& image, QRect r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// The falling caption's top as placed on screen, in twips of the board: at
// the window's own size a pixel is 15 twips.
double CaptionTop(const QWidget* label) { return label->y() * 15.0; }

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void layout_data();
    void layout();
    void windowOpensAtItsOwnSizeAndMayGrow();
    void fontsAreInstalled();
    void firstInstalledFamily_data();
    void firstInstalledFamily();
    void messagesWhileQtStartsPassOnAfterwardsInOrder();
    void dealShowsWholeTilesOverEarlierWhiteSquares();
    void clearedCellAndPreview();
    void pressPositions_data();
    void pressPositions();
    void everyButtonClears();
    void pressesOffThePlayingAreaAreHarmless();
    void menuTree();
    void aMenuOpenedByItsKeyStaysOpenWhenItsAltComesLate();
    void everyMenuItemIsWholeAtLargeFonts_data();
    void everyMenuItemIsWholeAtLargeFonts();
    void volumeStepsFromTheMenuAndKeys();
    void f2StartsLikeTheMenuIncludingTheQuestion();
    void decliningTheQuestionDrawsNothing();
    void rulesAndAboutChangeNothing();
    void exitClosesWithoutAsking();
    void checkMarks();
    void captionFalls();
    void captionRestartsAndOutlivesANewGame();
    void captionColours();
    void captionIsDrivenByItsTimer();
    void drawingIsRetained();
    void darkThemeKeepsTheGamesOwnLook();
    void windowFillsWhatItIsGivenAndRemembersIt();
    void messageBoxesKeepTheirSize();
    void platformChoice_data();
    void platformChoice();
};

void WindowTest::init()
{
    QFile::remove(settings::SettingsFilePath());
}

void WindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected"); // pixels at 15 twips a pixel, in the parent's drawing area
    QTest::newRow("GamePic") << "GamePic" << QRect(8, 8, 305, 305);
    QTest::newRow("Label2") << "Label2" << QRect(320, 8, 57, 25);
    QTest::newRow("Picture1") << "Picture1" << QRect(416, 8, 89, 25);
    QTest::newRow("ScoreLbl") << "ScoreLbl" << QRect(8, -1, 145, 25);
    QTest::newRow("Label4") << "Label4" << QRect(320, 40, 89, 25);
    QTest::newRow("Picture3") << "Picture3" << QRect(416, 40, 89, 25);
    QTest::newRow("HiScoreLbl") << "HiScoreLbl" << QRect(8, -1, 145, 25);
    QTest::newRow("ChainPic") << "ChainPic" << QRect(416, 72, 34, 34);
    QTest::newRow("Label1") << "Label1" << QRect(320, 80, 49, 25);
    QTest::newRow("Label3") << "Label3" << QRect(455, 80, 25, 25);
    QTest::newRow("Picture2") << "Picture2" << QRect(472, 80, 33, 25);
    QTest::newRow("ChainLbl") << "ChainLbl" << QRect(-2, -2, 33, 33);
    QTest::newRow("MessageLabel") << "MessageLabel" << QRect(216, 200, 65, 25);
}

void WindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, expected);
    WindowRig rig;
    QCOMPARE(rig.window->logicalDpiX(), 96);
    auto* element = rig.window->findChild<QWidget*>(name);
    QVERIFY(element);
    QCOMPARE(element->geometry(), expected);
    // Boxes have a 2-pixel sunken border: the board's drawing area is 301 x 301.
    if (auto* surface = qobject_cast<PictureSurface*>(element)) {
        QCOMPARE(surface->frameWidth(), 2);
        QCOMPARE(surface->client()->size(), expected.size() - QSize(4, 4));
    }
}

void WindowTest::windowOpensAtItsOwnSizeAndMayGrow()
{
    WindowRig rig;
    auto* area = rig.window->centralWidget();
    QCOMPARE(area->size(), QSize(512, 319));
    QCOMPARE(area->y(), rig.window->menuBar()->height());
    // Down to half its own size when the desktop has less room (a narrow
    // tile, a small screen); larger as the desktop likes, with the
    // desktop's usual buttons.
    QCOMPARE(area->minimumSize(), QSize(256, 160));
    QCOMPARE(rig.window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(rig.window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(rig.window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(rig.window->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Pelmora"));
    // Labels show their texts in Comic Sans MS, or Comic Neue in its place:
    // the font the whole list would give.
    QFont listed;
    listed.setFamilies(wtexts::LabelFonts);
    QCOMPARE(QFontInfo(rig.Label("Label2")->font()).family(), QFontInfo(listed).family());
    QCOMPARE(rig.Label("Label2")->font().pointSizeF(), 14.25);
}

void WindowTest::fontsAreInstalled()
{
    // Comic Neue stands in for Comic Sans MS, and the Japanese texts have a
    // real Japanese font, not a fallback that draws boxes.
    QFont label;
    label.setFamilies(wtexts::LabelFonts);
    QCOMPARE(QFontInfo(label).family(), QStringLiteral("Comic Neue"));
    QFont ui;
    ui.setFamilies(wtexts::UiFonts);
    const QFontInfo uiInfo(ui);
    QVERIFY2(uiInfo.family().startsWith("IPA"), qPrintable(uiInfo.family()));
    const QFontMetrics metrics(ui);
    for (QChar c : wtexts::GameMenu + wtexts::Mode6 + wtexts::Rules)
        if (!c.isSpace() && c != u'\r' && c != u'\n')
            QVERIFY2(metrics.inFontUcs4(c.unicode()), qPrintable(QString("missing glyph %1").arg(c)));
}

void WindowTest::firstInstalledFamily_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the first is missing") << QStringList{"No Such Family", "Comic Neue"} << "Comic Neue";
    QTest::newRow("spelt otherwise") << QStringList{"comic NEUE"} << "Comic Neue";
    QTest::newRow("none installed: the last, for fontconfig")
        << QStringList{"No Such Family", "sans-serif"} << "sans-serif";
    QTest::newRow("the labels' list") << wtexts::LabelFonts << "Comic Neue";
    QTest::newRow("an empty list") << QStringList{} << QString();
}

void WindowTest::firstInstalledFamily()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, chosen);
    QCOMPARE(FirstInstalledFamily(preferred), chosen);
}

namespace {
QStringList delivered;
void Record(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    delivered << QString::fromLatin1(context.category) + ": " + text;
}
Q_LOGGING_CATEGORY(lcStartUp, "pelmora.start-up")
} // namespace

void WindowTest::messagesWhileQtStartsPassOnAfterwardsInOrder()
{
    // While the application object is built, Qt's messages are held (should
    // Qt fail for want of a display, the player reads one plain sentence);
    // afterwards they reach the handler that was there before, unchanged.
    delivered.clear();
    const QtMessageHandler before = qInstallMessageHandler(Record);
    {
        DisplayFailureReport report;
        qWarning("a warning");
        qCInfo(lcStartUp) << "some news";
        QVERIFY(delivered.isEmpty());
    }
    qWarning("after");
    qInstallMessageHandler(before);
    QCOMPARE(delivered, (QStringList{"default: a warning", "pelmora.start-up: some news", "default: after"}));
}

void WindowTest::dealShowsWholeTilesOverEarlierWhiteSquares()
{
    // A deal where the patch below clears without a chain: a chain's
    // caption would fall across the board.
    const std::vector<std::pair<int, int>> patch{{5, 5}, {5, 6}, {6, 6}, {6, 5}};
    DealNumber deal = 77;
    for (;; ++deal) {
        const DealtBoard board = BoardOfDeal(deal, 6);
        bool chain = false;
        for (std::size_t i = 1; i < patch.size(); ++i)
            chain = chain || board[patch[i].first - 1][patch[i].second - 1]
                                 == board[patch[i - 1].first - 1][patch[i - 1].second - 1];
        if (!chain)
            break;
    }
    WindowRig rig(std::make_unique<SeededRandom>(deal));
    auto& core = rig.window->core();
    core.StartGame();
    // Clear a patch whose white squares reach one pixel into the next cells.
    for (auto [c, r] : {std::pair{5, 5}, {5, 6}, {6, 6}, {6, 5}, {10, 10}})
        core.PressCell((c - 1) * 30 + 1, (r - 1) * 30 + 1);
    QVERIFY(core.GetClearedCount() >= 2);
    MessageBox::SetNextAnswer(MessageBox::Yes);
    core.StartGame();

    const QImage shown = WindowRig::Grab(rig.GamePic());
    QCOMPARE(shown.size(), QSize(301, 301));
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r)
            QVERIFY2(ShowsTile(shown, (c - 1) * 30, (r - 1) * 30, core.GetCell(c, r)),
                     qPrintable(QString("cell %1,%2").arg(c).arg(r)));
    // The last pixel column and row of the drawing area stay white.
    QVERIFY(AllWhite(shown, QRect(300, 0, 1, 301)));
    QVERIFY(AllWhite(shown, QRect(0, 300, 301, 1)));
}

void WindowTest::clearedCellAndPreview()
{
    WindowRig rig(Stripes());
    auto& core = rig.window->core();
    core.StartGame();
    rig.Click(10, 10);
    rig.Click(9, 10);
    const QImage shown = WindowRig::Grab(rig.GamePic());
    // Cell and the first pixel column and row beyond it are white.
    QVERIFY(AllWhite(shown, QRect(270, 270, 31, 31)));
    QVERIFY(AllWhite(shown, QRect(240, 270, 31, 31)));
    // The neighbours' tiles are untouched (their white ring took the overlap).
    QVERIFY(ShowsTile(shown, 240, 240, core.GetCell(9, 9)));
    QVERIFY(ShowsTile(shown, 270, 240, core.GetCell(10, 9)));
    // The preview shows the current chain's tile: column 9 is colour 8 % 6.
    const QImage preview = WindowRig::Grab(rig.ChainPic());
    QCOMPARE(preview.size(), QSize(30, 30));
    QVERIFY(ShowsTile(preview, 0, 0, 2));
    QCOMPARE(rig.Label("ScoreLbl")->text(), QStringLiteral("0000020"));
    QCOMPARE(rig.Label("ChainLbl")->text(), QStringLiteral("1"));
}

void WindowTest::pressPositions_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("column");
    QTest::newRow("29.9 is column 1") << 29.9 << 1;
    QTest::newRow("30.0 is column 2") << 30.0 << 2;
    QTest::newRow("299.9 is column 10") << 299.9 << 10;
    QTest::newRow("300 is outside") << 300.0 << 0;
    QTest::newRow("-0.5 is outside") << -0.5 << 0;
}

void WindowTest::pressPositions()
{
    QFETCH(double, x);
    QFETCH(int, column);
    WindowRig rig;
    rig.window->core().StartGame();
    // The board view reports twips; 15 twips a pixel here.
    rig.window->GamePic_MouseDown(Qt::LeftButton, {}, x * 15, 5 * 15);
    if (column == 0) {
        QCOMPARE(rig.window->core().GetClearedCount(), 0);
    } else {
        QCOMPARE(rig.window->core().GetCell(column, 1), rules::EmptyCell);
    }
}

void WindowTest::everyButtonClears()
{
    WindowRig rig;
    rig.window->core().StartGame();
    rig.Click(3, 3, Qt::LeftButton);
    rig.Click(3, 4, Qt::RightButton);
    rig.Click(3, 5, Qt::MiddleButton);
    rig.Click(3, 6, Qt::LeftButton); // with no modifier either
    QCOMPARE(rig.window->core().GetClearedCount(), 4);
    for (int r = 3; r <= 6; ++r)
        QCOMPARE(rig.window->core().GetCell(3, r), rules::EmptyCell);
}

void WindowTest::pressesOffThePlayingAreaAreHarmless()
{
    WindowRig rig;
    rig.window->core().StartGame();
    const QImage before = WindowRig::Grab(rig.GamePic());
    // The border of the board view, and the one-pixel strip beyond the area.
    QTest::mouseClick(rig.GamePic(), Qt::LeftButton, {}, QPoint(0, 0));
    QTest::mouseClick(rig.GamePic(), Qt::LeftButton, {}, QPoint(304, 150));
    QTest::mouseClick(rig.GamePic()->client(), Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseClick(rig.GamePic()->client(), Qt::LeftButton, {}, QPoint(300, 10));
    // Far outside, as a grab that leaves the widget could report.
    rig.window->GamePic_MouseDown(Qt::LeftButton, {}, -1e9, 1e12);
    QCOMPARE(rig.window->core().GetClearedCount(), 0);
    QCOMPARE(WindowRig::Grab(rig.GamePic()), before);
}

// The volume: a step from the menu or the - and + keys, handed to the
// music at once, marked in the menu, said, and stored for the next start.
void WindowTest::volumeStepsFromTheMenuAndKeys()
{
    const auto stored = [] {
        settings::ViewOptions view;
        settings::LoadSettings(&view);
        return view.volume;
    };
    {
        WindowRig rig;
        QCOMPARE(rig.music.volume, 100);
        QVERIFY(rig.Action("Volume100")->isChecked());
        rig.Action("Volume50")->trigger();
        QCOMPARE(rig.window->Volume(), 50);
        QCOMPARE(rig.music.volume, 50);
        QVERIFY(rig.Action("Volume50")->isChecked());
        QVERIFY(!rig.Action("Volume100")->isChecked());
        QCOMPARE(rig.window->Spoken(), QStringLiteral("BGMの音量50%"));
        QVERIFY(rig.window->FlushSaves(std::chrono::seconds(5)));
        QCOMPARE(stored(), 50);
        // Keys: down to off and no further, up to full and no further.
        for (const auto& [key, expected] : std::vector<std::pair<Qt::Key, int>>{
                 {Qt::Key_Minus, 25}, {Qt::Key_Minus, 0}, {Qt::Key_Minus, 0}, {Qt::Key_Plus, 25},
                 {Qt::Key_Equal, 50}, {Qt::Key_Plus, 75}, {Qt::Key_Plus, 100}, {Qt::Key_Plus, 100}}) {
            QTest::keyClick(rig.window.get(), key);
            QCOMPARE(rig.window->Volume(), expected);
            QCOMPARE(rig.music.volume, expected);
        }
        rig.Action("Volume25")->trigger();
    }
    QCOMPARE(stored(), 25);
    WindowRig again;
    QCOMPARE(again.window->Volume(), 25);
    QCOMPARE(again.music.volume, 25);
    QVERIFY(again.Action("Volume25")->isChecked());
}

void WindowTest::menuTree()
{
    WindowRig rig;
    // Caption, object name, shortcut; "-" is a separator; indentation shows
    // the nesting, walked depth first.
    const QStringList expected{
        "ゲーム(&G)|GameMenu|",
        " 開始|GameStart|F2",
        " ゲームモード(&M)|GameMode|",
        "  ６色モード（初心者用）|Mode6|",
        "  ７色モード（上級者用）|Mode7|",
        " 番号で遊ぶ(&N)...|DealByNumber|",
        " 今日の問題(&T)|TodaysDeal|",
        " 日付を選んで遊ぶ(&D)...|DayDeal|",
        " ヒント(&H)|HintMenu|H",
        " 結果をコピー(&C)|ShareMenu|C",
        " 目標の手順を見る(&P)|PathMenu|P",
        " 記録(&R)|RecordsMenu|",
        " -|Srash2|",
        " 各種設定(&S)|SettingMenu|",
        "  BGMを鳴らす|BGMMenu|",
        "  ブロックに記号を表示|SymbolsMenu|",
        "  BGMの音量(&V)|VolumeMenu|",
        "   消音|Volume0|",
        "   25%|Volume25|",
        "   50%|Volume50|",
        "   75%|Volume75|",
        "   100%|Volume100|",
        " -|Srash1|",
        " 終了(&E)|GameExit|",
        "ヘルプ(&H)|HelpMenu|",
        " 遊び方(&H)|Howto|",
        " バージョン情報(&V)|ShowVersion|",
    };
    QStringList actual;
    std::function<void(const QList<QAction*>&, int)> walk = [&](const QList<QAction*>& actions, int depth) {
        for (QAction* a : actions) {
            actual << QString(depth, ' ') + (a->isSeparator() ? "-" : a->text()) + "|" + a->objectName() + "|"
                    + a->shortcut().toString();
            QVERIFY(a->isEnabled());
            if (a->menu())
                walk(a->menu()->actions(), depth + 1);
        }
    };
    walk(rig.window->menuBar()->actions(), 0);
    QCOMPARE(actual, expected);
}

void WindowTest::f2StartsLikeTheMenuIncludingTheQuestion()
{
    WindowRig rig;
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    QTest::keyClick(rig.window.get(), Qt::Key_F2);
    QVERIFY(rig.window->core().IsPlaying());
    QVERIFY(MessageBox::ShownBoxes().empty());
    const std::vector<std::string> openThenPlay{"Open(" + QCoreApplication::applicationDirPath().toStdString() + ")",
                                                "Play"};
    QCOMPARE(rig.log.calls, openThenPlay);

    rig.Click(1, 1);
    MessageBox::SetNextAnswer(MessageBox::Yes);
    QTest::keyClick(rig.window.get(), Qt::Key_F2);
    QCOMPARE(MessageBox::ShownBoxes().size(), size_t(1));
    const auto& box = MessageBox::ShownBoxes().front();
    QCOMPARE(box.prompt, QString::fromUtf8(texts::AbandonGameQuestion));
    QCOMPARE(box.title, QStringLiteral("Pelmora"));
    QCOMPARE(box.style, 36);
    QCOMPARE(rig.window->core().GetClearedCount(), 0);
}

void WindowTest::decliningTheQuestionDrawsNothing()
{
    WindowRig rig;
    rig.Action("GameStart")->trigger();
    rig.Click(4, 4);
    rig.Click(4, 5);
    const QImage board = WindowRig::Grab(rig.GamePic());
    const QImage preview = WindowRig::Grab(rig.ChainPic());
    const auto cells = rig.window->core().GetBoard();
    const QString score = rig.Label("ScoreLbl")->text();
    rig.log.Clear();

    for (const char* item : {"GameStart", "Mode7"}) {
        MessageBox::SetNextAnswer(MessageBox::No);
        rig.Action(item)->trigger();
    }
    QCOMPARE(MessageBox::ShownBoxes().size(), size_t(2));
    QVERIFY(rig.window->core().GetBoard() == cells);
    QCOMPARE(rig.window->core().GetColorCount(), 6);
    QVERIFY(rig.Action("Mode6")->isChecked());
    QVERIFY(!rig.Action("Mode7")->isChecked());
    QCOMPARE(WindowRig::Grab(rig.GamePic()), board);
    QCOMPARE(WindowRig::Grab(rig.ChainPic()), preview);
    QCOMPARE(rig.Label("ScoreLbl")->text(), score);
    QVERIFY(rig.log.calls.empty());
}

void WindowTest::rulesAndAboutChangeNothing()
{
    WindowRig rig;
    rig.Action("GameStart")->trigger();
    rig.Click(2, 2);
    const QImage board = WindowRig::Grab(rig.GamePic());
    rig.log.Clear();
    MessageBox::ClearShown();

    MessageBox::SetNextAnswer(MessageBox::Ok);
    rig.Action("Howto")->trigger();
    MessageBox::SetNextAnswer(MessageBox::Ok);
    rig.Action("ShowVersion")->trigger();
    QCOMPARE(WindowRig::Unanswered(), 0);

    const auto& shown = MessageBox::ShownBoxes();
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(shown[0].title, QStringLiteral("Pelmora"));
    QCOMPARE(shown[0].style, 64);
    const QStringList lines = shown[0].prompt.split("\r\n");
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("       ☆\uFF61.*:\uFF9F★ ゲ ー ム ル ー ル ★\uFF61.*:☆\uFF61\u30FB"));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QStringLiteral("まず最初に適当なブロックをクリックして消します"));
    QCOMPARE(lines[5], QStringLiteral("すべてのブロックを消すとゲーム終了です"));
    QCOMPARE(shown[1].title, QStringLiteral("About"));
    QCOMPARE(shown[1].style, 64);
    QVERIFY(shown[1].prompt.startsWith(QStringLiteral("Pelmora Version 1.0\r\n\r\n")));
    QCOMPARE(shown[1].prompt.split("\r\n").size(), 4);

    QVERIFY(rig.log.calls.empty());
    QCOMPARE(rig.window->core().GetClearedCount(), 1);
    QCOMPARE(WindowRig::Grab(rig.GamePic()), board);
}

void WindowTest::exitClosesWithoutAsking()
{
    WindowRig rig;
    rig.Action("GameStart")->trigger();
    rig.Click(2, 2);
    rig.log.Clear();
    rig.Action("GameExit")->trigger();
    QVERIFY(!rig.window->isVisible());
    QVERIFY(MessageBox::ShownBoxes().empty());
    QCOMPARE(rig.log.calls, (std::vector<std::string>{"Stop", "Close"}));
}

void WindowTest::checkMarks()
{
    WindowRig rig;
    auto* mode6 = rig.Action("Mode6");
    auto* mode7 = rig.Action("Mode7");
    auto* bgm = rig.Action("BGMMenu");
    QVERIFY(mode6->isChecked() && !mode7->isChecked() && bgm->isChecked());
    mode6->trigger(); // the mode in force: nothing at all, the mark stays
    QVERIFY(mode6->isChecked() && !mode7->isChecked());
    mode7->trigger();
    QVERIFY(!mode6->isChecked() && mode7->isChecked());
    QCOMPARE(rig.window->core().GetColorCount(), 7);
    bgm->trigger();
    QVERIFY(!bgm->isChecked());
    QVERIFY(!rig.window->core().GetBgmOn());
    bgm->trigger();
    QVERIFY(bgm->isChecked());
}

void WindowTest::captionFalls()
{
    WindowRig rig;
    auto* label = rig.Label("MessageLabel");
    auto* timer = rig.MessageTimer();
    QVERIFY(!label->isVisible() && !timer->isActive());
    QCOMPARE(timer->interval(), 50);

    rig.window->AnnounceChain(12, 3);
    QVERIFY(label->isVisible() && timer->isActive());
    QCOMPARE(label->text(), QStringLiteral("12Chain!!"));
    QVERIFY2(label->width() >= label->sizeHint().width(), "the caption is never cut off");
    QCOMPARE(CaptionTop(label), 3000.0);
    for (int n = 1; n <= 13; ++n) {
        rig.window->MessageTimer_Timer();
        QCOMPARE(CaptionTop(label), 3000.0 + 15.0 * n * (n + 1) / 2);
        QVERIFY(label->isVisible());
    }
    QCOMPARE(CaptionTop(label), 4365.0);
    rig.window->MessageTimer_Timer();
    QCOMPARE(CaptionTop(label), 4575.0);
    QVERIFY(!label->isVisible());
    QVERIFY(!timer->isActive()); // nothing ticks while nothing moves
}

void WindowTest::captionRestartsAndOutlivesANewGame()
{
    WindowRig rig(Stripes());
    auto* label = rig.Label("MessageLabel");
    auto& core = rig.window->core();
    core.StartGame();
    // A chain of two in column 1 (colour 0), broken by column 2 (colour 1).
    rig.Click(1, 1);
    rig.Click(1, 2);
    rig.Click(2, 2);
    QCOMPARE(label->text(), QStringLiteral("2Chain!!"));
    QCOMPARE(label->TextColour(), QColor(0, 0, 0));
    for (int i = 0; i < 5; ++i)
        rig.window->MessageTimer_Timer();
    QCOMPARE(CaptionTop(label), 3225.0);
    // A second chain ends while the first falls: back to the top, new text
    // and colour, and the step starts again at 15.
    rig.Click(2, 3);
    rig.Click(3, 3);
    QCOMPARE(label->text(), QStringLiteral("2Chain!!"));
    QCOMPARE(label->TextColour(), QColor(0, 0, 255));
    QCOMPARE(CaptionTop(label), 3000.0);
    rig.window->MessageTimer_Timer();
    QCOMPARE(CaptionTop(label), 3015.0);
    // A new game does not stop it.
    MessageBox::SetNextAnswer(MessageBox::Yes);
    core.StartGame();
    QVERIFY(label->isVisible());
    QVERIFY(rig.MessageTimer()->isActive());
    rig.window->MessageTimer_Timer();
    QCOMPARE(CaptionTop(label), 3045.0);
}

void WindowTest::captionColours()
{
    // The caption as drawn, over the empty (white) board: its letters in
    // the colour of the chain that ended, and in no other caption's colour.
    WindowRig rig;
    const QRgb expected[] = {qRgb(0, 0, 0),     qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 255, 0),
                             qRgb(255, 0, 255), qRgb(255, 0, 0), qRgb(128, 64, 0)};
    for (int k = 0; k < 7; ++k) {
        rig.window->AnnounceChain(2, k);
        AreaLabel* label = rig.Label("MessageLabel");
        const QRect where(label->mapTo(rig.window.get(), QPoint(0, 0)), label->size());
        const QImage drawn = rig.window->grab(where).toImage().convertToFormat(QImage::Format_RGB32);
        std::array<int, 7> count{};
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                for (int c = 0; c < 7; ++c)
                    count[c] += drawn.pixel(x, y) == expected[c] ? 1 : 0;
        for (int c = 0; c < 7; ++c)
            QVERIFY2(c == k ? count[c] >= 20 : count[c] == 0,
                     qPrintable(QString("caption %1: %2 pixels of colour %3").arg(k).arg(count[c]).arg(c)));
    }
}

void WindowTest::captionIsDrivenByItsTimer()
{
    WindowRig rig;
    auto* label = rig.Label("MessageLabel");
    rig.window->AnnounceChain(4, 5);
    QTRY_VERIFY_WITH_TIMEOUT(!label->isVisible(), 5000);
    QCOMPARE(CaptionTop(label), 4575.0);
    QVERIFY(!rig.MessageTimer()->isActive());
}

void WindowTest::drawingIsRetained()
{
    WindowRig rig(std::make_unique<SeededRandom>(9));
    rig.window->core().StartGame();
    rig.Click(6, 6);
    const QImage board = WindowRig::Grab(rig.GamePic());
    const QImage preview = WindowRig::Grab(rig.ChainPic());
    QCOMPARE(WindowRig::Grab(rig.GamePic()), board);
    rig.window->hide();
    QCoreApplication::processEvents();
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QCOMPARE(WindowRig::Grab(rig.GamePic()), board);
    QCOMPARE(WindowRig::Grab(rig.ChainPic()), preview);
    // And the whole window shows the board, not a blank surface.
    const QImage whole = rig.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = rig.GamePic()->client()->mapTo(rig.window.get(), QPoint(0, 0));
    QVERIFY(ShowsTile(whole, at.x(), at.y(), rig.window->core().GetCell(1, 1)));
}

namespace {

// A dark desktop palette, as a dark GTK or KDE theme hands it to Qt.
QPalette DarkPalette()
{
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    return dark;
}

double Luminance(QRgb c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

QImage Area(TarvikFrm& window)
{
    QCoreApplication::processEvents();
    return window.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void WindowTest::darkThemeKeepsTheGamesOwnLook()
{
    const QPalette light = QApplication::palette();
    QImage lightArea;
    {
        WindowRig rig(std::make_unique<SeededRandom>(3));
        rig.Action("GameStart")->trigger();
        rig.Click(4, 4);
        lightArea = Area(*rig.window);
    }
    // The theme is dark before the window opens, and changes again while
    // it is open: the game's area is the same to the pixel either way.
    QApplication::setPalette(DarkPalette());
    {
        WindowRig rig(std::make_unique<SeededRandom>(3));
        rig.Action("GameStart")->trigger();
        rig.Click(4, 4);
        QCOMPARE(Area(*rig.window), lightArea);
        QApplication::setPalette(light);
        QCOMPARE(Area(*rig.window), lightArea);
        QApplication::setPalette(DarkPalette());
        QCOMPARE(Area(*rig.window), lightArea);

        // The digits stand out from their white boxes by at least 4.5 : 1.
        for (const char* name : {"ScoreLbl", "HiScoreLbl", "ChainLbl"}) {
            AreaLabel* label = rig.Label(name);
            const QImage box = label->parentWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            double darkest = 1.0, lightest = 0.0;
            for (int y = 0; y < box.height(); ++y)
                for (int x = 0; x < box.width(); ++x) {
                    darkest = std::min(darkest, Luminance(box.pixel(x, y)));
                    lightest = std::max(lightest, Luminance(box.pixel(x, y)));
                }
            const double contrast = (lightest + 0.05) / (darkest + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(QString("%1: %2 : 1").arg(name).arg(contrast)));
        }
        // The menus still follow the theme.
        QCOMPARE(rig.window->menuBar()->palette().color(QPalette::Window), DarkPalette().color(QPalette::Window));
    }
    QApplication::setPalette(light);
}

void WindowTest::windowFillsWhatItIsGivenAndRemembersIt()
{
    // Maximised, full screen by F11 and back by Escape: the picture scales
    // with the window, and each state is stored at once for the next start.
    const auto boardWidth = [](WindowRig& rig) { return rig.GamePic()->width(); };
    const auto storedShape = [] {
        settings::ViewOptions view;
        settings::LoadSettings(&view);
        return view.window;
    };
    {
        WindowRig rig;
        const QSize own = rig.window->size();
        QCOMPARE(boardWidth(rig), 305);
        rig.window->showMaximized();
        QTRY_VERIFY(rig.window->size().width() > own.width());
        QTRY_VERIFY(boardWidth(rig) > 305);
        QVERIFY(rig.window->FlushSaves(std::chrono::seconds(5)));
        QCOMPARE(storedShape(), settings::WindowShape::Maximized);

        QTest::keyClick(rig.window.get(), Qt::Key_F11);
        QTRY_VERIFY(rig.window->isFullScreen());
        QTRY_COMPARE(rig.window->size(), rig.window->screen()->size());
        QVERIFY(rig.window->FlushSaves(std::chrono::seconds(5)));
        QCOMPARE(storedShape(), settings::WindowShape::FullScreen);

        QTest::keyClick(rig.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!rig.window->isFullScreen());
        QTRY_VERIFY(rig.window->isMaximized()); // back to what it was
        rig.window->showNormal();
        QTRY_COMPARE(rig.window->size(), own);
        QTRY_COMPARE(boardWidth(rig), 305);
        QTest::keyClick(rig.window.get(), Qt::Key_F11);
        QTRY_VERIFY(rig.window->isFullScreen());
    }
    // Closed full screen: it opens full screen.
    QCOMPARE(storedShape(), settings::WindowShape::FullScreen);
    {
        WindowRig rig;
        QTRY_VERIFY(rig.window->isFullScreen());
        QTest::keyClick(rig.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!rig.window->isFullScreen());
    }
    QCOMPARE(storedShape(), settings::WindowShape::Normal);
    // Escape means nothing else to the window.
    {
        WindowRig rig;
        QTest::keyClick(rig.window.get(), Qt::Key_Escape);
        QVERIFY(!rig.window->isFullScreen() && !rig.window->isMaximized());
    }
    // A kiosk's compositor makes it full screen: not the player's choice,
    // not stored; Escape leaves it, and F11 then is the player's own.
    {
        WindowRig rig;
        rig.window->setWindowState(Qt::WindowFullScreen);
        QTRY_VERIFY(rig.window->isFullScreen());
        rig.Action("GameStart")->trigger(); // any stored change saves the view too
        QVERIFY(rig.window->FlushSaves(std::chrono::seconds(5)));
        QCOMPARE(storedShape(), settings::WindowShape::Normal);
        QTest::keyClick(rig.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!rig.window->isFullScreen());
        QTest::keyClick(rig.window.get(), Qt::Key_F11);
        QTRY_VERIFY(rig.window->isFullScreen());
        QVERIFY(rig.window->FlushSaves(std::chrono::seconds(5)));
        QCOMPARE(storedShape(), settings::WindowShape::FullScreen);
    }
}

void WindowTest::messageBoxesKeepTheirSize()
{
    WindowRig rig;
    MessageBox::SetUnattended(false);
    QSize before, after;
    Qt::WindowStates stateAfter;
    QTimer::singleShot(200, rig.window.get(), [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        before = box->size();
        box->setWindowState(Qt::WindowMaximized);
        QTest::qWait(100);
        after = box->size();
        stateAfter = box->windowState();
        box->accept();
    });
    rig.Action("Howto")->trigger();
    MessageBox::SetUnattended(true);
    QVERIFY(before.isValid());
    QCOMPARE(after, before);
    QCOMPARE(stateAfter & Qt::WindowMaximized, Qt::WindowStates());
}

// How the window reaches the desktop, from the session's variables (empty:
// unset) to QT_QPA_PLATFORM as Qt then sees it.
void WindowTest::platformChoice_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("expected");
    const bool qtChooses = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);
    QTest::newRow("X11 alone: Qt's own choice") << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray();
    QTest::newRow("Wayland alone: natively") << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray();
    QTest::newRow("Wayland with Xwayland") << QByteArray() << QByteArray("wayland-0") << QByteArray(":0")
                                           << (qtChooses ? QByteArray() : QByteArray("xcb"));
    QTest::newRow("the player's choice stands") << QByteArray("wayland") << QByteArray("wayland-0")
                                                << QByteArray(":0") << QByteArray("wayland");
}

void WindowTest::platformChoice()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, expected);
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")};
    const char* names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"};
    const QByteArray values[] = {platform, wayland, display};
    for (int i = 0; i < 3; ++i)
        values[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], values[i]);
    ChoosePlatform();
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    for (int i = 0; i < 3; ++i)
        saved[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
    QCOMPARE(chosen, expected);
}

// The menus at the desktop font sizes a player may choose, in the menus'
// own family: each item's text drawn whole, the widest too, beside the
// column of keys (measured as the width of its ink against the text's).
void WindowTest::everyMenuItemIsWholeAtLargeFonts_data()
{
    QTest::addColumn<qreal>("points");
    for (const qreal points : {9.0, 11.0, 14.0, 20.0, 28.0})
        QTest::newRow(qPrintable(QStringLiteral("%1 pt").arg(points))) << points;
}

void WindowTest::everyMenuItemIsWholeAtLargeFonts()
{
    QFETCH(qreal, points);
    const QFont before = QApplication::font();
    QFont font(FirstInstalledFamily(wtexts::UiFonts));
    font.setPointSizeF(points);
    QApplication::setFont(font);
    {
        WindowRig rig;
        for (const char* name : {"GameMenu", "GameMode", "SettingMenu", "VolumeMenu", "HelpMenu"}) {
            auto* menu = rig.window->findChild<QMenu*>(QLatin1String(name));
            QVERIFY(menu);
            menu->popup(rig.window->mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            const QImage shown = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QFontMetrics metrics(menu->font());
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                const QRect row = menu->actionGeometry(action);
                const QString text = QString(action->text()).remove(u'&');
                // Left of the keys' column, where the text is drawn.
                const int keys = action->shortcut().isEmpty()
                    ? 0
                    : metrics.horizontalAdvance(action->shortcut().toString(QKeySequence::NativeText)) + metrics.height();
                int left = row.right(), right = row.left();
                for (int y = row.top(); y <= row.bottom(); ++y)
                    for (int x = row.left(); x <= row.right() - keys - metrics.height(); ++x)
                        if (qGray(shown.pixel(x, y)) < 110) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                const int inked = right - left + 1, wanted = metrics.horizontalAdvance(text);
                QVERIFY2(inked >= wanted - metrics.averageCharWidth(),
                         qPrintable(QStringLiteral("%1 at %2 pt: %3 of %4 px").arg(text).arg(points).arg(inked).arg(wanted)));
            }
            menu->hide();
        }
    }
    QApplication::setFont(before);
}

// Under a screen reader, Qt delivers a key press only once the reader has
// seen it, while Alt+G's shortcut opens the menu at once: the Alt press
// comes after the menu has opened, posted to the window as Qt's bridge
// posts it. The menu stays open; Alt pressed after that still closes it.
void WindowTest::aMenuOpenedByItsKeyStaysOpenWhenItsAltComesLate()
{
    WindowRig rig;
    QWindow* window = rig.window->windowHandle();
    for (const auto& [key, name] : {std::pair{Qt::Key_G, "GameMenu"}, std::pair{Qt::Key_H, "HelpMenu"}}) {
        auto* menu = rig.window->findChild<QMenu*>(QLatin1String(name));
        QVERIFY(menu);
        QTest::keyClick(window, key, Qt::AltModifier); // Alt down, the key, Alt up

        QTRY_VERIFY(menu->isVisible());
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier));
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QVERIFY2(menu->isVisible(), name);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Alt);
        QTRY_VERIFY2(!menu->isVisible(), name);
    }
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
