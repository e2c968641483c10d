/*
 * Shows the saved results in a dialog with one tab for six colours and one for seven. ReadThenOpen
 * has the recorder load the records in the background, posts the result back and only then builds
 * the box. The constructor calls ModePage once for each tab; ModePage fills best_ and stats_,
 * which the constructor reads for the focus and the two accessors return. Tables are made empty,
 * then filled, then measured, and that order matters because they have no scroll bars of their
 * own.
 */
#include "RecordsBox.h"

#include "Settings.h"

#include "OwnLook.h"
#include "ShareChart.h"
#include "WindowTexts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pelmora {

namespace {

// Leaving out the editable flag keeps the cell read-only while it can still be selected. The cell
// has no owner until setItem gives it to a table.
QTableWidgetItem* TableCell(const QString& text, bool newest = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (newest) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setBackground(QColor(255, 244, 176));
    }
    return item;
}

// The scroll bars are off, so a caller has to run FitToContents once the cells are in, or rows may
// be cut off.
QTableWidget* Table(int rows, const QStringList& columns, const QString& name, QWidget* parent)
{
    auto* table = new QTableWidget(rows, int(columns.size()), parent);
    table->setHorizontalHeaderLabels(columns);
    table->setAccessibleName(name);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab then moves on to the next widget instead of stepping through every cell; the arrow keys
    // still move inside the table.
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

// Tall and wide enough for every row and column: the tables never scroll.
void FitToContents(QTableWidget* table)
{
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // Header, frame at top and bottom, then each row: a header of 24, a frame of 1 and ten rows of
    // 30 give 24 + 2 + 300 = 326.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    int width = 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    // The width is only a minimum, with 8 pixels to spare, so the layout may widen the table and
    // the last column stretches to fill it. The height is fixed.
    table->setMinimumWidth(width + 8);
    table->setFixedHeight(height);
}

} // namespace

