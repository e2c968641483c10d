// A whole game played with the keyboard alone under Debian's Orca, in a
// private session with AT-SPI on and a tiling window manager (Orca follows
// only the active window): what Orca would say is read from its debug log,
// where it writes every line it speaks, speech server or not. The deal,
// every clear with its chain and score, a chain's caption, a move to
// another row as one cell, the status key and the end are each said, in
// order. Then a whole game by mouse: every clear said once, with what was
// cleared and where. Both with two other processes keeping both cores
// busy, as on a loaded desktop.
//
// Run inside atspi_session.sh.

#include "XDriver.h"
#include "PrivateHome.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

namespace pelmora::testing {

// What Orca said, line by line, as its debug log grows.
class OrcaSpeech {
public:
    explicit OrcaSpeech(QString path) : path_(std::move(path)) {}

    // Waits up to timeoutMs for a line said after the mark that matches;
    // it and everything before it are then behind the mark.
    QString WaitFor(const std::function<bool(const QString&)>& matches, int timeoutMs = 8000)
    {
        QDeadlineTimer deadline(timeoutMs);
        do {
            Read();
            for (qsizetype i = mark_; i < lines_.size(); ++i)
                if (matches(lines_[i])) {
                    mark_ = i + 1;
                    return lines_[i];
                }
            QTest::qWait(30);
        } while (!deadline.hasExpired());
        return {};
    }
    QString WaitFor(const QString& part, int timeoutMs = 8000)
    {
        return WaitFor([&](const QString& line) { return line.contains(part); }, timeoutMs);
    }
    // Waits up to timeoutMs for a line of the log itself (not only what was
    // said) that contains part; empty when none came.
    QString WaitForLog(const QString& part, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        do {
            QFile log(path_);
            if (log.open(QIODevice::ReadOnly)) {
                const QString all = QString::fromUtf8(log.readAll());
                if (const qsizetype at = all.indexOf(part); at >= 0)
                    return all.mid(at, part.size());
            }
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return {};
    }
    // The mark, to look again from there.
    qsizetype Mark() const { return mark_; }
    // What was said from one mark up to another.
    QStringList Between(qsizetype from, qsizetype to) const { return lines_.mid(from, to - from); }
    void BackTo(qsizetype mark) { mark_ = mark; }
    // Everything said after the mark so far, which then moves past it.
    QStringList Since()
    {
        Read();
        const QStringList said = lines_.mid(mark_);
        mark_ = lines_.size();
        return said;
    }

private:
    void Read()
    {
        QFile log(path_);
        if (!log.open(QIODevice::ReadOnly))
            return;
        log.seek(offset_);
        static const QRegularExpression speech(QStringLiteral("SPEECH OUTPUT: '(.*)' ?\\{"));
        while (!log.atEnd()) {
            const QByteArray bytes = log.readLine();
            if (!bytes.endsWith('\n'))
                break; // still being written: read again next time
            offset_ = log.pos();
            const QString line = QString::fromUtf8(bytes);
            const QRegularExpressionMatch m = speech.match(line);
            if (m.hasMatch())
                lines_ << m.captured(1);
        }
    }

    QString path_;
    qint64 offset_ = 0;
    QStringList lines_;
    qsizetype mark_ = 0;
};

} // namespace pelmora::testing

using namespace pelmora::testing;

namespace {

// A cell as Orca reads it when the cursor lands on it: "赤、3列2行."
bool IsCell(const QString& line, int column, int row)
{
    return line.endsWith(QString("、%1列%2行.").arg(column).arg(row)) && !line.contains(QStringLiteral("消去、"));
}
bool IsAnyCell(const QString& line)
{
    static const QRegularExpression cell(QStringLiteral("^\\S+、\\d+列\\d+行\\.$"));
    return cell.match(line).hasMatch();
}

// A process held back for a while, as a busy machine holds back a screen
// reader: what happens meanwhile reaches it afterwards, late and at once.
class HeldBack {
public:
    explicit HeldBack(qint64 pid) : pid_(static_cast<pid_t>(pid)) { ::kill(pid_, SIGSTOP); }
    ~HeldBack() { ::kill(pid_, SIGCONT); }
    HeldBack(const HeldBack&) = delete;
    HeldBack& operator=(const HeldBack&) = delete;

private:
    pid_t pid_;
};

} // namespace

class OrcaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeGameByKeyboardIsSpokenInOrder();
    void wholeGameByMouseIsSpokenOnce();
    void theMenusOpenByTheirKeys();
    void theGameKeepsItsLogQuiet();

private:
    void Key(const char* keysym) { x_.Key(keysym); }

