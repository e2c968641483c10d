// Deals by number, the day's deal, the par, the hint and the shared line.

#include "TarvikFrm.h"

#include "MessageBox.h"
#include "WindowTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>

#include <future>
#include <thread>

namespace pelmora {

namespace {

// How long the end of a game waits for a par still being searched for:
// longer than the search takes here at its worst, short enough not to be
// felt where it does not come in time.
constexpr auto ParWaitAtEnd = std::chrono::milliseconds(300);

int PercentOf(int score, int par) { return par > 0 ? static_cast<int>((score * 100LL + par / 2) / par) : 0; }

} // namespace

void TarvikFrm::StartAs(std::optional<DealNumber> deal, bool daily, std::optional<int> colours)
{
    if (daily)
        TodaysDeal_Click();
    else if (deal)
        PlayDeal(*deal, colours.value_or(core_.GetColorCount()));
    else if (colours)
        ChangeColorCount(*colours);
}

void TarvikFrm::PlayDeal(DealNumber deal, int colours)
{
    if (CommandsHeld())
        return;
    core_.StartDeal(deal, colours);
    StoreChangedFields();
}

void TarvikFrm::DealByNumber_Click()
{
    if (CommandsHeld())
        return;
    const std::optional<QString> text = MessageBox::AskText(this, wtexts::DealByNumberPrompt, wtexts::DealByNumberTitle);
    if (!text)
        return;
    const std::optional<DealNumber> deal = ParseDealNumber(text->trimmed().toStdString());
    if (!deal) {
        ShowBox(wtexts::DealByNumberBad, wtexts::DealByNumberTitle, MessageBox::Information);
        return;
    }
    PlayDeal(*deal, core_.GetColorCount());
}

void TarvikFrm::TodaysDeal_Click()
{
    if (CommandsHeld())
        return;
    const QDate today = QDate::currentDate();
    pendingDaily_ = today;
    PlayDeal(DailyDealNumber(today.year(), today.month(), today.day()), DailyColours);
    pendingDaily_.reset();
}

void TarvikFrm::Hint_Click()
{
    if (CommandsHeld() || !core_.IsPlaying())
        return;
    // The found path, where the game has followed it so far; from anywhere
    // else a short search of its own.
    std::vector<Cell> played;
    for (int column = 1; column <= rules::BoardSize; ++column)
        for (int row = 1; row <= rules::BoardSize; ++row)
            if (core_.GetCell(column, row) == rules::EmptyCell)
                played.push_back({column, row});
    std::optional<Cell> next;
    const int cleared = core_.GetClearedCount();
    if (par_ && int(par_->path.size()) > cleared) {
        std::vector<Cell> prefix(par_->path.begin(), par_->path.begin() + cleared);
        std::sort(prefix.begin(), prefix.end(), [](Cell a, Cell b) {
            return a.column != b.column ? a.column < b.column : a.row < b.row;
        });
        const bool sameCells = prefix == played;
        const Cell& last = cleared > 0 ? par_->path[std::size_t(cleared - 1)] : Cell{};
        const bool sameChain = cleared == 0
            || core_.GetChainColor() == dealt_[std::size_t(last.column - 1)][std::size_t(last.row - 1)];
        if (sameCells && sameChain)
            next = par_->path[std::size_t(cleared)];
    }
    if (!next) {
        Position from;
        from.board = dealt_;
        from.colours = core_.GetColorCount();
        // The order matters only for the chain in progress: the cells of
        // the chain's colour come last, as many as its length, after one
        // of another colour (earlier cells of its colour go first).
        std::vector<Cell> others, chain;
        for (const Cell& cell : played)
            (from.board[std::size_t(cell.column - 1)][std::size_t(cell.row - 1)] == core_.GetChainColor() ? chain
                                                                                                      : others)
                .push_back(cell);
        const auto inChain = std::ptrdiff_t(std::min<std::size_t>(chain.size(), std::size_t(core_.GetChainLength())));
        from.cleared.assign(chain.begin(), chain.end() - inChain);
        from.cleared.insert(from.cleared.end(), others.begin(), others.end());
        from.cleared.insert(from.cleared.end(), chain.end() - inChain, chain.end());
        const SearchResult found = SearchBest(from, HintEffort);
        if (found.path.empty())
            return;
        next = found.path.front();
    }
    core_.MarkAssisted();
    board_->MoveCursorTo(next->column, next->row);
    spoken_->Speak(wtexts::SpokenHint.arg(wtexts::ColourName(core_.GetCell(next->column, next->row), QString()))
                       .arg(next->column)
                       .arg(next->row));
}

void TarvikFrm::Share_Click()
{
    if (CommandsHeld())
        return;
    const QString line = ShareLine();
    if (!line.isEmpty())
        QGuiApplication::clipboard()->setText(line);
}

std::optional<int> TarvikFrm::Par() const
{
    return par_ ? std::optional(par_->score) : std::nullopt;
}

QString TarvikFrm::ShareLine() const
{
    if (!finished_ || !par_)
        return {};
    const QLocale english(QLocale::English);
    const QString deal = daily_ ? wtexts::ShareDaily.arg(daily_->toString(Qt::ISODate))
                                : wtexts::ShareNumbered.arg(finished_->deal).arg(finished_->colorCount);
    return wtexts::ShareLine.arg(deal, english.toString(finished_->score))
        .arg(PercentOf(finished_->score, par_->score));
}

QString TarvikFrm::DealText() const { return dealLabel_ ? dealLabel_->text() : QString(); }

void TarvikFrm::ShowDealLabel()
{
    if (!dealLabel_) {
        dealLabel_ = new QLabel(menuBar());
        dealLabel_->setObjectName(QStringLiteral("DealLabel"));
        dealLabel_->setAccessibleName(wtexts::DealLabelName);
        dealLabel_->setContentsMargins(8, 0, 8, 0);
        menuBar()->setCornerWidget(dealLabel_, Qt::TopRightCorner);
    }
    QString text = daily_ ? wtexts::DailyLabel.arg(daily_->toString(Qt::ISODate)).arg(core_.GetColorCount())
                          : wtexts::DealLabel.arg(core_.GetDealNumber()).arg(core_.GetColorCount());
    if (finished_ && par_) {
        text += wtexts::ParLabel.arg(finished_->score).arg(par_->score).arg(PercentOf(finished_->score, par_->score));
        if (finished_->score > par_->score)
            text += wtexts::ParBeatenLabel;
    }
    dealLabel_->setText(text);
    dealLabel_->show();
}

QString TarvikFrm::EndWords() const
{
    if (!finished_ || !par_)
        return {};
    QString words = wtexts::SpokenPar.arg(par_->score).arg(PercentOf(finished_->score, par_->score));
    if (finished_->score > par_->score)
        words += wtexts::SpokenParBeaten;
    return words;
}

void TarvikFrm::StopParSearch()
{
    // The search looks at its stop between two presses' worth of work:
    // well under a millisecond, so the wait is short.
    if (parStop_)
        *parStop_ = true;
    if (parThread_.joinable())
        parThread_.join();
}

void TarvikFrm::FindParInBackground()
{
    StopParSearch();
    parStop_ = std::make_shared<std::atomic<bool>>(false);
    auto promise = std::make_shared<std::promise<SearchResult>>();
    parSearch_ = promise->get_future().share();
    const Position start{dealt_, core_.GetColorCount(), {}};
    parThread_ = std::thread([start, stop = parStop_, game = gameSerial_, post = relay_.Poster(), promise, this] {
        SearchResult found = SearchBest(start, ParEffort, stop.get());
        promise->set_value(found);
        if (!found.stopped)
            post([this, game, found = std::move(found)] { ParFound(game, found); });
    });
}

void TarvikFrm::ParFound(unsigned long long game, const SearchResult& found)
{
    if (game != gameSerial_ || par_)
        return;
    par_ = found;
    if (finished_) { // the game ended before the par was found
        ShowDealLabel();
        spoken_->Speak(EndWords());
    }
}

// The rules' word on a game's life: kept in the records, and a deal said.
void TarvikFrm::GameDealt(int colorCount, DealNumber deal)
{
    ++gameSerial_;
    par_.reset();
    finished_.reset();
    daily_ = pendingDaily_;
    // The board as dealt, for the searches: the deal's own, as the rules drew it.
    for (int column = 1; column <= rules::BoardSize; ++column)
        for (int row = 1; row <= rules::BoardSize; ++row)
            dealt_[std::size_t(column - 1)][std::size_t(row - 1)] = static_cast<std::int8_t>(core_.GetCell(column, row));
    recorder_.GameDealt(colorCount, deal);
    ShowDealLabel();
    spoken_->Speak(daily_ ? wtexts::SpokenDaily.arg(daily_->toString(QStringLiteral("M月d日"))).arg(colorCount)
                          : wtexts::SpokenDeal.arg(colorCount).arg(deal));
    FindParInBackground();
}

void TarvikFrm::GameFinished(const GameSummary& game)
{
    // The par belongs in the record. A game quicker than the search (a
    // script, a slow machine) waits for it a moment, no longer: the game is
    // recorded now, whatever happens next, with the par when it is known.
    if (!par_ && parSearch_.valid() && parSearch_.wait_for(ParWaitAtEnd) == std::future_status::ready
        && !parSearch_.get().stopped)
        par_ = parSearch_.get();
    finished_ = game;
    const bool dailyOnItsDay = daily_ && *daily_ == QDate::currentDate();
    recorder_.GameFinishedWithPar(game, par_ ? par_->score : 0, dailyOnItsDay ? daily_ : std::nullopt);
    ShowDealLabel();
    spoken_->SetEndWords(EndWords());
}

void TarvikFrm::GameAbandoned(const GameSummary& game)
{
    if (parStop_)
        *parStop_ = true; // joined at the next deal or the end
    recorder_.GameAbandoned(game);
}

} // namespace pelmora
