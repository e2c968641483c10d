#pragma once

#include "BoardView.h"
#include "WindowGeometry.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QMainWindow;
class QWidget;

namespace pelmora {

class BrickWallArea;
class PictureSurface;
class AreaLabel;
class DealPanel;

// The window's drawing area and every element on it, where the layout puts
// them, with the board drawn on its surface: built once, placed anew for
// each size the area is given.
class GameArea {
public:
    // window: the one the area is the central widget of, which also filters
    // its events (a new size, another screen: Relayout); press: the board's
    // presses, as cells; afterBoard: what goes into the area right after the
    // board, in the order screen readers walk it (the words they are told).
    GameArea(QMainWindow* window, std::function<void(QPoint cell)> press,
             const std::function<void(QWidget* area)>& afterBoard);
    ~GameArea();

    // The elements by the names of the design.
    BrickWallArea* Area = nullptr;
    PictureSurface* GamePic = nullptr;
    AreaLabel* MessageLabel = nullptr;
    AreaLabel* ScoreLbl = nullptr;
    AreaLabel* HiScoreLbl = nullptr;
    PictureSurface* ChainPic = nullptr;
    AreaLabel* ChainLbl = nullptr;
    DealPanel* DealInfo = nullptr;
    PictureSurface* PicSur = nullptr;

    BoardView& Board() { return *board_; }
    const BoardView& Board() const { return *board_; }
    const WindowGeometry& Geometry() const { return geometry_; }
    // The falling chain caption's top, twips of the board's area.
    void PlaceCaption(double topTwips);
    // Every element placed anew for the area's size and the screen's
    // device pixel ratio, and the pictures drawn at the new size.
    void Relayout();

private:
    QMainWindow* window_;
    WindowGeometry geometry_;
    // Every element with its place in the design (the caption's as it
    // falls, the block sheet's sized by its picture), labels and surfaces
    // apart.
    std::vector<std::pair<PartLayout, AreaLabel*>> labels_;
    std::vector<std::pair<PartLayout, PictureSurface*>> surfaces_;
    void PlaceDealInfo();
    std::unique_ptr<BoardView> board_;
};

} // namespace pelmora