    QTemporaryDir home_;
    QProcess wm_, game_, orca_;
    QByteArray gameErrors_; // what the game wrote on stderr
    std::vector<std::unique_ptr<QProcess>> busy_;
    XDriver x_;
    std::unique_ptr<OrcaSpeech> said_;
};

void OrcaTest::initTestCase()
{
    QVERIFY(QFile::exists("/usr/bin/orca"));
    QVERIFY(x_.Connect(qEnvironmentVariable("DISPLAY")));
    QFile wmConfig(home_.path() + "/i3.conf");
    QVERIFY(wmConfig.open(QIODevice::WriteOnly));
    // The game floats at its own size, where the mouse game finds its cells.
    wmConfig.write("# i3 config file (v4)\nfont pango:monospace 8\ndefault_border none\n"
                   "for_window [title=\"Pelmora\"] floating enable\n");
    wmConfig.close();
    QProcessEnvironment env = pelmora::testing::PrivateHome(home_.path());
    // No speech server here: Orca would wait on starting one; it still logs
    // every line it would speak.
    env.insert("SPEECHD_CMD", "/bin/false");
    for (QProcess* p : {&wm_, &game_, &orca_}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
    }
    wm_.start("i3", {"-c", wmConfig.fileName()});
    QVERIFY(wm_.waitForStarted(5000));
    QTest::qWait(500);
    // The game's stderr is read as it comes (a full pipe would stop it).
    game_.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&game_, &QProcess::readyReadStandardError, this, [this] { gameErrors_ += game_.readAllStandardError(); });
    QProcessEnvironment gameEnv = env;
    gameEnv.insert("QT_QPA_PLATFORM", "xcb");
    pelmora::testing::StartRealGame(game_, gameEnv);
    QVERIFY(game_.waitForStarted(5000));
    QVERIFY(x_.FindWindow("Pelmora", 15000));
    const QString log = home_.path() + "/orca.debug";
    orca_.start("/usr/bin/python3", {ORCA_DEBUG_SCRIPT, "--debug-file=" + log, "--replace"});
    QVERIFY(orca_.waitForStarted(5000));
    said_ = std::make_unique<OrcaSpeech>(log);
    // Orca has found the game's window and the board in it.
    if (said_->WaitFor("table with 10 rows 10 columns", 30000).isEmpty()) {
        QFile all(log);
        all.open(QIODevice::ReadOnly);
        qWarning("%s", all.readAll().right(4000).constData());
        QFAIL("Orca never read the board");
    }
    // Orca 48 registers for most events only after it has read the window:
    // an announcement made before its event loop runs is never delivered.
    // (Orca 43 listens from the start and logs no such line.)
    if (!said_->WaitForLog("Starting Atspi main event loop", 5000).isEmpty())
        QTest::qWait(1000);
    // Two busy loops, one a core, at the lowest priority so that the test
    // itself still gets its turn.
    for (int i = 0; i < 2; ++i) {
        auto& burner = busy_.emplace_back(std::make_unique<QProcess>());
        burner->start("nice", {"-n", "19", "sh", "-c", "while :; do :; done"});
        QVERIFY(burner->waitForStarted(5000));
    }
}

void OrcaTest::cleanupTestCase()
{
    for (auto& burner : busy_) {
        burner->kill();
        burner->waitForFinished(5000);
    }
    for (QProcess* p : {&orca_, &game_, &wm_}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
    }
    x_.Disconnect();
}

