#include "TarvikFrm.h"

#include "Artwork.h"
#include "BoardAccessible.h"
#include "ChainColours.h"
#include "FixedSizeWindows.h"
#include "FontChoice.h"
#include "MessageBox.h"
#include "PictureSurface.h"
#include "Settings.h"
#include "Twips.h"
#include "TwipsLabel.h"
#include "WindowHook.h"
#include "WindowTexts.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>

#include <cmath>

namespace pelmora {

namespace {

// The window's layout, in twips of the parent's drawing area.
constexpr double AreaWidth = 7680, AreaHeight = 4785;
constexpr double MessageLeft = 3240, MessageTop = 3000, MessageBottom = 4500, FallIncrement = 15;
constexpr int MessageTimerMs = 50;
// How soon a save that found another copy saving is tried again.
constexpr int SaveRetryMs = 1000;
constexpr double LabelPointSize = 14.25, BoxPointSize = 12;

QFont LabelFont(double pointSize)
{
    static const QString family = FirstInstalledFamily(wtexts::LabelFonts);
    QFont font;
    font.setFamily(family);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Normal);
    return font;
}

// The game's own light look, role by role (in QPalette::ColorRole order),
// written out here: the style's standard palette follows the desktop's
// colour scheme in Qt 6, so it cannot serve as the fixed light one. These
// are Qt's light Fusion colours, the window's look without a theme.
constexpr QRgb OwnLookColours[QPalette::NColorRoles] = {
    0xff000000, 0xffefefef, 0xffffffff, 0xffcacaca, 0xff9f9f9f, 0xffb8b8b8, 0xff000000,
    0xffffffff, 0xff000000, 0xffffffff, 0xffefefef, 0xff767676, 0xff308cc6, 0xffffffff,
    0xff0000ff, 0xffff00ff, 0xfff7f7f7, 0xff000000, 0xffffffdc, 0xff000000, 0x80000000,
};
// The disabled group differs in these roles.
constexpr std::pair<QPalette::ColorRole, QRgb> OwnLookDisabled[] = {
    {QPalette::WindowText, 0xffbebebe}, {QPalette::Dark, 0xffbebebe}, {QPalette::Text, 0xffbebebe},
    {QPalette::ButtonText, 0xffbebebe}, {QPalette::Base, 0xffefefef}, {QPalette::Shadow, 0xffb1b1b1},
    {QPalette::Highlight, 0xff919191},
};

// Every role of every group set, so that no palette of the application's
// or the desktop's (a dark theme, say) shows through.
QPalette OwnLookPalette()
{
    QPalette own;
    for (int group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                own.setColor(static_cast<QPalette::ColorGroup>(group), static_cast<QPalette::ColorRole>(role),
                             QColor::fromRgba(OwnLookColours[role]));
    for (auto [role, colour] : OwnLookDisabled)
        own.setColor(QPalette::Disabled, role, QColor::fromRgba(colour));
    return own;
}

// The most rows of the wall drawn at once, in logical pixels: at most 64
// device rows, and where one exists a height that is a whole number of
// device rows, so that every band starts on a device row.
int WallBandRows(qreal dpr)
{
    const int most = std::max(1, static_cast<int>(64 / dpr));
    for (int rows = most; rows > most / 2; --rows) {
        const qreal device = rows * dpr;
        if (std::abs(device - std::round(device)) < 1e-9)
            return rows;
    }
    return most;
}

// The brick wall behind everything, drawn unscaled from the top-left and
// clipped by the drawing area: one period of it repeated where the period
// is a whole number of device pixels (a few kilobytes instead of the whole
// wall's picture, which took a few hundred page faults to make at start-up),
// the whole wall's picture otherwise.
class DrawingArea : public QWidget {
public:
    explicit DrawingArea(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const qreal dpr = devicePixelRatioF();
        if (dpr != drawnFor_) {
            drawnFor_ = dpr;
            period_ = artwork::RenderBrickPeriod(dpr);
            wall_ = period_.isNull() ? artwork::RenderBrickWall(dpr) : QImage();
        }
        // Drawn a rectangle of the region at a time, in bands of a few dozen
        // device rows. Qt's raster engine hands a larger fill (over 95 rows,
        // or as many spans of a region of many rectangles) to a pool of
        // threads, which it starts for it at the first paint and which stay
        // half a minute before they wake up to end; for a picture this size
        // that costs more than the drawing, and wakes the idle game.
        QPainter painter(this);
        const QBrush bricks(period_);
        const int band = WallBandRows(dpr);
        for (const QRect& part : event->region()) {
            for (int top = part.top(); top <= part.bottom(); top += band) {
                painter.setClipRect(QRect(part.left(), top, part.width(), std::min(band, part.bottom() + 1 - top)));
                if (!period_.isNull())
                    painter.fillRect(QRectF(0, 0, artwork::WallWidth, artwork::WallHeight), bricks);
                else
                    painter.drawImage(QPointF(0, 0), wall_);
            }
        }
    }

private:
    qreal drawnFor_ = 0;
    QImage period_, wall_;
};

} // namespace

TarvikFrm::TarvikFrm(MusicPlayer& music, WindowHook* hook, std::unique_ptr<RandomSource> random, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      music_(music), hook_(hook), core_(*this, music, std::move(random))
{
    setObjectName(QStringLiteral("TarvikFrm"));
    FixedSizeWindows::Install();
    saveRetry_.setSingleShot(true);
    saveRetry_.setInterval(SaveRetryMs);
    connect(&saveRetry_, &QTimer::timeout, this, &TarvikFrm::StoreChangedFields);
    BuildElements();
    BuildMenus();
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
    drawingArea_ = new DrawingArea(this);
    drawingArea_->setObjectName(QStringLiteral("DrawingArea"));
    setCentralWidget(drawingArea_);
    // The game keeps its own look under any desktop theme: white boxes with
    // dark digits and light sunken borders, on its brick wall. The menus and
    // message boxes, outside this area, follow the theme.
    drawingArea_->setPalette(OwnLookPalette());
    const auto s = twips::ScaleOf(this);
    drawingArea_->setFixedSize(twips::ToPixelsX(AreaWidth, s), twips::ToPixelsY(AreaHeight, s));

    auto surface = [&](const char* name, double l, double t, double w, double h) {
        auto* p = new PictureSurface(drawingArea_);
        p->setObjectName(QLatin1String(name));
        p->SetGeometryTwips(l, t, w, h);
        return p;
    };
    auto label = [&](const char* name, QWidget* parent, const QString& text, double l, double t, double w,
                     double h, double points) {
        auto* lbl = new TwipsLabel(text, parent);
        lbl->setObjectName(QLatin1String(name));
        lbl->SetGeometryTwips(l, t, w, h);
        lbl->setFont(LabelFont(points));
        return lbl;
    };
    const QColor white(255, 255, 255);

    GamePic = surface("GamePic", 120, 120, 4575, 4575);
    connect(GamePic, &PictureSurface::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y) {
                // The mouse takes over from the keyboard: the cursor hides.
                cursorShown_ = false;
                GamePic->ClearMarker();
                GamePic_MouseDown(button, shift, x, y);
            });
    GamePic->TakeKeys([this](int key) { return GamePic_KeyDown(key); });
    GamePic->client()->setObjectName(QStringLiteral("GamePicBoard"));
    InstallBoardAccessibility();
    shown_.fill(-1);
    MessageLabel = label("MessageLabel", GamePic->client(), wtexts::ChainSuffix, MessageLeft, MessageTop, 975, 375,
                         LabelPointSize);
    MessageLabel->SetGrowsToText(true); // "12Chain!!" is wider than the box
    MessageLabel->hide();

    auto* label2 = label("Label2", drawingArea_, wtexts::ScoreCaption, 4800, 120, 855, 375, LabelPointSize);
    label2->SetTextColour(white);
    auto* picture1 = surface("Picture1", 6240, 120, 1335, 375);
    ScoreLbl = label("ScoreLbl", picture1->client(), wtexts::PadScore(0), 120, -15, 2175, 375, BoxPointSize);
    label2->setBuddy(ScoreLbl); // a screen reader's "labelled by"

    auto* label4 = label("Label4", drawingArea_, wtexts::HiScoreCaption, 4800, 600, 1335, 375, LabelPointSize);
    label4->SetTextColour(white);
    auto* picture3 = surface("Picture3", 6240, 600, 1335, 375);
    HiScoreLbl = label("HiScoreLbl", picture3->client(), wtexts::PadScore(0), 120, -15, 2175, 375, BoxPointSize);
    label4->setBuddy(HiScoreLbl);

    ChainPic = surface("ChainPic", 6240, 1080, 510, 510);
    auto* label1 = label("Label1", drawingArea_, wtexts::ChainCaption, 4800, 1200, 735, 375, LabelPointSize);
    label1->SetTextColour(white);
    label("Label3", drawingArea_, wtexts::TimesCaption, 6825, 1200, 375, 375, LabelPointSize)->SetTextColour(white);
    auto* picture2 = surface("Picture2", 7080, 1200, 495, 375);
    ChainLbl = label("ChainLbl", picture2->client(), QStringLiteral("0"), -30, -30, 495, 495, BoxPointSize);
    ChainLbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1->setBuddy(ChainLbl);

    // The block sheet's own surface: hidden, sized by its picture, serving
    // only as the source of every tile on screen. Its picture is drawn once
    // the settings say whether it carries the marks (Form_Load).
    PicSur = surface("PicSur", 4920, 4200, 3300, 510);
    PicSur->resize(artwork::SheetWidth + 4, artwork::SheetHeight + 4);
    PicSur->hide();

    MessageTimer.setObjectName(QStringLiteral("MessageTimer"));
    MessageTimer.setInterval(MessageTimerMs);
    connect(&MessageTimer, &QTimer::timeout, this, &TarvikFrm::MessageTimer_Timer);

    // Fixed size: no resizing, no maximise box.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TarvikFrm::BuildMenus()
{
    auto item = [&](QMenu* menu, const char* name, const QString& caption, void (TarvikFrm::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, action, handler] {
            // A checkable item flips its own mark when chosen; the game
            // decides the marks, so put it back before the handler runs.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            (this->*handler)();
        });
        return action;
    };
    auto named = [](QMenu* menu, const char* name) {
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    auto separator = [&](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QLatin1String(name)); };

    QMenuBar* bar = menuBar();
    QMenu* gameMenu = named(bar->addMenu(wtexts::GameMenu), "GameMenu");
    item(gameMenu, "GameStart", wtexts::GameStart, &TarvikFrm::GameStart_Click)->setShortcut(Qt::Key_F2);
    QMenu* gameMode = named(gameMenu->addMenu(wtexts::GameMode), "GameMode");
    Mode6 = item(gameMode, "Mode6", wtexts::Mode6, &TarvikFrm::Mode6_Click);
    Mode7 = item(gameMode, "Mode7", wtexts::Mode7, &TarvikFrm::Mode7_Click);
    separator(gameMenu, "Srash2");
    QMenu* settingMenu = named(gameMenu->addMenu(wtexts::SettingMenu), "SettingMenu");
    BGMMenu = item(settingMenu, "BGMMenu", wtexts::BGMMenu, &TarvikFrm::BGMMenu_Click);
    SymbolsMenu = item(settingMenu, "SymbolsMenu", wtexts::SymbolsMenu, &TarvikFrm::SymbolsMenu_Click);
    separator(gameMenu, "Srash1");
    item(gameMenu, "GameExit", wtexts::GameExit, &TarvikFrm::GameExit_Click);

    QMenu* helpMenu = named(bar->addMenu(wtexts::HelpMenu), "HelpMenu");
    item(helpMenu, "Howto", wtexts::Howto, &TarvikFrm::Howto_Click);
    item(helpMenu, "ShowVersion", wtexts::ShowVersion, &TarvikFrm::ShowVersion_Click);

    for (QAction* a : {Mode6, Mode7, BGMMenu, SymbolsMenu}) {
        a->setCheckable(true);
        a->setChecked(false);
    }
}

// ------------------------------------------------------- start and close

void TarvikFrm::Form_Load()
{
    if (hook_)
        hook_->HookWindow(this);
    setWindowTitle(wtexts::Caption);
    for (std::size_t i = 0; i < ChainColors.size(); ++i)
        ChainColors[i] = FromBgr(ChainColourTable[i]);
    core_.RestoreStoredFields(settings::LoadSettings(&symbolsOn_));
    storedFields_ = core_.GetStoredFields();
    storedSymbols_ = symbolsOn_;
    SymbolsMenu->setChecked(symbolsOn_);
    // The board has the keyboard from the start; the cursor shows from the
    // first arrow key on.
    GamePic->client()->setFocus();
    BGMMenu->setChecked(core_.GetBgmOn());
    HiScoreLbl->setText(wtexts::PadScore(core_.GetHiScore()));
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
    saveRetry_.stop();
    settings::SaveSettings(core_.GetStoredFields(), settings::CloseLockWait, symbolsOn_);
    if (core_.GetBgmOn() && core_.IsPlaying())
        music_.Stop();
    music_.Close();
}

void TarvikFrm::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    MessageTimer.stop();
    event->accept();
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

// ------------------------------------------------------------- the board

void TarvikFrm::GamePic_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double y)
{
    const auto s = twips::ScaleOf(GamePic);
    core_.PressCell(x / s.x, y / s.y);
}

