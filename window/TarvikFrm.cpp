#include "TarvikFrm.h"

#include "Artwork.h"
#include "BoardAccessible.h"
#include "BrickWallArea.h"
#include "ChainColours.h"
#include "FullScreenSwitch.h"
#include "FixedSizeMessageBoxes.h"
#include "MessageBox.h"
#include "OwnLook.h"
#include "PictureSurface.h"
#include "Settings.h"
#include "Twips.h"
#include "TwipsLabel.h"
#include "WindowHook.h"
#include "WindowLayout.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QScreen>

namespace pelmora {

using namespace layout;

namespace {

// Logical pixels of a window frame's side; its title bar is taken as four.
constexpr int FrameAllowance = 8;

// How long the congratulation waits for the new high score to reach the
// disk: the lock's own bound, and time for the write.
constexpr auto HiScoreSaveWait = settings::PlayLockWait + std::chrono::seconds(2);

} // namespace

TarvikFrm::TarvikFrm(MusicPlayer& music, WindowHook* hook, std::unique_ptr<RandomSource> random, QWidget* parent)
    : QMainWindow(parent),
      music_(music), hook_(hook), core_(*this, music, *this, std::move(random)), deals_(clock_, relay_.Poster())
{
    setObjectName(QStringLiteral("TarvikFrm"));
    FixedSizeMessageBoxes::Install();
    deals_.OnParAfterEnd([this] { ParAfterEnd(); });
    BuildElements();
    BuildMenus();
    FitToScreen();
    Form_Load();
}

// The window never asks for more than the screen has room for (a small
// screen, a large scale): it opens smaller, the picture scaled down.
void TarvikFrm::FitToScreen()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The desktop's frame and title bar are not known before the window is
    // shown: room is kept for a usual one.
    const QSize room = screen->availableGeometry().size() - QSize(FrameAllowance, FrameAllowance * 4);
    const QSize wanted = sizeHint();
    if (room.width() <= 0 || room.height() <= 0 || (wanted.width() <= room.width() && wanted.height() <= room.height()))
        return;
    resize(wanted.boundedTo(room).expandedTo(minimumSizeHint()));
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
    drawingArea_ = new BrickWallArea(this);
    drawingArea_->setObjectName(QStringLiteral("DrawingArea"));
    setCentralWidget(drawingArea_);
    // The game keeps its own look under any desktop theme: white boxes with
    // dark digits and light sunken borders, on its brick wall. The menus and
    // message boxes, outside this area, follow the theme.
    drawingArea_->setPalette(OwnLookPalette());
    // The window opens at the design size (or what of it the screen has
    // room for); larger or smaller, down to half, everything scales with
    // it (Relayout).
    const twips::Scale dpi = twips::ScaleOf(this);
    drawingArea_->setMinimumSize(WindowGeometry::SmallestSize(dpi));
    drawingArea_->SetOwnSize(WindowGeometry::DesignSize(dpi));
    geometry_ = WindowGeometry(WindowGeometry::DesignSize(dpi), devicePixelRatioF(), dpi);
    drawingArea_->installEventFilter(this);

    // Every element where the layout puts it.
    const auto parentOf = [&](Part part) -> QWidget* {
        return part == Part::Area ? static_cast<QWidget*>(drawingArea_)
                                  : static_cast<PictureSurface*>(parts_[IndexOf(part)])->client();
    };
    // A surface of no size in the layout is sized by its picture.
    const auto surface = [&](Part part, QSizeF pictureTwips = {}) {
        const PartLayout& at = WindowGeometry::Layout(part);
        auto* p = new PictureSurface(parentOf(at.parent));
        p->setObjectName(QLatin1String(at.name));
        p->SetPlacement(geometry_.Scale(), geometry_.OriginIn(at.parent));
        p->SetGeometryTwips(at.left, at.top, at.width > 0 ? at.width : pictureTwips.width(),
                            at.height > 0 ? at.height : pictureTwips.height());
        parts_[IndexOf(part)] = p;
        return p;
    };
    const auto label = [&](Part part, const QString& text) {
        const PartLayout& at = WindowGeometry::Layout(part);
        auto* lbl = new TwipsLabel(text, parentOf(at.parent));
        lbl->setObjectName(QLatin1String(at.name));
        lbl->SetPlacement(geometry_.Scale(), geometry_.OriginIn(at.parent));
        lbl->SetGeometryTwips(at.left, at.top, at.width, at.height);
        lbl->setFont(LabelFont(at.points));
        parts_[IndexOf(part)] = lbl;
        return lbl;
    };
    const auto caption = [&](Part part, const QString& text) {
        TwipsLabel* lbl = label(part, text);
        lbl->SetTextColour(QColor(255, 255, 255));
        return lbl;
    };

    GamePic = surface(Part::GamePic);
    connect(GamePic, &PictureSurface::mouseDown, this, &TarvikFrm::GamePic_MouseDown);
    GamePic->TakeKeys([this](int key) { return GamePic_KeyDown(key); });
    GamePic->client()->setObjectName(QStringLiteral("GamePicBoard"));
    spoken_ = std::make_unique<SpokenWords>(drawingArea_, core_);
    MessageLabel = label(Part::MessageLabel, wtexts::ChainSuffix);
    MessageLabel->SetGrowsToText(true); // "12Chain!!" is wider than the box
    MessageLabel->hide();
    caption_ = new ChainCaption(MessageLabel, this);
    connect(&caption_->Timer(), &QTimer::timeout, this, &TarvikFrm::MessageTimer_Timer);