void OrcaTest::wholeGameByKeyboardIsSpokenInOrder()
{
    OrcaSpeech& said = *said_;
    Key("F2");
    const QString dealt = said.WaitFor("新しいゲーム、6色");
    QVERIFY2(dealt.contains(QStringLiteral("、番号")), qPrintable(said.Since().join(" | ")));
    Key("Down"); // the cursor shows at the top left
    QVERIFY(!said.WaitFor([](const QString& l) { return IsCell(l, 1, 1); }).isEmpty());
    // A hint, in words, with the cursor on its block; then back to the top
    // left by the arrows.
    Key("h");
    const QString hint = said.WaitFor("ヒント、");
    static const QRegularExpression place(QStringLiteral("(\\d+)列(\\d+)行"));
    const QRegularExpressionMatch at = place.match(hint);
    QVERIFY2(at.hasMatch(), qPrintable(said.Since().join(" | ")));
    for (int c = at.captured(1).toInt(); c > 1; --c)
        Key("Left");
    for (int r = at.captured(2).toInt(); r > 1; --r)
        Key("Up");
    if (at.captured(1).toInt() > 1 || at.captured(2).toInt() > 1)
        QVERIFY(!said.WaitFor([](const QString& l) { return IsCell(l, 1, 1); }).isEmpty());

    int captions = 0, lastScore = 0;
    qsizetype lastPress = 0;
    bool rowChangeChecked = false;
    for (int i = 0; i < 100; ++i) {
        const int row = i / 10 + 1, k = i % 10, column = row % 2 ? k + 1 : 10 - k;
        lastPress = said.Mark();
        Key("space");
        // The chain and the score, the score growing; the cursor has said
        // the block, so the clear does not again.
        static const QRegularExpression chainAndScore(QStringLiteral("(\\d+)連鎖、(\\d+)"));
        const QString cleared = said.WaitFor([&](const QString& line) {
            const QRegularExpressionMatch m = chainAndScore.match(line);
            return m.hasMatch() && m.captured(2).toInt() > lastScore;
        });
        QVERIFY2(!cleared.isEmpty(), qPrintable(QString("clearing %1,%2: %3").arg(column).arg(row).arg(said.Since().join(" | "))));
        QVERIFY2(!cleared.contains(QStringLiteral("を消去")), qPrintable(cleared));
        // However late Orca reads the cell the cursor moved to, it never
        // calls the block about to go cleared.
        const QString falseName = QString("消去済み、%1列%2行").arg(column).arg(row);
        for (const QString& line : said.Between(lastPress, said.Mark()))
            QVERIFY2(!line.contains(falseName), qPrintable(said.Between(lastPress, said.Mark()).join(" | ")));
        lastScore = chainAndScore.match(cleared).captured(2).toInt();
        captions += cleared.contains(QLatin1String("Chain!!"));
        if (i == 99) {
            // The end, in the same words; the hint taken at the start
            // makes it no high score, and the end says why.
            QVERIFY2(cleared.contains(QString("ゲーム終了、スコア%1").arg(lastScore)), qPrintable(cleared));
            QVERIFY2(!cleared.contains(QStringLiteral("ハイスコア更新")), qPrintable(cleared));
            QVERIFY2(cleared.contains(QStringLiteral("ヒントを1回使ったので、ハイスコアや今日の記録にはなりません")),
                     qPrintable(cleared));
            // And the deal's best found score, with the share of it.
            QVERIFY2(cleared.contains(QStringLiteral("目標スコア")), qPrintable(cleared));
            QVERIFY2(cleared.contains(QStringLiteral("パーセント")), qPrintable(cleared));
            break;
        }
        if (i == 49) {
            Key("s"); // the status, changing nothing
            const QString status = said.WaitFor("残り50ブロック");
            QVERIFY2(status.contains(QString("スコア%1、").arg(lastScore)), qPrintable(status + " | " + said.Since().join(" | ")));
        }
        if (k == 9) {
            // Another row: just the new cell, never the whole row.
            Key("Down");
            QVERIFY(!said.WaitFor([&](const QString& l) { return IsCell(l, column, row + 1); }).isEmpty());
            QTest::qWait(300);
            const QStringList after = said.Since();
            QVERIFY2(std::none_of(after.begin(), after.end(), IsAnyCell), qPrintable(after.join(" | ")));
            rowChangeChecked = true;
        } else {
            Key(row % 2 ? "Right" : "Left");
            const int next = row % 2 ? column + 1 : column - 1;
            // Now and then Space comes at once, as a quick player's does,
            // before Orca has read the cell moved to.
            if (k % 3 != 1)
                QVERIFY(!said.WaitFor([&](const QString& l) { return IsCell(l, next, row); }).isEmpty());
        }
    }
    QVERIFY(rowChangeChecked);
    QVERIFY2(captions > 0, "no chain's caption was said");
    // The hint taken at the start makes it no high score: no
    // congratulation box opens (the mouse game below, with no hint, has it).
    said.BackTo(lastPress);
    QVERIFY2(said.WaitFor("おめでとうございます", 3000).isEmpty(), qPrintable(said.Since().join(" | ")));
    QCOMPARE(game_.state(), QProcess::Running);
    // The end, once.
    said.BackTo(lastPress);
    const QStringList end = said.Since();
    QCOMPARE(std::count_if(end.begin(), end.end(), [](const QString& l) { return l.contains(QStringLiteral("ゲーム終了")); }),
             1);

    // The best found path, from the keyboard: where the game left it as
    // the box opens, then each step as it is made; Escape closes it.
    Key("p");
    const QString opened = said.WaitFor(QStringLiteral("の手順。"));
    QVERIFY2(opened.contains(QStringLiteral("目標スコア")) && opened.contains(QStringLiteral("0／100手")),
             qPrintable(opened + " | " + said.Since().join(" | ")));
    Key("Right");
    QVERIFY2(!said.WaitFor(QStringLiteral("1／100手：")).isEmpty(), qPrintable(said.Since().join(" | ")));
    Key("End");
    QVERIFY2(!said.WaitFor(QStringLiteral("100／100手：")).isEmpty(), qPrintable(said.Since().join(" | ")));
    Key("Escape");
    QTest::qWait(500);
}

