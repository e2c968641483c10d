#pragma once

#include "BoardView.h"
#include "ChainCaption.h"
#include "DealSession.h"
#include "GameArea.h"
#include "GameCore.h"
#include "GameLife.h"
#include "GameView.h"
#include "Keepers.h"
#include "MusicPlayer.h"
#include "RoomToGrow.h"
#include "Settings.h"
#include "SpokenWords.h"
#include "ThreadRelay.h"

#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace pelmora {

class FullScreenSwitch;
class GameMenus;
class WindowHook;

// The game's one window. It owns the GameCore and carries out its GameView
// port, hands the games' life the rules report to the records and the deal
// session, and wires its parts: the drawing area with the board
// (GameArea), the menus (GameMenus), the words for screen readers, the
// chain caption, the stored values and full screen.
class TarvikFrm : public QMainWindow, public GameView, private GameLife {
    Q_OBJECT

public:
    // music: the background music; keepers: the records, the stored values
    // and the clock, which outlive the window; hook: sees the window's
    // events while it lives (may be null); random: the deal's generator.
    TarvikFrm(MusicPlayer& music, Keepers& keepers, WindowHook* hook = nullptr,
              std::unique_ptr<RandomSource> random = MakeClockRandom(), QWidget* parent = nullptr);
    ~TarvikFrm() override;

    GameCore& core() { return core_; }
    const GameCore& core() const { return core_; }

    // GameView.
    void DrawTile(int column, int row, int colour) override;
    void BlankCell(int column, int row) override;
    void ShowChainColour(int colour) override;
    void ShowScore(int score) override;
    void ShowHiScore(int hiScore) override;
    void ShowChainLength(int length) override;
    void AnnounceChain(int length, int colour) override;
    bool AskYesNo(const std::string& prompt) override;
    void ShowInfo(const std::string& prompt) override;
    void ShowModeChecks(int colorCount) override;
    void ShowMusicCheck(bool on) override;

    // GameLife.
    void GameDealt(int colorCount, DealNumber deal) override;
    void GameFinished(const GameSummary& game) override;
    void GameAbandoned(const GameSummary& game) override;

    // Event handlers.
    void GamePic_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    // A key on the focused board (arrows, Space, Return, Enter, S): true when used.
    bool GamePic_KeyDown(int key);
    void GameStart_Click();
    void Mode6_Click();
    void Mode7_Click();
    void BGMMenu_Click();
    void SymbolsMenu_Click();
    void Howto_Click();
    void ShowVersion_Click();
    void RecordsMenu_Click(); // window-modal, returns at once
    void GameExit_Click();
    void MessageTimer_Timer();
    void FullScreen_Click(); // F11; Escape leaves full screen too
    void DealByNumber_Click();
    void TodaysDeal_Click();
    void DayDeal_Click(); // an earlier day's deal, by its date
    // Marks the block the best found path clears next and says it (at once,
    // or once a short search finds it): the game is then recorded as
    // assisted.
    void Hint_Click();
    // Copies the share line (C), and says so, on the deal's panel for a
    // moment and to a screen reader.
    void Share_Click();
    // The best found path, stepped through in a box of its own, window-
    // modal (returns at once); in a game in play, once the player agrees
    // that the game then counts as assisted.
    void PathMenu_Click();

    // Presses the middle of a cell as a left click does (the keyboard and
    // screen readers' press action come this way).
    void PressCellLikeAClick(int column, int row) { board_->PressCellLikeAClick(column, row); }
    // The first deal, as the command line asked: a number (in colours, or
    // the mode as stored), or the day's deal (today's, or day's); nothing
    // dealt without either.
    void StartAs(std::optional<DealNumber> deal, bool daily, std::optional<int> colours,
                 std::optional<Day> day = std::nullopt);
    // The deal of a day up to today, as chosen from the menu: one after
    // today is refused with a box.
    void PlayDay(const Day& day);
    // A deal by its number, over a game in progress once the player agrees.
    void PlayDeal(DealNumber deal, int colours);
    // The music's volume in percent: set (menu) or a step down or up (- and
    // +), stored and said.
    void SetVolume(int percent);
    void StepVolume(int direction);
    int Volume() const { return volume_; }

    // A close asked for from outside the window (a signal, the session
    // ending). Safe at any moment, also while a message box is open: the box
    // is dismissed and the window closes once its handler has finished.
    void RequestClose();
    bool ShutdownDone() const { return shutdownDone_; }
    // While a box is open, the records are read for their box, or once the
    // window has closed, every command (menus, keys, clicks, a screen
    // reader) is ignored.
    bool CommandsHeld() const;
    // Waits, at most bound, until every stored value and record handed over
    // is saved.
    bool FlushSaves(std::chrono::milliseconds bound);

    // What is shown and said. The board as drawn (what each cell shows, the
    // cursor, the marks); where everything is; what a screen reader was
    // last told; the status in words (the S key); the deal in play; the
    // label beside the menus and the share line.
    const BoardView& Board() const { return *board_; }
    const WindowGeometry& Geometry() const { return area_->Geometry(); }
    const QString& Spoken() const { return spoken_->Spoken(); }
    // What S says: where the game stands, and its deal.
    QString StatusText() const;
    const DealSession& Deals() const { return deals_; }
    // A deal's par search waits from HoldParSearch to ReleaseParSearch
    // (start-up: the first frame comes first).
    void HoldParSearch() { deals_.HoldSearch(); }
    void ReleaseParSearch() { deals_.ReleaseSearch(); }
    std::optional<int> Par() const { return deals_.Par(); }
    QString DealText() const;
    QString ShareLine() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildElements();
    void BuildMenus();
    void Form_Load();
    void Form_QueryUnload();
    int ShowBox(const QString& prompt, const QString& title, int style);
    void StoreChangedFields();
    void StorePendingBest(int hiScore);
    void ChangeColorCount(int colorCount);
    void PressBoardCell(QPoint cell);
    void ParAfterEnd();
    void ShowDealLabel();
    settings::ViewOptions CurrentView() const;

    MusicPlayer& music_;
    WindowHook* hook_;
    Keepers& keepers_;
    records::GameRecorder& recorder_; // the keepers'
    StoredValues& stored_;
    ThreadRelay relay_{this};
    GameCore core_;

    std::unique_ptr<GameArea> area_;
    BoardView* board_ = nullptr; // the area's
    std::unique_ptr<SpokenWords> spoken_;
    ChainCaption* caption_ = nullptr;
    std::unique_ptr<GameMenus> menus_;
    int volume_ = settings::FullVolume;
    FullScreenSwitch* fullScreen_ = nullptr;
    RoomToGrow roomToGrow_;

    bool closePending_ = false;
    bool shutdownDone_ = false;
    bool recordsReading_ = false; // commands wait for the records box

    // The deal in play, beside the rules; its par's search hands its
    // result over through the relay.
    DealSession deals_;
    // The copy's confirmation on the deal's panel, while the timer runs.
    QTimer copied_;
    bool copiedShown_ = false;
};

} // namespace pelmora