RecordsBox::RecordsBox(const records::Records& shown, records::LoadResult how, std::optional<records::Game> newest,
                       int newestColorCount, const QDate& today, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RecordsBox"));
    setWindowTitle(wtexts::RecordsTitle);
    GiveOwnLook(this);

    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("RecordsTabs"));
    // Takes the place of newest on a tab whose colour count differs, so an equal game in the other
    // mode is never marked.
    const std::optional<records::Game> none;
    tabs->addTab(ModePage(shown.Mode(6), 6, newestColorCount == 6 ? newest : none), wtexts::RecordsTab6);
    tabs->addTab(ModePage(shown.Mode(7), 7, newestColorCount == 7 ? newest : none), wtexts::RecordsTab7);
    // Without a newest game the first tab opens, whatever newestColorCount holds.
    tabs->setCurrentIndex(newest && newestColorCount == 7 ? 1 : 0);
    // The tables scroll only where the screen has no room for them all (a
    // small screen at a large scale); the close button always shows.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("RecordsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(tabs);
    layout->addWidget(scroll);

    // Empty when there is no best for the day, which is shown as a dash and so stays distinct from
    // a score of 0.
    const std::optional<int> bestToday = shown.BestOn(today);
    // Each arg call fills the lowest-numbered marker left, so the calls must stay in this order:
    // current streak, longest streak, best of the day.
    auto* streak = new QLabel(wtexts::RecordsStreak.arg(shown.Streak(today))
                                  .arg(shown.LongestStreak())
                                  .arg(bestToday ? QString::number(*bestToday) : QStringLiteral("—")),
                              this);
    streak->setObjectName(QStringLiteral("RecordsStreak"));
    layout->addWidget(streak);

    QString note = wtexts::RecordsHiScoreNote;
    if (how == records::LoadResult::Newer)
        note = wtexts::RecordsNewer;
    else if (how == records::LoadResult::Unreadable)
        note = wtexts::RecordsUnreadable;
    auto* label = new QLabel(note, this);
    label->setObjectName(QStringLiteral("RecordsNote"));
    label->setWordWrap(true);
    layout->addWidget(label);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(wtexts::RecordsClose, QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("RecordsClose"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    tabs->currentWidget()->setFocus();
    // Indexed by tab here but by IndexOf in ModePage, so the order of the tabs must agree with
    // IndexOf.
    if (QTableWidget* current = best_[tabs->currentIndex()])
        current->setFocus();

    // As large as the tables want, within the screen's room (a frame and
    // a title bar kept free).
    const QSize wanted = tabs->sizeHint();
    QSize room = wanted;
    if (const QScreen* screen = parent ? parent->screen() : this->screen()) {
        // What the dialog needs besides the scroll area: the labels, the buttons, the margins and
        // the spacing.
        const QSize around = layout->sizeHint() - scroll->sizeHint();
        room = screen->availableGeometry().size() - QSize(16, 48) - around;
    }
    // A scroll area caps its own size hint, so the size is asked for as a minimum. With 900 x 700
    // wanted and 1328 x 620 of room it becomes 900 x 620. The lower limit of 120 x 80 is applied
    // last, so it holds even if the room comes out negative.
    scroll->setMinimumSize(wanted.boundedTo(room).expandedTo(QSize(120, 80)));
}

// The page is made without a parent; addTab takes ownership of it, and the tables go with it.
QWidget* RecordsBox::ModePage(const records::ModeRecords& mode, int colorCount,
                              const std::optional<records::Game>& newest)
{
    auto* page = new QWidget;
    // Side by side: the box stays low enough for a laptop screen at scale 2.
    auto* layout = new QHBoxLayout(page);
    const std::size_t index = records::Records::IndexOf(colorCount);

    // Only the games there are: a screen reader counts the rows. None yet
    // is said below the table.
    const int games = std::min<int>(records::KeptGames, int(mode.best.size()));
    QTableWidget* best = Table(games, wtexts::RecordsColumns, wtexts::RecordsBestName, page);
    best->setObjectName(QStringLiteral("RecordsBest%1").arg(colorCount));
    bool marked = false;
    for (int rank = 0; rank < games; ++rank) {
        const records::Game& game = mode.best[std::size_t(rank)];
        // Games are compared by value, so two equal ones could both match; marked lets only the
        // first be highlighted. A newest game outside the rows shown marks nothing.
        const bool isNewest = !marked && newest && game == *newest;
        marked = marked || isNewest;
        const QString date = QLocale(QLocale::Japanese).toString(game.finishedAt, QStringLiteral("yyyy-MM-dd HH:mm"));
        best->setItem(rank, 0, TableCell(QString::number(rank + 1), isNewest));
        const std::optional<int> percent = game.PercentOfPar();
        best->setItem(rank, 1, TableCell(QString::number(game.score), isNewest));
        best->setItem(rank, 2, TableCell(percent ? QStringLiteral("%1%").arg(*percent) : QStringLiteral("—"), isNewest));
        best->setItem(rank, 3, TableCell(QString::number(game.longestChain), isNewest));
        best->setItem(rank, 4, TableCell(isNewest ? date + wtexts::RecordsNewest : date, isNewest));
        best->setItem(rank, 5, TableCell(game.deal ? wtexts::RecordsDeal.arg(*game.deal) : QStringLiteral("—"), isNewest));
        if (isNewest)
            best->selectRow(rank);
    }
    // Each cell heard with its column's header, as a sighted player reads it.
    for (int row = 0; row < best->rowCount(); ++row)
        for (int column = 0; column < best->columnCount(); ++column)
            if (QTableWidgetItem* cell = best->item(row, column))
                cell->setData(Qt::AccessibleTextRole, wtexts::RecordsColumns[column] + QLatin1Char(' ') + cell->text());
    // Must follow the filling of the cells, since it measures their text.
    FitToContents(best);
    auto* bestColumn = new QVBoxLayout;
    bestColumn->addWidget(best, 0, Qt::AlignTop);
    if (games == 0) {
        auto* none = new QLabel(mode.assisted > 0 ? wtexts::RecordsOnlyAssisted.arg(mode.assisted)
                                                  : wtexts::RecordsNoGames,
                                page);
        none->setObjectName(QStringLiteral("RecordsNoGames%1").arg(colorCount));
        bestColumn->addWidget(none, 0, Qt::AlignTop);
    }
    bestColumn->addStretch();
    layout->addLayout(bestColumn);

    QTableWidget* stats = Table(int(wtexts::RecordsStatNames.size()), wtexts::RecordsStatsColumns,
                                wtexts::RecordsStatsName, page);
    stats->setObjectName(QStringLiteral("RecordsStats%1").arg(colorCount));
    // The check avoids dividing by zero, and the cast keeps the fraction until rounding: a sum of
    // 1000 over 3 games shows 333.
    const QString average = mode.finished > 0 ? QString::number(double(mode.scoreSum) / mode.finished, 'f', 0)
                                              : QStringLiteral("—");
    // Divided by withPar, not by finished: a sum of 250 over 3 shows 83%.
    const QString percent = mode.withPar > 0
        ? QStringLiteral("%1%").arg(QString::number(double(mode.percentSum) / mode.withPar, 'f', 0))
        : QStringLiteral("—");
    // Paired with RecordsStatNames by position, and the table has one row for each name, so both
    // lists must keep the same order and length.
    const QStringList values{QString::number(mode.started),   QString::number(mode.finished),
                             QString::number(mode.abandoned), QString::number(mode.bestScore),
                             average,                         QString::number(mode.longestChain),
                             QString::number(mode.assisted),  percent};
    for (int row = 0; row < int(values.size()); ++row) {
        stats->setItem(row, 0, TableCell(wtexts::RecordsStatNames[row]));
        QTableWidgetItem* value = TableCell(values[row]);
        // Heard as label and value.
        value->setData(Qt::AccessibleTextRole, wtexts::RecordsStatNames[row] + QLatin1Char(' ') + values[row]);
        stats->setItem(row, 1, value);
    }
    FitToContents(stats);
    // Below the statistics, the last games at a glance, and the same in
    // words, which a screen reader hears as the chart's description.
    auto* statsColumn = new QVBoxLayout;
    statsColumn->addWidget(stats, 0, Qt::AlignTop);
    auto* chart = new ShareChart(mode.recent, page);
    chart->setObjectName(QStringLiteral("RecordsChart%1").arg(colorCount));
    statsColumn->addWidget(chart);
    auto* words = new QLabel(ShareChart::WordsOf(records::HistoryOf(mode.recent)), page);
    words->setObjectName(QStringLiteral("RecordsChartWords%1").arg(colorCount));
    words->setWordWrap(true);
    statsColumn->addWidget(words);
    statsColumn->addStretch();
    layout->addLayout(statsColumn);
    best_[index] = best;
    stats_[index] = stats;
    return page;
}

QTableWidget* RecordsBox::BestTable(int colorCount) const { return best_[records::Records::IndexOf(colorCount)]; }
QTableWidget* RecordsBox::StatsTable(int colorCount) const { return stats_[records::Records::IndexOf(colorCount)]; }

// Returns before the box exists. The recorder is captured by reference and parent as a bare
// pointer, so the recorder must outlive the posted call.
void RecordsBox::ReadThenOpen(const records::GameRecorder& recorder, const QDate& today, ThreadRelay::Post post,
                              QWidget* parent, std::function<bool()> read)
{
    // One second more than PlayLockWait, so a wait of that full length still fits within the
    // limit.
    recorder.LoadInBackground(
        settings::PlayLockWait + std::chrono::seconds(1),
        [post = std::move(post), parent, read = std::move(read), &recorder, today](records::Records shown,
                                                                              records::LoadResult how) {
            // The records are moved into the posted call because the loading callback's own copy
            // is gone by the time it runs.
            post([parent, read, &recorder, today, shown = std::move(shown), how] {
                // Asked before parent or the recorder is used; on false no box is made.
                if (!read())
                    return;
                // The last game is looked up now, while shown was read earlier; a game finished in
                // between matches no row and stays unmarked.
                auto* box = new RecordsBox(shown, how, recorder.LastFinished(), recorder.LastFinishedColorCount(), today,
                                           parent);
                // Nothing keeps the pointer, and open returns at once, so the box deletes itself
                // when closed.
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            });
        });
}

} // namespace pelmora