void OrcaTest::wholeGameByMouseIsSpokenOnce()
{
    OrcaSpeech& said = *said_;
    const unsigned long window = x_.FindWindow("Pelmora", 5000);
    QVERIFY(window);
    const qsizetype start = said.Mark();
    Key("F2");
    QVERIFY2(!said.WaitFor("新しいゲーム、6色").isEmpty(), qPrintable(said.Since().join(" | ")));
    const QPoint board = x_.BoardOrigin(window);
    static const QRegularExpression clearWords(QStringLiteral("を消去、(\\d+)列(\\d+)行。(\\d+)連鎖、(\\d+)"));
    int lastScore = 0;
    qsizetype beforeLast = start;
    for (int i = 0; i < 100; ++i) {
        // Column by column, a snake: each block touches the one before.
        const int column = i / 10 + 1, k = i % 10, row = column % 2 ? k + 1 : 10 - k;
        if (i == 10) {
            // F2 in a game in play asks first: the question read once,
            // and Escape keeps the game.
            const qsizetype beforeQuestion = said.Mark();
            Key("F2");
            const QString asked = said.WaitFor(QStringLiteral("放棄されますがよろしいですか"));
            QVERIFY2(!asked.isEmpty(), qPrintable(said.Since().join(" | ")));
            QTest::qWait(1500);
            said.BackTo(beforeQuestion);
            const QStringList aroundQuestion = said.Since();
            QVERIFY2(aroundQuestion.join(QLatin1Char('\n')).count(QStringLiteral("放棄されますがよろしいですか")) == 1,
                     qPrintable(aroundQuestion.join(" | ")));
            Key("Escape");
            QTest::qWait(1000);
        }
        beforeLast = said.Mark();
        const QPoint cell(board.x() + (column - 1) * 30 + 15, board.y() + (row - 1) * 30 + 15);
        if (i == 99) {
            // The last click as Orca takes it on a busy machine: late,
            // after the congratulation box has opened (Orca 43 then takes
            // the box for the active window without reading it). Held as a
            // player holds it: the accessibility registry misses most quick
            // clicks, and Orca would never hear of this one.
            const qsizetype windows = x_.FindWindows("Pelmora").size();
            const HeldBack late(orca_.processId());
            x_.ButtonDown(cell.x(), cell.y());
            QTest::qWait(300);
            x_.ButtonUp();
            QVERIFY2(QTest::qWaitFor([&] { return x_.FindWindows("Pelmora").size() > windows; }, 15000), "no box opened");
            QTest::qWait(300);
        } else {
            x_.Click(cell.x(), cell.y());
        }
        // What was cleared and where, the chain and the score.
        const QString cleared = said.WaitFor([&](const QString& line) {
            const QRegularExpressionMatch m = clearWords.match(line);
            return m.hasMatch() && m.captured(1).toInt() == column && m.captured(2).toInt() == row;
        });
        QVERIFY2(!cleared.isEmpty(),
                 qPrintable(QString("clearing %1,%2: %3").arg(column).arg(row).arg(said.Since().join(" | "))));
        const int score = clearWords.match(cleared).captured(4).toInt();
        QVERIFY2(score > lastScore, qPrintable(cleared));
        lastScore = score;
    }
    // The first game without a hint is a new high score: its box opens
    // after the end is said, and is read once, after the end's words
    // (from Qt 6.8 on, the box says them itself, before its own).
    // (The box's words may come in the same line as the last clear's.)
    said.BackTo(beforeLast);
    const qsizetype beforeBox = said.Mark();
    // A sanitizer build under Orca 48 takes its time over the box.
    const bool heard = !said.WaitFor("おめでとうございます", 20000).isEmpty();
    const QStringList missed = heard ? QStringList() : said.Since();
    QTest::qWait(1500);
    // Dismissed, heard or not, so that what follows finds the window as it
    // was.
    Key("Return");
    QTest::qWait(1000);
    QVERIFY2(heard, qPrintable(missed.join(" | ")));
    said.BackTo(start);
    const QString heardGame = said.Since().join(QLatin1Char('\n'));
    const QString around = said.Since().mid(beforeBox - start - 1).join(" | ");
    QCOMPARE(heardGame.count(QStringLiteral("おめでとうございます")), 1);
    QVERIFY2(heardGame.indexOf(QStringLiteral("ゲーム終了")) < heardGame.indexOf(QStringLiteral("おめでとうございます")),
             qPrintable(around));
    QCOMPARE(game_.state(), QProcess::Running);
    // Each clear said once, and the end once.
    said.BackTo(start);
    const QStringList all = said.Since();
    QCOMPARE(std::count_if(all.begin(), all.end(), [](const QString& l) { return clearWords.match(l).hasMatch(); }), 100);
    QCOMPARE(std::count_if(all.begin(), all.end(), [](const QString& l) { return l.contains(QStringLiteral("ゲーム終了")); }),
             1);
}

