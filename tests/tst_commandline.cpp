// The real executable's command line, run with no display at all: --help
// and --version print and succeed, anything else is a usage error, and none
// of them gets as far as needing a window.

#include "ParSearch.h"
#include "Replay.h"
#include "PrivateHome.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelmora;

namespace {

// Runs the built program as a child process and compares its exit code, standard output and
// standard error with what is expected. The table-driven test starts it once for each row, with no
// display variables set, and checks both streams. The other test reads the report of --par piece
// by piece and checks it against BoardOfDeal and ScoreOfPresses, called in the test's own process.
// Each run has its own process object and temporary home, so nothing carries over between runs.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // QtTest finds this by its _data name and runs options() once for each row added here. The
    // column names and types must match the QFETCH lines there, or the fetch fails at run time.
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // stdout must contain this
        QTest::addColumn<QString>("err"); // stderr must be exactly this

        const QString version = QStringLiteral("Pelmora " PELMORA_VERSION "\n");
        const QString hint = QStringLiteral("Try 'pelmora --help' for more information.\n");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
        // Only an option's name is looked for, so the help text can be reworded without breaking
        // these two rows.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("--version") << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("--help") << QString();
        QTest::newRow("unknown long") << QStringList{"--fullscreen"} << 2 << QString()
                                      << QStringLiteral("pelmora: Unknown option 'fullscreen'.\n") + hint;
        QTest::newRow("unknown short") << QStringList{"-x"} << 2 << QString()
                                       << QStringLiteral("pelmora: Unknown option 'x'.\n") + hint;
        // A Qt GUI application object would take -platform and its value for itself. The row
        // expects the option to be refused by name, with no second complaint about xcb.
        QTest::newRow("Qt's own option") << QStringList{"-platform", "xcb"} << 2 << QString()
                                         << QStringLiteral("pelmora: Unknown option 'platform'.\n") + hint;
        // QCommandLineParser's own help option brings --help-all with it, so this row holds the
        // program to refusing it.
        QTest::newRow("--help-all") << QStringList{"--help-all"} << 2 << QString()
                                    << QStringLiteral("pelmora: Unknown option 'help-all'.\n") + hint;
        QTest::newRow("an argument") << QStringList{"game.ini"} << 2 << QString()
                                     << QStringLiteral("pelmora: unexpected argument 'game.ini'\n") + hint;
        // A deal's par, printed without a window; bad numbers and modes.
        QTest::newRow("--par") << QStringList{"--par", "1234567890"} << 0
                               << QStringLiteral("deal 1234567890 colours 6\n1215210342\n3135000445\n") << QString();
        // Only the header and the board's top row are given: the output has to contain this text,
        // and what follows it is not compared here.
        QTest::newRow("--par in 7 colours") << QStringList{"--colours", "7", "--par", "42"} << 0
                                            << QStringLiteral("deal 42 colours 7\n5165321605\n") << QString();
        QTest::newRow("eleven digits") << QStringList{"--par", "12345678901"} << 2 << QString()
                                       << QStringLiteral("pelmora: a deal number is up to ten digits, not "
                                                         "'12345678901'\n") + hint;
        QTest::newRow("not a number") << QStringList{"--deal", "abc"} << 2 << QString()
                                      << QStringLiteral("pelmora: a deal number is up to ten digits, not 'abc'\n")
                + hint;
        QTest::newRow("8 colours") << QStringList{"--deal", "1", "--colours", "8"} << 2 << QString()
                                   << QStringLiteral("pelmora: --colours takes 6 or 7, not '8'\n") + hint;
        QTest::newRow("two deals") << QStringList{"--daily", "--deal", "5"} << 2 << QString()
                                   << QStringLiteral("pelmora: --daily and --deal choose two deals\n") + hint;
        QTest::newRow("today's deal in 7 colours") << QStringList{"--daily", "--colours", "7"} << 2 << QString()
                                                   << QStringLiteral("pelmora: a day's deal has 6 colours\n") + hint;
        // An option twice, or two that cannot go together, is never
        // settled by picking one.
        const struct {
            const char* name;
            // Some rows break two rules at once to pin which message wins. "--par x --par 5" must
            // report the repeat and not the bad 'x', so repeats are looked for before values are
            // judged.
            QStringList arguments;
            // Without the "pelmora: " prefix, the line end and the hint, which the loop below
            // adds.
            QString error;
        } contradictions[] = {
            {"--par twice", {"--par", "x", "--par", "5"}, "--par is given more than once"},
            {"--deal twice", {"--deal", "x", "--deal", "5"}, "--deal is given more than once"},
            {"--deal twice, both good", {"--deal", "5", "--deal", "5"}, "--deal is given more than once"},
            {"--colours twice", {"--colours", "9", "--colours", "6"}, "--colours is given more than once"},
            {"--daily twice", {"--daily", "--daily"}, "--daily is given more than once"},
            {"--daily with two days", {"--daily", "2026-12-01", "--daily=2026-12-02"}, "--daily is given more than once"},
            {"a day in 7 colours", {"--colours", "7", "--daily=2026-12-01"}, "a day's deal has 6 colours"},
            {"a day after today", {"--daily", "9999-12-31"}, "9999-12-31 is after today: its deal is not out yet"},
            {"a day the calendar lacks", {"--daily", "2026-02-29"},
             "--daily takes a date as YYYY-MM-DD, not '2026-02-29'"},
            {"a date as digits", {"--daily=20261201"}, "--daily takes a date as YYYY-MM-DD, not '20261201'"},
            {"a day and a deal", {"--daily", "2026-12-01", "--deal", "5"}, "--daily and --deal choose two deals"},
            {"--par and --daily", {"--par", "5", "--daily"}, "--par prints a deal and starts none: not with --daily"},
            {"--par and --deal", {"--par", "5", "--deal", "7"}, "--par prints a deal and starts none: not with --deal"},
            {"--daily, --colours and --par", {"--daily", "--colours", "7", "--par", "5"},
             "--par prints a deal and starts none: not with --daily"},
        };
        for (const auto& c : contradictions)
            QTest::newRow(c.name) << c.arguments << 2 << QString()
                                  << QStringLiteral("pelmora: ") + c.error + '\n' + hint;
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QProcess game;
        QTemporaryDir home;
        QProcessEnvironment env = testing::PrivateHome(home.path());
        // QT_QPA_PLATFORM goes too: a value such as offscreen would let a window be created with
        // no display, and the run would no longer show that none is needed.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        testing::StartRealGame(game, env, arguments);
        QVERIFY(game.waitForFinished(10000));
        // An exit code means something only after a normal exit, so a crash has to be ruled out
        // before the code is compared.
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        const QString stdoutText = QString::fromLocal8Bit(game.readAllStandardOutput());
        const QString stderrText = QString::fromLocal8Bit(game.readAllStandardError());
        QCOMPARE(stderrText, err);
        QCOMPARE(game.exitCode(), exitCode);
        // Every string contains the empty one, so a contains() check would pass whatever was
        // printed; an empty expectation is compared exactly instead.
        if (out.isEmpty())
            QCOMPARE(stdoutText, QString());
        else
            QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
        // The version rows must print their line and nothing more. constFirst() needs a non-empty
        // list, so a row without arguments cannot be added as things stand.
        if (arguments.constFirst().startsWith("--v") || arguments.constFirst() == "-v")
            QCOMPARE(stdoutText, out);
    }

    // What --par prints, read as a script would: the board is the deal's,
    // and the path is legal by the rules and scores exactly the par.
    void parReportIsExactAndPlayable()
    {
        QProcess game;
        QTemporaryDir home;
        testing::StartRealGame(game, testing::PrivateHome(home.path()), {"--par", "20261214"});
        QVERIFY(game.waitForFinished(20000));
        QCOMPARE(game.exitCode(), 0);
        const QStringList lines = QString::fromLatin1(game.readAllStandardOutput()).split('\n');
        // Header at 0, board rows at 1 to 10, par at 11, path at 12 and the empty tail at 13. The
        // fixed indexes below rely on this count.
        QCOMPARE(lines.size(), 14); // the last one empty: every line ends
        QCOMPARE(lines[0], QStringLiteral("deal 20261214 colours 6"));
        const DealtBoard board = BoardOfDeal(20261214, 6);
        for (int row = 0; row < 10; ++row) {
            QString expected;
            // The board is indexed column first, from zero, while the report prints row by row, so
            // each line takes one cell from every column. A colour is one digit: 3 becomes '3'.
            for (int column = 0; column < 10; ++column)
                expected += QChar('0' + board[std::size_t(column)][std::size_t(row)]);
            QCOMPARE(lines[1 + row], expected);
        }
        QVERIFY(lines[11].startsWith(QStringLiteral("par ")));
        const int par = lines[11].mid(4).toInt();
        QVERIFY(lines[12].startsWith(QStringLiteral("path ")));
        std::vector<Cell> path;
        // "path 1,1 1,2" gives the pieces "1,1" and "1,2", each a column and a row counted from 1.
        // A doubled or trailing space leaves an empty piece, which splits into one part and fails
        // the size check.
        for (const QString& cell : lines[12].mid(5).split(' ')) {
            const QStringList parts = cell.split(',');
            QCOMPARE(parts.size(), 2);
            path.push_back({parts[0].toInt(), parts[1].toInt()});
        }
        // ScoreOfPresses also scores a game that is only begun, so the length needs a check of its
        // own.
        QCOMPARE(int(path.size()), 100);
        // A press the rules refuse makes the score -1, so matching a positive par also shows that
        // every press was legal.
        QCOMPARE(ScoreOfPresses(board, path), par);
        QCOMPARE(lines[13], QString());
    }
};

} // namespace

// Creates a QCoreApplication, enough for QProcess, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
