/*
 * Presents a painted board to screen readers as a table of cells, and gives an announcer widget
 * the notification role. Registration records a widget in one shared list and installs a factory;
 * when Qt asks for that widget's interface, the factory finds it in the list and builds the
 * matching kind. The board's interface creates cell interfaces on first request and deletes them
 * with itself. Cells keep only their place: what they report is asked of the BoardSource through
 * the table at each call. Columns and rows count from 1 towards BoardSource and CellName, but from
 * 0 in Qt's table calls.
 */
#include "BoardAccessible.h"

#include "GameRules.h"
#include "BoardTexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

namespace pelmora {

namespace {

constexpr int Size = rules::BoardSize;

// The widgets made accessible here, each with what it is: the factory
// below knows them by this, not by a name.
struct Made {
    // Becomes null when the widget is destroyed, so a later object at the same address is not
    // taken for it.
    QPointer<QObject> widget;
    BoardSource* source; // null for an announcer
};
std::vector<Made>& MadeWidgets()
{
    static std::vector<Made> made;
    return made;
}
// The result points into the vector and holds only until the next Add, which may erase or
// reallocate entries.
const Made* Find(const QObject* object)
{
    for (const Made& m : MadeWidgets())
        if (m.widget == object)
            return &m;
    return nullptr;
}
void Add(QObject* widget, BoardSource* source)
{
    auto& made = MadeWidgets();
    // Entries of destroyed widgets are dropped here, so the list does not grow as boards come and
    // go.
    std::erase_if(made, [](const Made& m) { return m.widget.isNull(); });
    made.push_back({widget, source});
}

class BoardAccessible;

// One cell: its name, place and press action. It tells its row and column
// only through the table (cellAt) and its name, not as a table cell
// interface: a screen reader that knows a cell's row reads the whole row
// aloud at each move to another one (Orca does, in every GUI table), where a
// player wants just the cell the cursor is on.
class CellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellAccessible(BoardAccessible* table, int column, int row) : table_(table), column_(column), row_(row) {}

    bool isValid() const override;
    // A cell has no QObject of its own, so Qt can reach it only through the id that
    // BoardAccessible::Cell registers.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base, and a plain this turned into
        // void* would point at the first.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    int columnIndex() const { return column_ - 1; }
    int rowIndex() const { return row_ - 1; }

