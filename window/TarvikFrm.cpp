#include "TarvikFrm.h"

#include "BrickWallArea.h"
#include "FixedSizeMessageBoxes.h"
#include "FullScreenSwitch.h"
#include "GameMenus.h"
#include "MessageBox.h"
#include "OpeningSize.h"
#include "PictureSurface.h"
#include "AreaLabel.h"
#include "WindowHook.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QCloseEvent>

namespace pelmora {

namespace {

// How long the congratulation waits for the new high score to reach the
// disk: the lock's own bound, and time for the write.
constexpr auto HiScoreSaveWait = settings::PlayLockWait + std::chrono::seconds(2);

} // namespace

TarvikFrm::TarvikFrm(MusicPlayer& music, Keepers& keepers, WindowHook* hook, std::unique_ptr<RandomSource> random,
                     QWidget* parent)
    : QMainWindow(parent), music_(music), hook_(hook), keepers_(keepers), recorder_(keepers.recorder), stored_(keepers.stored),
      core_(*this, music, *this, std::move(random)), deals_(*keepers.clock, relay_.Poster())
{
    setObjectName(QStringLiteral("TarvikFrm"));
    FixedSizeMessageBoxes::Install();
    deals_.OnParAfterEnd([this] { ParAfterEnd(); });
    // A hint searched for is shown if the game is still where it was asked.
    deals_.OnHintFound([this](const std::vector<Cell>& at) {
        if (core_.GetPresses() == at)
            Hint_Click();
    });
    BuildElements();
    BuildMenus();
    FitToScreen(this);
    Form_Load();
}

TarvikFrm::~TarvikFrm()
{
    // A window destroyed without being closed still lets go of its hook,
    // its settings and its music.
    if (!shutdownDone_)
        Form_QueryUnload();
}

void TarvikFrm::BuildElements()
{
    area_ = std::make_unique<GameArea>(this, [this](QPoint cell) { PressBoardCell(cell); },
                                       [this](QWidget* area) { spoken_ = std::make_unique<SpokenWords>(area, core_); });
    board_ = &area_->Board();
    connect(area_->GamePic, &PictureSurface::mouseDown, this, &TarvikFrm::GamePic_MouseDown);
    area_->GamePic->TakeKeys([this](int key) { return GamePic_KeyDown(key); });
    caption_ = new ChainCaption(
        area_->MessageLabel, [this](double top) { area_->PlaceCaption(top); }, this);
    connect(&caption_->Timer(), &QTimer::timeout, this, &TarvikFrm::MessageTimer_Timer);
    copied_.setSingleShot(true);
    copied_.setInterval(wtexts::CopiedShownFor);
    connect(&copied_, &QTimer::timeout, this, [this] {
        copiedShown_ = false;
        ShowDealLabel();
    });
}

// ------------------------------------------------------- start and close

void TarvikFrm::Form_Load()
{
    if (hook_)
        hook_->HookWindow(this);
    setWindowTitle(wtexts::Caption);
    settings::ViewOptions view;
    core_.RestoreStoredFields(settings::LoadSettings(&view));
    board_->SetSymbols(view.symbols);
    stored_.Loaded(core_.GetStoredFields(), view);
    fullScreen_->ShowAsLeft(view.window);
    menus_->SymbolsMenu->setChecked(view.symbols);
    volume_ = view.volume;
    music_.SetVolume(volume_);
    menus_->ShowVolume(volume_);
    // The board has the keyboard from the start; the cursor shows from the
    // first arrow key on.
    area_->GamePic->client()->setFocus();
    menus_->BGMMenu->setChecked(core_.GetBgmOn());
    area_->HiScoreLbl->ShowText(wtexts::PadScore(core_.GetHiScore()));
    area_->ChainPic->setAccessibleName(wtexts::ChainPreviewName.arg(wtexts::NoChainColour));
    menus_->ShowModes(core_.GetColorCount());
    music_.Open(QCoreApplication::applicationDirPath().toStdString());
}

void TarvikFrm::Form_QueryUnload()
{
    if (shutdownDone_)
        return;
    shutdownDone_ = true;
    if (hook_)
        hook_->UnhookWindow(this);
    // On disk before the program can end, within the close's bound.
    stored_.SaveAtClose(core_.GetStoredFields(), CurrentView());
    if (core_.GetBgmOn() && core_.IsPlaying())
        music_.Stop();
    core_.AbandonGame();
    FlushSaves(settings::CloseLockWait + std::chrono::seconds(1));
    music_.Close();
}

void TarvikFrm::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    caption_->Timer().stop();
    event->accept();
}

void TarvikFrm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        fullScreen_->StateChanged();
        StoreChangedFields(); // maximised or full screen is remembered
    }
}

void TarvikFrm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    roomToGrow_.Resized(this);
}

bool TarvikFrm::eventFilter(QObject* watched, QEvent* event)
{
    // The drawing area's size and the screen's density decide the layout.
    if (area_ && watched == area_->Area && (event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal))
        area_->Relayout();
    return QMainWindow::eventFilter(watched, event);
}

settings::ViewOptions TarvikFrm::CurrentView() const
{
    settings::ViewOptions view;
    view.symbols = board_->Symbols();
    view.volume = volume_;
    view.window = stored_.ShapeToKeep(isFullScreen(), fullScreen_->Chosen(), isMaximized());
    return view;
}

void TarvikFrm::RequestClose()
{
    if (MessageBox::IsShowing()) {
        closePending_ = true;
        MessageBox::DismissShowing();
        return;
    }
    close();
}

int TarvikFrm::ShowBox(const QString& prompt, const QString& title, int style)
{
    const int answer = MessageBox::Show(this, prompt, title, style, spoken_ ? spoken_->TakeWordsForBox() : QString());
    if (closePending_) {
        // The box was dismissed by a close request; close once the handler
        // that asked has finished, back in the main event loop.
        closePending_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    return answer;
}

// Called as each stored value is shown changed.
void TarvikFrm::StoreChangedFields() { stored_.SaveIfChanged(core_.GetStoredFields(), CurrentView()); }

// The rules congratulate before they take the new high score: it is saved
// first, and on disk before the box opens, so that nothing that ends the
// program while the box is up can lose it.
void TarvikFrm::StorePendingBest(int hiScore)
{
    if (shutdownDone_)
        return;
    StoredFields fields = core_.GetStoredFields();
    fields.hiScore = hiScore;
    stored_.SaveNow(fields, CurrentView());
    FlushSaves(HiScoreSaveWait);
}

// Any box counts: a message box, and the records box, which is modal to the
// window though it returns at once.
bool TarvikFrm::CommandsHeld() const
{
    return MessageBox::IsShowing() || QApplication::activeModalWidget() != nullptr || recordsReading_ ||
           shutdownDone_;
}

bool TarvikFrm::FlushSaves(std::chrono::milliseconds bound) { return keepers_.Flush(bound); }

} // namespace pelmora
