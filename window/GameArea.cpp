#include "GameArea.h"

#include "Artwork.h"
#include "BoardAccessible.h"
#include "BrickWallArea.h"
#include "DealPanel.h"
#include "OwnLook.h"
#include "PictureSurface.h"
#include "Twips.h"
#include "AreaLabel.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QMainWindow>

#include <array>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pelmora {

GameArea::GameArea(QMainWindow* window, std::function<void(QPoint cell)> press,
                   const std::function<void(QWidget* area)>& afterBoard)
    : window_(window)
{
    Area = new BrickWallArea(window);
    Area->setObjectName(QStringLiteral("DrawingArea"));
    window->setCentralWidget(Area);
    // The game keeps its own look under any desktop theme: white boxes with
    // dark digits and light sunken borders, on its brick wall. The menus and
    // message boxes, outside this area, follow the theme.
    Area->setPalette(OwnLookPalette());
    // The window opens at the design size (or what of it the screen has
    // room for); larger or smaller, down to half, everything scales with
    // it (Relayout).
    const twips::Scale dpi = twips::ScaleOf(window);
    Area->setMinimumSize(WindowGeometry::SmallestSize(dpi));
    Area->SetOwnSize(WindowGeometry::DesignSize(dpi));
    geometry_ = WindowGeometry(WindowGeometry::DesignSize(dpi), window->devicePixelRatioF(), dpi);
    Area->installEventFilter(window);

    // Every element where the layout puts it.
    std::array<PictureSurface*, PartCount> surfaceOf{};
    const auto parentOf = [&](Part part) -> QWidget* {
        return part == Part::Area ? static_cast<QWidget*>(Area) : surfaceOf[IndexOf(part)]->client();
    };
    // A surface of no size in the layout is sized by its picture.
    const auto surface = [&](Part part, QSizeF pictureTwips = {}) {
        PartLayout at = WindowGeometry::Layout(part);
        if (at.width <= 0)
            at.width = pictureTwips.width();
        if (at.height <= 0)
            at.height = pictureTwips.height();
        auto* p = new PictureSurface(parentOf(at.parent));
        p->setObjectName(QLatin1String(at.name));
        p->SetBox(geometry_.Rect(at), geometry_.Scale());
        surfaceOf[IndexOf(part)] = p;
        surfaces_.emplace_back(at, p);
        return p;
    };
    const auto label = [&](Part part, const QString& text) {
        const PartLayout& at = WindowGeometry::Layout(part);
        auto* lbl = new AreaLabel(text, parentOf(at.parent));
        lbl->setObjectName(QLatin1String(at.name));
        lbl->SetBox(geometry_.Rect(at));
        lbl->setFont(LabelFont(at.points));
        labels_.emplace_back(at, lbl);
        return lbl;
    };
    const auto caption = [&](Part part, const QString& text) {
        AreaLabel* lbl = label(part, text);
        lbl->SetTextColour(QColor(255, 255, 255));
        return lbl;
    };

    GamePic = surface(Part::GamePic);
    GamePic->client()->setObjectName(QStringLiteral("GamePicBoard"));
    afterBoard(Area);
    MessageLabel = label(Part::MessageLabel, wtexts::ChainSuffix);
    MessageLabel->SetGrowsToText(true); // "12Chain!!" is wider than the box
    MessageLabel->hide();

    AreaLabel* label2 = caption(Part::Label2, wtexts::ScoreCaption);
    surface(Part::Picture1);
    ScoreLbl = label(Part::ScoreLbl, wtexts::PadScore(0));
    label2->setBuddy(ScoreLbl); // a screen reader's "labelled by"
    ScoreLbl->SetCaption(wtexts::ScoreCaption);

    AreaLabel* label4 = caption(Part::Label4, wtexts::HiScoreCaption);
    surface(Part::Picture3);
    HiScoreLbl = label(Part::HiScoreLbl, wtexts::PadScore(0));
    label4->setBuddy(HiScoreLbl);
    HiScoreLbl->SetCaption(wtexts::HiScoreCaption);

    ChainPic = surface(Part::ChainPic);
    board_ = std::make_unique<BoardView>(GamePic, ChainPic, geometry_, std::move(press));
    MakeBoardAccessible(GamePic->client(), board_.get());
    AreaLabel* label1 = caption(Part::Label1, wtexts::ChainCaption);
    caption(Part::Label3, wtexts::TimesCaption);
    surface(Part::Picture2);
    ChainLbl = label(Part::ChainLbl, QStringLiteral("0"));
    ChainLbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1->setBuddy(ChainLbl);
    ChainLbl->SetCaption(wtexts::ChainCaption);

    DealInfo = new DealPanel(Area);
    PlaceDealInfo();

    // The block sheet's own surface: hidden, sized by its picture, serving
    // only as the source of every tile on screen.
    PicSur = surface(Part::PicSur, QSizeF((artwork::SheetWidth + 4) * dpi.x, (artwork::SheetHeight + 4) * dpi.y));
    PicSur->hide();
}

GameArea::~GameArea() = default;

void GameArea::PlaceDealInfo()
{
    const PartLayout& at = WindowGeometry::Layout(Part::DealInfo);
    // Mostly Japanese: the menus' font, which the window has loaded already
    // (the labels' font would fall back to another font file for it).
    QFont font = QApplication::font();
    font.setPointSizeF(geometry_.Points(at.points));
    DealInfo->SetFullFont(font);
    DealInfo->SetBox(geometry_.Rect(at));
}

void GameArea::PlaceCaption(double topTwips)
{
    for (auto& [at, label] : labels_)
        if (label == MessageLabel) {
            at.top = topTwips;
            label->SetBox(geometry_.Rect(at));
        }
}

void GameArea::Relayout()
{
    const WindowGeometry next(Area->size(), Area->devicePixelRatioF(), twips::ScaleOf(window_));
    const bool rescaled = next.Factor() != geometry_.Factor() || next.DevicePixelRatio() != geometry_.DevicePixelRatio();
    if (!rescaled && next.Stage() == geometry_.Stage())
        return;
    const bool backToOwnSize = next.Factor() == 1.0 && geometry_.Factor() > 1.0;
    geometry_ = next;
    Area->SetWallPlacement(geometry_.Stage().topLeft(), geometry_.Factor());
    // Parents before their children, as the layout lists them.
    for (const auto& [at, surface] : surfaces_) {
        surface->SetBorderBand(geometry_.BorderBand());
        surface->SetBox(geometry_.Rect(at), geometry_.Scale());
    }
    for (const auto& [at, label] : labels_) {
        if (rescaled)
            label->setFont(LabelFont(geometry_.Points(at.points)));
        label->SetBox(geometry_.Rect(at));
    }
    PlaceDealInfo();
    if (!rescaled)
        return;
    // The board is drawn again at the new size, with tiles of that size;
    // the large ones of the old size are given back.
    board_->Redraw();
#ifdef __GLIBC__
    // Back at its own size, the window gives back what the large pictures
    // held (the allocator would otherwise keep it for the next large size),
    // once the repaint at the new size has let go of the old backing store.
    if (backToOwnSize)
        QMetaObject::invokeMethod(window_, [] { malloc_trim(0); }, Qt::QueuedConnection);
#endif
}

} // namespace pelmora
