#pragma once

#include "BoardView.h"
#include "ChainCaption.h"
#include "DealSession.h"
#include "GameArea.h"
#include "GameCore.h"
#include "GameLife.h"
#include "GameRecorder.h"
#include "GameView.h"
#include "RoomToGrow.h"
#include "MusicPlayer.h"
#include "SpokenWords.h"
#include "ThreadRelay.h"
#include "Settings.h"
#include "StoredValues.h"
#include "WindowGeometry.h"

#include <QMainWindow>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;

namespace pelmora {

class BrickWallArea;
class FullScreenSwitch;
class PictureSurface;
class TwipsLabel;
class WindowHook;

// The game's one window: the board on the left, score, high score and chain
// on the right, over a brick wall, with the menu bar. It owns the GameCore
// and carries out its GameView port; the games' life the rules report it
// hands to the records and says to a screen reader. The board (drawing,
// cursor, presses), the words for screen readers and the chain caption are
// small parts of their own that it owns.
class TarvikFrm : public QMainWindow, public GameView, private GameLife {
    Q_OBJECT

public:
    // music: the background music; hook: sees the window's events while it
    // lives (may be null); random: the deal's generator.
    TarvikFrm(MusicPlayer& music, WindowHook* hook = nullptr,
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
    // Presses the middle of a cell as a left click does (the keyboard and
    // screen readers' press action come this way).
    void PressCellLikeAClick(int column, int row) { board_->PressCellLikeAClick(column, row); }
    // A key on the focused board: the arrows move the keyboard cursor,
    // Space, Return and Enter press the cell under it. True when used.
    bool GamePic_KeyDown(int key);
    void GameStart_Click();
    void Mode6_Click();
    void Mode7_Click();
    void BGMMenu_Click();
    void SymbolsMenu_Click();
    void Howto_Click();
    void ShowVersion_Click();
    // Opens the records box (window-modal, returns at once).
    void RecordsMenu_Click();
    void GameExit_Click();
    void MessageTimer_Timer();

    // A close asked for from outside the window (a signal, the session
    // ending). Safe at any moment, also while a message box is open: the box
    // is dismissed and the window closes once its handler has finished.
    void RequestClose();

    bool ShutdownDone() const { return shutdownDone_; }

    // While a message box is open, the records are read for their box, or
    // once the window has closed, no command reaches the rules, from menus, keys, clicks or a screen
    // reader: each is ignored.
    bool CommandsHeld() const;

    // Waits, at most bound, until every stored value and record handed over
    // is saved.
    bool FlushSaves(std::chrono::milliseconds bound);

    // The keyboard cursor: its cell, and whether it is shown (from the
    // first arrow key until the mouse is pressed on the board).
    int CursorColumn() const { return board_->CursorColumn(); }
    int CursorRow() const { return board_->CursorRow(); }
    bool CursorShown() const { return board_->CursorShown(); }
    // What a cell shows: a colour index, or -1 for white.
    int ShownCell(int column, int row) const { return board_->ShownCell(column, row); }
    bool SymbolsShown() const { return board_->Symbols(); }
    // What a screen reader was last told (see SpokenWords).
    const QString& Spoken() const { return spoken_->Spoken(); }
    // Score, high score, chain and blocks left, in words (the S key).
    QString StatusText() const { return spoken_->StatusText(); }

    // Where everything in the drawing area is now.
    const WindowGeometry& Geometry() const { return area_->Geometry(); }
    // A cell's drawn tile, in logical pixels of the board's drawing area,
    // and the cell (column, row) under a logical point of it, or (0, 0).
    QRect CellRect(int column, int row) const { return board_->CellRect(column, row); }
    QPoint CellAt(QPointF logical) const { return board_->CellAt(logical); }

    // The music's volume in percent: set (menu), a step down or up (- and
    // +), stored and said; and as it is.
    void SetVolume(int percent);
    void StepVolume(int direction);
    int Volume() const { return volume_; }

    // F11: full screen on and off; Escape leaves it too.
    void FullScreen_Click();

    // The first deal, as the command line asked: a number (in colours, or
    // the mode as stored), or the day's deal; nothing dealt without either.
    void StartAs(std::optional<DealNumber> deal, bool daily, std::optional<int> colours);
    // A deal by its number, over a game in progress once the player agrees.
    void PlayDeal(DealNumber deal, int colours);
    void DealByNumber_Click();
    void TodaysDeal_Click();
    // Marks the block the best found path clears next, and says it; the
    // game is then recorded as assisted.
    void Hint_Click();
    // Copies the last finished game's line to the clipboard.
    void Share_Click();
    // The deal in play: its number or day, its par once found, the hints.
    const DealSession& Deals() const { return deals_; }
    std::optional<int> Par() const { return deals_.Par(); }
    // What the label beside the menus shows, and the share line.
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
    void FitToScreen();
    void Form_Load();
    void Form_QueryUnload();
    int ShowBox(const QString& prompt, const QString& title, int style);
    void StoreChangedFields();
    void StorePendingBest(int hiScore);
    void ChangeColorCount(int colorCount);
    void PressBoardCell(QPoint cell);
    void NameBox(TwipsLabel* box, const QString& caption);
    void ShowRecordsBox(const records::Records& shown, records::LoadResult how);
    settings::ViewOptions CurrentView() const;

    MusicPlayer& music_;
    WindowHook* hook_;
    records::GameRecorder recorder_; // before the rules, which report to it
    ThreadRelay relay_{this};
    GameCore core_;

    // The drawing area with every element and the board; board_ is its.
    std::unique_ptr<GameArea> area_;
    BoardView* board_ = nullptr;
    std::unique_ptr<SpokenWords> spoken_;
    ChainCaption* caption_ = nullptr;
    StoredValues stored_;

    QAction* Mode6 = nullptr;
    QAction* Mode7 = nullptr;
    QAction* BGMMenu = nullptr;
    QAction* SymbolsMenu = nullptr;
    std::vector<QAction*> volumeSteps_; // one a step, in the steps' order
    int volume_ = settings::FullVolume;
    void ShowVolumeChecks();
    QAction* leaveFullScreen_ = nullptr;
    FullScreenSwitch* fullScreen_ = nullptr;
    RoomToGrow roomToGrow_;
    void FullScreenChanged();
    // Full screen came from the player (F11, or stored from an earlier F11),
    // not from the compositor.
    bool fullScreenChosen_ = false;

    bool closePending_ = false;
    bool shutdownDone_ = false;
    // The records are being read for the records box: commands wait for it.
    bool recordsReading_ = false;

    // The deal in play, beside the rules; its par's search hands its
    // result over through the relay.
    SystemClock clock_;
    DealSession deals_;
    void ParAfterEnd();
    void ShowDealLabel();
    QString EndWords() const;
    QLabel* dealLabel_ = nullptr;
};

} // namespace pelmora
