#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "ParSearch.h"

#include <cstdio>

namespace pelmora {

namespace {

// What a command line that asks for nothing special ends with: the
// conventional code for a usage error.
constexpr int UsageError = 2;

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// A deal, its par and the par's presses, for scripts and tests: the board
// row by row (column 1 first) as colour indices, then the par, then the
// hundred cells in clearing order as column,row.
QString ParReport(DealNumber deal, int colours)
{
    const DealtBoard board = BoardOfDeal(deal, colours);
    QString text = QStringLiteral("deal %1 colours %2\n").arg(deal).arg(colours);
    for (int row = 0; row < rules::BoardSize; ++row) {
        for (int column = 0; column < rules::BoardSize; ++column)
            text += QChar('0' + board[std::size_t(column)][std::size_t(row)]);
        text += '\n';
    }
    const SearchResult par = FindPar(deal, colours);
    text += QStringLiteral("par %1\npath").arg(par.score);
    for (const Cell& cell : par.path)
        text += QStringLiteral(" %1,%2").arg(cell.column).arg(cell.row);
    return text + '\n';
}

// "--daily 2026-12-01" and "--daily=2026-12-01" name a day; "--daily"
// alone is today. The date comes out of the arguments, which the parser
// then reads as the plain option; *date is the text of the one named (a
// second one names a second day: the option is counted twice either way).
QStringList TakeDailyDate(QStringList arguments, QString* date)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        for (const QString& spelling : {QStringLiteral("--daily"), QStringLiteral("-daily")}) {
            if (argument.startsWith(spelling + '=')) {
                *date = argument.mid(spelling.size() + 1);
                arguments[i] = spelling;
            } else if (argument == spelling && i + 1 < arguments.size() && !arguments[i + 1].startsWith('-')) {
                *date = arguments.takeAt(i + 1);
            }
        }
    }
    return arguments;
}

} // namespace

int HandleCommandLine(int argc, char** argv, StartChoice* choice)
{
    if (argc <= 1)
        return -1;
    // A core application gives the parser the program's name and version
    // without touching a display; it is gone before the game's own starts.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pelmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));

    QCommandLineParser parser;
    // "-platform xcb" is one (unknown) option, as Qt programs spell theirs,
    // not eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("A block puzzle: clear a board of coloured blocks in long same-colour chains."));
    // Qt's own help option would also offer Qt's options, which the game
    // does not take; these two are the only ones.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    const QCommandLineOption deal(QStringLiteral("deal"), QStringLiteral("Starts with deal NUMBER (up to ten digits)."),
                                  QStringLiteral("NUMBER"));
    const QCommandLineOption colours(QStringLiteral("colours"),
                                     QStringLiteral("The deal's colours, 6 or 7, for this run (default: the mode "
                                                    "chosen in the game menu; 6 for --par)."),
                                     QStringLiteral("6|7"));
    const QCommandLineOption daily(QStringLiteral("daily"),
                                   QStringLiteral("Starts with today's deal; --daily YYYY-MM-DD with an earlier "
                                                  "day's (the day's own board, played late: no streak)."));
    const QCommandLineOption par(QStringLiteral("par"),
                                 QStringLiteral("Prints deal NUMBER's board, its best found score and the presses "
                                                "that score it, without opening a window."),
                                 QStringLiteral("NUMBER"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(deal);
    parser.addOption(colours);
    parser.addOption(daily);
    parser.addOption(par);

    const QString program = QStringLiteral("pelmora");
    const QString hint = QStringLiteral("Try '%1 --help' for more information.\n").arg(program);
    QString dailyDate;
    if (!parser.parse(TakeDailyDate(QCoreApplication::arguments(), &dailyDate))) {
        Print(stderr, program + QStringLiteral(": ") + parser.errorText() + '\n' + hint);
        return UsageError;
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout, QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n');
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Print(stderr, program + QStringLiteral(": unexpected argument '") + parser.positionalArguments().constFirst()
                          + QStringLiteral("'\n") + hint);
        return UsageError;
    }
    const auto usage = [&](const QString& what) {
        Print(stderr, program + QStringLiteral(": ") + what + '\n' + hint);
        return UsageError;
    };
    // An option given twice, or two that cannot both be done, is a mistake
    // to point out rather than a choice to make for the player.
    const QStringList given = parser.optionNames();
    for (const QCommandLineOption* once : {&deal, &colours, &daily, &par}) {
        const QString name = once->names().constFirst();
        if (given.count(name) > 1)
            return usage(QStringLiteral("--%1 is given more than once").arg(name));
    }
    if (parser.isSet(par) && (parser.isSet(deal) || parser.isSet(daily)))
        return usage(QStringLiteral("--par prints a deal and starts none: not with --%1")
                         .arg(parser.isSet(deal) ? QStringLiteral("deal") : QStringLiteral("daily")));
    StartChoice chosen;
    if (parser.isSet(colours)) {
        const QString value = parser.value(colours);
        if (value != QStringLiteral("6") && value != QStringLiteral("7"))
            return usage(QStringLiteral("--colours takes 6 or 7, not '%1'").arg(value));
        chosen.colours = value.toInt();
    }
    for (const QCommandLineOption* numbered : {&deal, &par}) {
        if (!parser.isSet(*numbered))
            continue;
        const QString value = parser.value(*numbered);
        const std::optional<DealNumber> number = ParseDealNumber(value.toStdString());
        if (!number)
            return usage(QStringLiteral("a deal number is up to ten digits, not '%1'").arg(value));
        if (numbered == &par) {
            Print(stdout, ParReport(*number, chosen.colours.value_or(6)));
            return 0;
        }
        chosen.deal = number;
    }
    chosen.daily = parser.isSet(daily);
    if (!dailyDate.isNull()) {
        const std::optional<Day> day = ParseDay(dailyDate.toStdString());
        if (!day)
            return usage(QStringLiteral("--daily takes a date as YYYY-MM-DD, not '%1'").arg(dailyDate));
        if (SystemClock().Today() < *day)
            return usage(QStringLiteral("%1 is after today: its deal is not out yet").arg(dailyDate));
        chosen.day = day;
    }
    if (chosen.daily && chosen.deal)
        return usage(QStringLiteral("--daily and --deal choose two deals"));
    if (chosen.daily && chosen.colours && *chosen.colours != DailyColours)
        return usage(QStringLiteral("a day's deal has %1 colours").arg(DailyColours));
    if (choice)
        *choice = chosen;
    return -1;
}

} // namespace pelmora