// Alt+G and Alt+H open their menus every time while Orca runs, with both
// cores busy: the menus are the only way to the records and the deals by
// day and number.
void OrcaTest::theMenusOpenByTheirKeys()
{
    OrcaSpeech& said = *said_;
    const unsigned long window = x_.FindWindow("Pelmora", 5000);
    QVERIFY(window);
    // Where a menu opens, under the menu bar: what the screen shows there,
    // whatever the screen reader says of it.
    const QPoint board = x_.BoardOrigin(window);
    const QRect under(board.x(), board.y() + 4, 120, 60);
    QTest::qWait(500);
    const QImage closed = x_.Grab(under);
    QVERIFY(!closed.isNull());
    for (const char* key : {"g", "h"}) {
        int opened = 0;
        for (int i = 0; i < 10; ++i) {
            x_.Key(key, "Alt_L");
            // Open, and still open a moment later: a menu that a late key
            // closes again shows only briefly.
            if (QTest::qWaitFor([&] { return x_.Grab(under) != closed; }, 3000)) {
                QTest::qWait(400);
                opened += x_.Grab(under) != closed;
            }
            Key("Escape");
            QVERIFY2(QTest::qWaitFor([&] { return x_.Grab(under) == closed; }, 3000), "Escape left a menu open");
            QTest::qWait(200);
        }
        QVERIFY2(opened == 10, qPrintable(QStringLiteral("Alt+%1: %2 of 10").arg(QLatin1String(key)).arg(opened)));
    }
    said.Since();

    // The records, by the menu's key: Tab reaches the chart of the last
    // games, which is heard with its words.
    x_.Key("g", "Alt_L");
    QVERIFY(QTest::qWaitFor([&] { return x_.Grab(under) != closed; }, 3000));
    Key("r");
    // Orca 43 says the table's name, Orca 48 its first cell.
    QVERIFY2(!said.WaitFor([](const QString& l) {
                      return l.contains(QStringLiteral("上位10ゲーム")) || l.contains(QStringLiteral("順位 1"));
                  }).isEmpty(),
             qPrintable(said.Since().join(" | ")));
    QString chart;
    const qsizetype beforeTab = said.Mark();
    for (int i = 0; i < 6 && chart.isEmpty(); ++i) {
        Key("Tab");
        chart = said.WaitFor(QStringLiteral("目標比の推移"), 3000);
    }
    QVERIFY2(chart.contains(QStringLiteral("直近2ゲーム")), qPrintable(chart + " | " + said.Since().join(" | ")));
    // The two games of this run: the keyboard's, with a hint, left out
    // (the chart's words, said with its name).
    said.BackTo(beforeTab);
    const QString words = said.WaitFor(QStringLiteral("直近2ゲームの目標比：最新"));
    QVERIFY2(words.contains(QStringLiteral("（ヒントありの1ゲームは除く）")), qPrintable(words + " | " + said.Since().join(" | ")));
    Key("Escape");
    QTest::qWait(500);
}

// Two whole games, the path, the menus and the records under Orca leave
// at most a handful of lines on stderr, besides those of a machine with no
// sound card and no sound server, as this one is.
void OrcaTest::theGameKeepsItsLogQuiet()
{
    QCoreApplication::processEvents();
    gameErrors_ += game_.readAllStandardError();
    QStringList lines;
    for (const QByteArray& line : gameErrors_.split('\n'))
        if (!line.isEmpty() && !line.startsWith("ALSA lib ") && !line.startsWith("fluidsynth: ")
            && !line.startsWith("pelmora: music: "))
            lines << QString::fromLocal8Bit(line);
    QVERIFY2(lines.size() <= 5, qPrintable(QStringLiteral("%1 lines: %2").arg(lines.size()).arg(lines.mid(0, 20).join(" | "))));
}

QTEST_GUILESS_MAIN(OrcaTest)
#include "tst_orca.moc"