bool TarvikFrm::GamePic_KeyDown(int key)
{
    int dc = 0, dr = 0;
    switch (key) {
    case Qt::Key_Left: dc = -1; break;
    case Qt::Key_Right: dc = 1; break;
    case Qt::Key_Up: dr = -1; break;
    case Qt::Key_Down: dr = 1; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!cursorShown_)
            break; // first show where the press would land
        PressCellLikeAClick(cursorColumn_, cursorRow_);
        return true;
    default:
        return false;
    }
    // The first key only shows the cursor where it is; later ones move it,
    // stopping at the board's edges.
    if (cursorShown_) {
        cursorColumn_ = std::clamp(cursorColumn_ + dc, 1, 10);
        cursorRow_ = std::clamp(cursorRow_ + dr, 1, 10);
    }
    cursorShown_ = true;
    ShowCursor();
    return true;
}

void TarvikFrm::PressCellLikeAClick(int column, int row)
{
    // The same path as a left click in the middle of the cell.
    const auto s = twips::ScaleOf(GamePic);
    const double x = (column - 1) * artwork::TileSize + artwork::TileSize / 2.0;
    const double y = (row - 1) * artwork::TileSize + artwork::TileSize / 2.0;
    GamePic_MouseDown(Qt::LeftButton, Qt::NoModifier, x * s.x, y * s.y);
}