    // Action.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Not owned. The table deletes its cells in its destructor, so this pointer outlives their use
    // of it.
    BoardAccessible* table_;
    int column_, row_;
};

class BoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    BoardAccessible(QWidget* board, BoardSource* source) : QAccessibleWidget(board, QAccessible::Table), source_(source) {}
    ~BoardAccessible() override
    {
        // An id of 0 marks a cell nobody asked for. The others must go now, as they point back to
        // this table.
        for (QAccessible::Id id : cells_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    // Null once the board widget is gone, so callers check it before use. The source itself is not
    // watched and has to live as long as the board.
    BoardSource* frame() const { return isValid() ? source_ : nullptr; }
    QWidget* board() const { return widget(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return wtexts::BoardName;
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return Size * Size; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= Size * Size)
            return nullptr;
        // Cells are numbered row by row: index Size + 2 gives column 3, row 2. indexOfChild is the
        // inverse.
        return Cell(index % Size + 1, index / Size + 1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* cell = dynamic_cast<const CellAccessible*>(child);
        return cell ? cell->rowIndex() * Size + cell->columnIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = board()->mapFromGlobal(QPoint(x, y));
        BoardSource* f = frame();
        if (!f || !board()->rect().contains(p))
            return nullptr;
        const QPoint cell = f->CellAt(QPointF(p) + QPointF(0.5, 0.5)); // the pixel's middle
        // A column of 0 or less from CellAt means the point lies on the board but in no cell.
        return cell.x() > 0 ? Cell(cell.x(), cell.y()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        BoardSource* f = frame();
        return f && f->CursorShown() && board()->hasFocus() ? Cell(f->CursorColumn(), f->CursorRow()) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Qt passes row first and from 0, Cell takes column first and from 1: cellAt(0, 2) becomes
        // Cell(3, 1).
        return row >= 0 && row < Size && column >= 0 && column < Size ? Cell(column + 1, row + 1) : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return QString::number(column + 1); }
    QString rowDescription(int row) const override { return QString::number(row + 1); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Size; }
    int rowCount() const override { return Size; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // Makes the cell's interface once and returns the same one afterwards. The place is not
    // checked here, so callers must pass 1 to Size for both.
    QAccessibleInterface* Cell(int column, int row) const
    {
        QAccessible::Id& id = cells_[static_cast<std::size_t>((row - 1) * Size + column - 1)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new CellAccessible(const_cast<BoardAccessible*>(this), column, row));
        return QAccessible::accessibleInterface(id);
    }

private:
    BoardSource* source_;
    mutable std::array<QAccessible::Id, Size * Size> cells_{};
};

bool CellAccessible::isValid() const { return table_->isValid() && table_->frame(); }
QWindow* CellAccessible::window() const { return table_->window(); }
QAccessibleInterface* CellAccessible::parent() const { return table_; }

QString CellAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return {};
    BoardSource* f = table_->frame();
    if (!f)
        return CellName(column_, row_, -1);
    // Only the cell under the cursor passes on ClearedUnderCursor; others pass -1 and are never
    // named as just cleared.
    const bool underCursor = f->CursorShown() && f->CursorColumn() == column_ && f->CursorRow() == row_;
    return CellName(column_, row_, f->ShownCell(column_, row_), underCursor ? f->ClearedUnderCursor() : -1);
}

QRect CellAccessible::rect() const
{
    BoardSource* f = table_->frame();
    if (!f)
        return {};
    return f->CellRect(column_, row_).translated(table_->board()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State s;
    s.focusable = true;
    // Same condition as focusChild, so the table and its cells agree on where the focus is.
    if (BoardSource* f = table_->frame())
        s.focused = f->CursorShown() && f->CursorColumn() == column_ && f->CursorRow() == row_
                    && table_->board()->hasFocus();
    return s;
}

// The press is carried out after the call returns: the press that ends a
// game opens a box, and a screen reader's call must not wait on it.
void CellAccessible::doAction(const QString& name)
{
    if (name != pressAction())
        return;
    if (BoardSource* f = table_->frame())
        QMetaObject::invokeMethod(
            table_->board(), [f, column = column_, row = row_] { f->PressCellLikeAClick(column, row); },
            Qt::QueuedConnection);
}

QAccessibleInterface* BoardFactory(const QString&, QObject* object)
{
    // Null leaves the object to Qt's other factories. The type check also makes the cast to
    // QWidget below valid.
    if (!object || !object->isWidgetType())
        return nullptr;
    const Made* made = Find(object);
    if (!made)
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (made->source)
        return new BoardAccessible(widget, made->source);
    return new QAccessibleWidget(widget, QAccessible::Notification);
}

void InstallFactory()
{
    // The static's initialiser runs once, so the factory is installed a single time however many
    // widgets are registered.
    static const bool installed = [] {
        QAccessible::installFactory(BoardFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

// Call this before anything asks for the board's interface, since Qt keeps the first one it makes
// for an object. The source must not be null, or the factory would build an announcer.
void MakeBoardAccessible(QWidget* board, BoardSource* source)
{
    InstallFactory();
    Add(board, source);
}

void MakeAnnouncer(QWidget* announcer)
{
    InstallFactory();
    Add(announcer, nullptr);
}

// A negative colour means no stone colour to name. With colour -1 and justCleared 2 the text is
// JustClearedCell filled with the name of colour 2; with colour 3, justCleared is ignored.
QString CellName(int column, int row, int colour, int justCleared)
{
    const QString shown = colour < 0 && justCleared >= 0
        ? wtexts::JustClearedCell.arg(wtexts::ColourName(justCleared, QString()))
        : wtexts::ColourName(colour, wtexts::ClearedCell);
    // Each arg fills the lowest-numbered marker left, so this order has to match the markers in
    // the text.
    return wtexts::CellName.arg(shown).arg(column).arg(row);
}

} // namespace pelmora