    TwipsLabel* label2 = caption(Part::Label2, wtexts::ScoreCaption);
    surface(Part::Picture1);
    ScoreLbl = label(Part::ScoreLbl, wtexts::PadScore(0));
    label2->setBuddy(ScoreLbl); // a screen reader's "labelled by"

    TwipsLabel* label4 = caption(Part::Label4, wtexts::HiScoreCaption);
    surface(Part::Picture3);
    HiScoreLbl = label(Part::HiScoreLbl, wtexts::PadScore(0));
    label4->setBuddy(HiScoreLbl);

    ChainPic = surface(Part::ChainPic);
    board_ = std::make_unique<BoardView>(GamePic, ChainPic, geometry_, [this](QPoint cell) { PressBoardCell(cell); });
    MakeBoardAccessible(GamePic->client(), board_.get());
    TwipsLabel* label1 = caption(Part::Label1, wtexts::ChainCaption);
    caption(Part::Label3, wtexts::TimesCaption);
    surface(Part::Picture2);
    ChainLbl = label(Part::ChainLbl, QStringLiteral("0"));
    ChainLbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1->setBuddy(ChainLbl);

    // The block sheet's own surface: hidden, sized by its picture, serving
    // only as the source of every tile on screen. Its picture is drawn once
    // the settings say whether it carries the marks (Form_Load).
    PicSur = surface(Part::PicSur, QSizeF((artwork::SheetWidth + 4) * dpi.x, (artwork::SheetHeight + 4) * dpi.y));
    PicSur->hide();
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
    storedFields_ = core_.GetStoredFields();
    storedView_ = view;
    // Shown as it was left: a window state set before the window is shown
    // is the one it shows in.
    if (view.window == settings::WindowShape::Maximized)
        setWindowState(Qt::WindowMaximized);
    else if (view.window == settings::WindowShape::FullScreen) {
        fullScreenChosen_ = true;
        setWindowState(Qt::WindowFullScreen);
    }
    SymbolsMenu->setChecked(view.symbols);
    volume_ = view.volume;
    music_.SetVolume(volume_);
    ShowVolumeChecks();
    // The board has the keyboard from the start; the cursor shows from the
    // first arrow key on.
    GamePic->client()->setFocus();
    BGMMenu->setChecked(core_.GetBgmOn());
    HiScoreLbl->ShowText(wtexts::PadScore(core_.GetHiScore()));
    NameBox(ScoreLbl, wtexts::ScoreCaption);
    NameBox(HiScoreLbl, wtexts::HiScoreCaption);
    NameBox(ChainLbl, wtexts::ChainCaption);
    ChainPic->setAccessibleName(wtexts::ChainPreviewName.arg(wtexts::NoChainColour));
    if (core_.GetColorCount() == 6)
        Mode6->setChecked(true);
    else
        Mode7->setChecked(true);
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
    saves_.Submit({core_.GetStoredFields(), CurrentView(), settings::CloseLockWait});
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
    if (watched == drawingArea_ && (event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal))
        Relayout();
    return QMainWindow::eventFilter(watched, event);
}

settings::ViewOptions TarvikFrm::CurrentView() const
{
    settings::ViewOptions view;
    view.symbols = board_->Symbols();
    view.volume = volume_;
    if (windowState() & Qt::WindowFullScreen) {
        // Full screen the player did not ask for (a kiosk's compositor
        // imposes it) is not the player's choice: what was stored stays.
        view.window = fullScreenChosen_ ? settings::WindowShape::FullScreen : storedView_.window;
    } else if (windowState() & Qt::WindowMaximized) {
        view.window = settings::WindowShape::Maximized;
    }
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
    const int answer = MessageBox::Show(this, prompt, title, style);
    if (closePending_) {
        // The box was dismissed by a close request; close once the handler
        // that asked has finished, back in the main event loop.
        closePending_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    return answer;
}

// A stored value that changed is saved at once, not only at the close: a
// high score must survive the display or the machine going away. Called
// as each is shown changed; the save runs off the window's thread.
void TarvikFrm::StoreChangedFields()
{
    const StoredFields fields = core_.GetStoredFields();
    const settings::ViewOptions view = CurrentView();
    if ((fields == storedFields_ && view == storedView_) || shutdownDone_)
        return;
    saves_.Submit({fields, view});
    storedFields_ = fields;
    storedView_ = view;
}

// The rules congratulate before they take the new high score: it is saved
// first, and on disk before the box opens, so that nothing that ends the
// program while the box is up can lose it.
void TarvikFrm::StorePendingBest(int hiScore)
{
    if (shutdownDone_)
        return;
    StoredFields fields = core_.GetStoredFields();
    fields.hiScore = hiScore;
    saves_.Submit({fields, CurrentView()});
    FlushSaves(HiScoreSaveWait);
    storedFields_ = fields;
    storedView_ = CurrentView();
}

// Any box counts: a message box, and the records box, which is modal to the
// window though it returns at once.
bool TarvikFrm::CommandsHeld() const
{
    return MessageBox::IsShowing() || QApplication::activeModalWidget() != nullptr || recordsReading_ ||
           shutdownDone_;
}

bool TarvikFrm::FlushSaves(std::chrono::milliseconds bound)
{
    // One bound for both: they save side by side.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const bool saved = saves_.Flush(bound);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return recorder_.Flush(std::max(left, std::chrono::milliseconds(0))) && saved;
}

} // namespace pelmora