void TarvikFrm::ShowCursor()
{
    const auto s = twips::ScaleOf(GamePic);
    const double tx = std::round(s.x), ty = std::round(s.y);
    const int size = artwork::TileSize;
    GamePic->SetMarker(size * (cursorColumn_ - 1) * tx, size * (cursorRow_ - 1) * ty, size * tx, size * ty);
    // A screen reader follows the cursor: it is the focused cell.
    QAccessibleEvent focus(GamePic->client(), QAccessible::Focus);
    focus.setChild((cursorRow_ - 1) * 10 + (cursorColumn_ - 1));
    QAccessible::updateAccessibility(&focus);
}

// A box is read out as its caption and its value, and read again as the
// value changes.
void TarvikFrm::NameBox(TwipsLabel* box, const QString& caption)
{
    box->setAccessibleName(caption + QLatin1Char(' ') + box->text());
}

// Drawn when the first tile is, not at start-up: the window's first frame
// shows none.
const QImage& TarvikFrm::BlockSheet()
{
    if (blockSheet_.isNull())
        blockSheet_ = artwork::RenderBlockSheet(devicePixelRatioF(), symbolsOn_);
    return blockSheet_;
}

void TarvikFrm::DrawTile(int column, int row, int colour)
{
    const auto s = twips::ScaleOf(GamePic);
    const double tx = std::round(s.x), ty = std::round(s.y);
    const int size = artwork::TileSize;
    GamePic->PaintPicture(BlockSheet(), size * (column - 1) * tx, size * (row - 1) * ty, size * tx, size * ty,
                          artwork::TilePitch * colour * tx, 0);
    if (column >= 1 && column <= 10 && row >= 1 && row <= 10)
        shown_[Index(column, row)] = colour;
}

void TarvikFrm::BlankCell(int column, int row)
{
    const auto s = twips::ScaleOf(GamePic);
    const double tx = std::round(s.x), ty = std::round(s.y);
    const int size = artwork::TileSize;
    GamePic->FillBox(size * (column - 1) * tx, size * (row - 1) * ty, size * column * tx, size * row * ty,
                     QColor(255, 255, 255));
    if (column >= 1 && column <= 10 && row >= 1 && row <= 10)
        shown_[Index(column, row)] = -1;
}

void TarvikFrm::ShowChainColour(int colour)
{
    const auto s = twips::ScaleOf(ChainPic);
    const double tx = std::round(s.x), ty = std::round(s.y);
    const int size = artwork::TileSize;
    ChainPic->PaintPicture(BlockSheet(), 0, 0, size * tx, size * ty, artwork::TilePitch * colour * tx, 0);
    previewColour_ = colour;
    ChainPic->setAccessibleName(wtexts::ChainPreviewName.arg(
        colour >= 0 && colour < 7 ? wtexts::ColourNames[static_cast<std::size_t>(colour)] : wtexts::NoChainColour));
}

void TarvikFrm::ShowScore(int score)
{
    ScoreLbl->setText(wtexts::PadScore(score));
    NameBox(ScoreLbl, wtexts::ScoreCaption);
}

void TarvikFrm::ShowHiScore(int hiScore)
{
    HiScoreLbl->setText(wtexts::PadScore(hiScore));
    NameBox(HiScoreLbl, wtexts::HiScoreCaption);
    StoreChangedFields();
}
void TarvikFrm::ShowChainLength(int length)
{
    ChainLbl->setText(QString::number(length));
    NameBox(ChainLbl, wtexts::ChainCaption);
}

// ---------------------------------------------------- menus and dialogs

bool TarvikFrm::AskYesNo(const std::string& prompt)
{
    return ShowBox(QString::fromStdString(prompt), wtexts::Caption, MessageBox::Question + MessageBox::YesNo)
        == MessageBox::Yes;
}

void TarvikFrm::ShowInfo(const std::string& prompt)
{
    ShowBox(QString::fromStdString(prompt), wtexts::Caption, MessageBox::Information);
}

void TarvikFrm::ShowModeChecks(int colorCount)
{
    Mode6->setChecked(colorCount == 6);
    Mode7->setChecked(colorCount != 6);
    StoreChangedFields();
}

void TarvikFrm::ShowMusicCheck(bool on)
{
    BGMMenu->setChecked(on);
    StoreChangedFields();
    if (!on)
        music_.ReleaseUntilPlayed(); // its memory goes back while it is off
}

// A stored value that changed is written at once, not only at the close:
// a high score must survive the display or the machine going away. The
// rules show each stored value right after they change it.
void TarvikFrm::StoreChangedFields()
{
    const StoredFields fields = core_.GetStoredFields();
    if ((fields == storedFields_ && symbolsOn_ == storedSymbols_) || shutdownDone_)
        return;
    switch (settings::SaveSettings(fields, settings::PlayLockWait, symbolsOn_)) {
    case settings::SaveResult::Busy:
        // Another copy is saving; never write over it blindly, try again.
        saveRetry_.start();
        return;
    case settings::SaveResult::Saved:
    case settings::SaveResult::Failed: // reported; tried again at the next change and at the close
        storedFields_ = fields;
        storedSymbols_ = symbolsOn_;
        saveRetry_.stop();
        return;
    }
}

void TarvikFrm::GameStart_Click() { core_.StartGame(); }
void TarvikFrm::Mode6_Click() { core_.SetColorCount(6); }
void TarvikFrm::Mode7_Click() { core_.SetColorCount(7); }
void TarvikFrm::BGMMenu_Click()
{
    if (!core_.GetBgmOn())
        music_.RetryOutputNow(); // the player's own request for sound
    core_.ToggleMusic();
}
void TarvikFrm::SymbolsMenu_Click()
{
    symbolsOn_ = !symbolsOn_;
    SymbolsMenu->setChecked(symbolsOn_);
    blockSheet_ = QImage();
    RedrawTiles();
    StoreChangedFields();
}

// Every tile on screen again, from the current block sheet.
void TarvikFrm::RedrawTiles()
{
    for (int row = 1; row <= 10; ++row)
        for (int column = 1; column <= 10; ++column)
            if (const int colour = shown_[Index(column, row)]; colour >= 0)
                DrawTile(column, row, colour);
    if (previewColour_ >= 0)
        ShowChainColour(previewColour_);
}

void TarvikFrm::Howto_Click() { ShowBox(wtexts::Rules, wtexts::Caption, MessageBox::Information); }
void TarvikFrm::ShowVersion_Click() { ShowBox(wtexts::About, wtexts::AboutTitle, MessageBox::Information); }
void TarvikFrm::GameExit_Click() { close(); }

// ------------------------------------------------- chain announcement

void TarvikFrm::AnnounceChain(int length, int colour)
{
    MessageTimer.start();
    MessageLabel->SetTopTwips(MessageTop);
    MessageLabel->setText(QString::number(length) + wtexts::ChainSuffix);
    MessageLabel->SetTextColour(ChainColors.at(static_cast<std::size_t>(std::clamp(colour, 0, 10))));
    MessageLabel->show();
}

void TarvikFrm::MessageTimer_Timer()
{
    const double top = MessageLabel->TopTwips();
    if (top == MessageTop)
        FallStep = FallIncrement;
    else
        FallStep += FallIncrement;
    MessageLabel->SetTopTwips(top + FallStep);
    if (MessageLabel->TopTwips() >= MessageBottom) {
        MessageLabel->hide();
        MessageTimer.stop();
    }
}

} // namespace pelmora
