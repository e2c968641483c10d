#pragma once

#include "BoardTexts.h"

#include <QString>
#include <QStringList>

#include <array>

// Every text the window shows, and its fonts, in one place (the board's
// own, in BoardTexts.h, are part of it).
namespace pelmora::wtexts {

inline const QString Caption = QStringLiteral("Pelmora");
inline const QString AboutTitle = QStringLiteral("About");

// Menus ("&" marks the access key).
inline const QString GameMenu = QStringLiteral("ゲーム(&G)");
inline const QString GameStart = QStringLiteral("開始");
inline const QString GameMode = QStringLiteral("ゲームモード(&M)");
inline const QString Mode6 = QStringLiteral("６色モード（初心者用）");
inline const QString Mode7 = QStringLiteral("７色モード（上級者用）");
inline const QString RecordsMenu = QStringLiteral("記録(&R)");
// Deals by number, the day's deal, the hint and the shared result.
inline const QString DealByNumber = QStringLiteral("番号で遊ぶ(&N)...");
inline const QString TodaysDeal = QStringLiteral("今日の問題(&T)");
inline const QString DayDeal = QStringLiteral("日付を選んで遊ぶ(&D)...");
inline const QString DayDealTitle = QStringLiteral("日付を選んで遊ぶ");
inline const QString DayDealPrompt = QStringLiteral("遊ぶ日の問題の日付（今日まで。例：2026-12-01）：");
inline const QString DayDealBad = QStringLiteral("日付は「2026-12-01」や「2026年12月1日」のように、年・月・日の順で書きます。");
inline const QString DayDealAhead = QStringLiteral("その日の問題はまだありません。今日までの日付を選んでください。");
inline const QString HintMenu = QStringLiteral("ヒント(&H)");
inline const QString ShareMenu = QStringLiteral("結果をコピー(&C)");
inline const QString DealByNumberTitle = QStringLiteral("番号で遊ぶ");
inline const QString DealByNumberPrompt =
    QStringLiteral("問題番号（10桁までの数字）。色の数も選ぶときは「No.123（7色）」のように：");
inline const QString DealByNumberBad = QStringLiteral("問題番号は10桁までの数字、色の数は6色か7色です。");
// The deal in play, on the wall below the chain: %1 its number, %2 its
// colours; the day's deal: %1 the date.
inline const QString DealLabel = QStringLiteral("No.%1（%2色）");
inline const QString DailyLabel = QStringLiteral("今日の問題 %1（%2色）");
inline const QString PastDayLabel = QStringLiteral("%1の問題（%2色）");
// After the end, a line each: %1 the score, %2 the par, %3 the score as a
// percentage of it.
inline const QString ParLabel = QStringLiteral("\nスコア%1\n目標スコア%2（%3%）");
inline const QString ParBeatenLabel = QStringLiteral("\n目標スコアを超えました！");
// A game a hint helped: how many, and that it sets no record.
inline const QString AssistedLabel = QStringLiteral("\nヒント%1回（記録なし）");
// The line the share item copies: %1 the deal (the date, or its number and
// colours), %2 the score, %3 the percentage of the par.
inline const QString ShareDaily = QStringLiteral("Pelmora %1");
inline const QString ShareNumbered = QStringLiteral("Pelmora No.%1（%2色）");
inline const QString ShareLine = QStringLiteral("%1 — %2（目標スコアの%3%）");
// The copy, confirmed on the deal's panel for a moment, and said.
inline const QString CopiedLabel = QStringLiteral("\n結果をコピーしました");
inline constexpr int CopiedShownFor = 3000; // milliseconds
inline const QString SpokenCopied = QStringLiteral("結果をコピーしました");
inline const QString SpokenNothingToCopy = QStringLiteral("コピーできる結果はまだありません。ゲームの終了後にコピーできます");
inline const QString ShareLineAssisted = QStringLiteral("%1 — %2（目標スコアの%3%、ヒント%4回）");
// The best found path, stepped through: the menu item, and before it can
// be shown, why not (no deal yet, its search still running), or what it
// costs a game in play.
inline const QString PathMenu = QStringLiteral("目標の手順を見る(&P)");
inline const QString PathTitle = QStringLiteral("目標スコアの手順");
inline const QString PathNoDeal = QStringLiteral("目標の手順は、問題を遊び始めると見られます。");
inline const QString PathNoParYet = QStringLiteral("目標スコアの手順をまだ探しています。少し待ってから、もう一度選んでください。");
inline const QString PathAskInPlay = QStringLiteral(
    "手順を見ると、このゲームは「ヒントあり」になり、ハイスコアや今日の記録には残りません。手順を見ますか？");
// The buttons; the pace of playing, in milliseconds a press.
inline const QString PathFirst = QStringLiteral("最初へ");
inline const QString PathBack = QStringLiteral("◀ 戻る");
inline const QString PathPlay = QStringLiteral("再生");
inline const QString PathPause = QStringLiteral("一時停止");
inline const QString PathForward = QStringLiteral("進む ▶");
inline const QString PathLast = QStringLiteral("最後へ");
inline const QString PathWhereLeft = QStringLiteral("外れた所へ(&J)");
inline constexpr int PathPace = 600;
// A step: %1 presses shown of %2; the press just made (%1 column, %2 row,
// %3 colour, %4 the chain, %5 the score); the player's score after as
// many presses (%1); at the press where the game left the path, the
// path's (%1, %2) and the player's (%3, %4).
inline const QString PathStepOf = QStringLiteral("%1／%2手");
inline const QString PathStepPress = QStringLiteral("：%1列%2行の%3、%4連鎖、目標の手順のスコア%5");
inline const QString PathStepYours = QStringLiteral("。あなたのスコア%1");
inline const QString PathStepLeftHere = QStringLiteral("。ここで外れました：目標は%1列%2行、あなたは%3列%4行");
// Above the board: the par; where the game left the path (%1 the press,
// %2 the score both had before it), or that it did not.
inline const QString PathSummaryPar = QStringLiteral("目標スコア%1の手順。");
inline const QString PathSummaryLeft = QStringLiteral("あなたのゲームは%1手目で目標の手順から外れました（それまでのスコア%2）。");
inline const QString PathSummaryFollowed = QStringLiteral("あなたのゲームは最後まで目標の手順どおりでした。");
inline const QString PathSummaryFollowedSoFar = QStringLiteral("あなたのゲームは%1手目まで目標の手順どおりです。");
// A game in play whose path was seen: it counts as assisted.
inline const QString PathSeenLabel = QStringLiteral("\n目標の手順を見た（記録なし）");
inline const QString ShareLinePathSeen = QStringLiteral("%1 — %2（目標スコアの%3%、手順を見た）");
inline const QString SpokenPathSeen = QStringLiteral("。目標の手順を見たので、ハイスコアや今日の記録にはなりません");
inline const QString SettingMenu = QStringLiteral("各種設定(&S)");
inline const QString BGMMenu = QStringLiteral("BGMを鳴らす");
// The music's volume: the submenu, its steps (percent), and what is said.
inline const QString VolumeMenu = QStringLiteral("BGMの音量(&V)");
inline constexpr std::array<int, 5> VolumeSteps{0, 25, 50, 75, 100};
inline const QString VolumeStep = QStringLiteral("%1%");
inline const QString VolumeMute = QStringLiteral("消音");
inline const QString SpokenVolume = QStringLiteral("BGMの音量%1%");
inline const QString SymbolsMenu = QStringLiteral("ブロックに記号を表示");
inline const QString GameExit = QStringLiteral("終了(&E)");
inline const QString HelpMenu = QStringLiteral("ヘルプ(&H)");
inline const QString Howto = QStringLiteral("遊び方(&H)");
inline const QString ShowVersion = QStringLiteral("バージョン情報(&V)");

// Labels.
// The records box.
inline const QString RecordsTitle = QStringLiteral("記録");
inline const QString RecordsTab6 = QStringLiteral("６色モード");
inline const QString RecordsTab7 = QStringLiteral("７色モード");
inline const QString RecordsBestName = QStringLiteral("上位10ゲーム");
inline const QStringList RecordsColumns{QStringLiteral("順位"), QStringLiteral("得点"),
                                        QStringLiteral("目標比"), QStringLiteral("最長連鎖"),
                                        QStringLiteral("日時"), QStringLiteral("番号")};
// A kept game's deal, in the records: as the deal is shown.
inline const QString RecordsDeal = QStringLiteral("No.%1");
inline const QString RecordsStatsName = QStringLiteral("統計");
inline const QStringList RecordsStatsColumns{QStringLiteral("項目"), QStringLiteral("値")};
inline const QStringList RecordsStatNames{QStringLiteral("開始したゲーム"), QStringLiteral("終了したゲーム"),
                                         QStringLiteral("中断したゲーム"), QStringLiteral("最高得点"),
                                         QStringLiteral("平均得点"), QStringLiteral("最長連鎖"),
                                         QStringLiteral("ヒントを使ったゲーム"),
                                         QStringLiteral("目標比の平均")};
// The day's deal: %1 consecutive days, %2 the most ever, %3 today's best
// or "—".
inline const QString RecordsStreak = QStringLiteral("今日の問題：連続%1日（最長%2日）、今日の最高%3");
// The chart of the last games' share of the par: its name (%1 games), and
// its words: %1 games, %2 the last share, %3 the average, %4 the best;
// the trend; the games a hint helped (%1), which the figures leave out.
inline const QString ChartName = QStringLiteral("目標比の推移（直近%1ゲーム）");
inline const QString ChartWords = QStringLiteral("直近%1ゲームの目標比：最新%2%、平均%3%、最高%4%");
inline const QString ChartTrend = QStringLiteral("、%1");
inline const QString ChartTrendUp = QStringLiteral("上向き");
inline const QString ChartTrendLevel = QStringLiteral("横ばい");
inline const QString ChartTrendDown = QStringLiteral("下向き");
inline const QString ChartAssisted = QStringLiteral("（ヒントありの%1ゲームは除く）");
inline const QString ChartNoGames = QStringLiteral("まだ終わったゲームはありません");
inline const QString ChartNoShares = QStringLiteral("直近%1ゲームに、ヒントなしで目標比のわかるゲームはありません");
inline const QString RecordsNewest = QStringLiteral("（今回）");
inline const QString RecordsNoGames = QStringLiteral("まだ終わったゲームはありません。");
// Only games a hint helped have finished: none of them is ranked.
inline const QString RecordsOnlyAssisted = QStringLiteral("ヒントなしで終わったゲームはまだありません（ヒントありのゲーム%1回）。");
inline const QString RecordsHiScoreNote = QStringLiteral(
    "ハイスコアは両モード共通で、記録を付け始める前の得点も含みます。");
inline const QString RecordsNewer = QStringLiteral(
    "この記録は新しい版の Pelmora で書かれたため、表示できません。この版で終えたゲームは別のファイルに残し、"
    "新しい版で遊ぶと記録に加わります。");
inline const QString RecordsUnreadable = QStringLiteral(
    "記録を読み込めませんでした。次のゲームの終了時に、元のファイルを残して新しく記録を始めます。");
inline const QString RecordsClose = QStringLiteral("閉じる");
inline const QString ChainSuffix = QStringLiteral("Chain!!");
inline const QString ScoreCaption = QStringLiteral("score");
inline const QString HiScoreCaption = QStringLiteral("high-score");
inline const QString ChainCaption = QStringLiteral("chain");
inline const QString TimesCaption = QStringLiteral("X");

inline const QString Rules = QStringLiteral(
    "       ☆｡.*:ﾟ★ ゲ ー ム ル ー ル ★｡.*:☆｡・\r\n"
    "\r\n"
    "まず最初に適当なブロックをクリックして消します\r\n"
    "次から消せるのは空白の部分に接したブロックだけです\r\n"
    "同じ色のブロックを連続して消すと得点が多く入ります\r\n"
    "すべてのブロックを消すとゲーム終了です");

inline const QString About = QStringLiteral(
    "Pelmora Version 1.0\r\n"
    "\r\n"
    "Copyright © 2026 Orvane\r\n"
    "ゲームデザイン：Orvane");

// What a screen reader says after each action ("%n" as numbered below).
// A deal: %1 colours.
inline const QString SpokenDeal = QStringLiteral("新しいゲーム、%1色、番号%2");
inline const QString SpokenDaily = QStringLiteral("今日の問題、%1、%2色");
inline const QString SpokenPastDay = QStringLiteral("%1の問題、%2色");
// S: the deal in play or last played. %1 its number, %2 colours.
inline const QString SpokenDealStatus = QStringLiteral("番号%1、%2色");
// The end's par: %1 the par, %2 the score as a percentage of it.
inline const QString SpokenPar = QStringLiteral("目標スコア%1、その%2パーセント");
inline const QString SpokenParBeaten = QStringLiteral("。目標スコアを超えました");
inline const QString SpokenAssisted = QStringLiteral("。ヒントを%1回使ったので、ハイスコアや今日の記録にはなりません");
// A hint: %1 the colour, %2 column, %3 row.
inline const QString SpokenHint = QStringLiteral("ヒント、%1、%2列%3行");
// A clear by the mouse: %1 the colour cleared, %2 column, %3 row, %4 the
// chain's length (its colour is the one cleared), %5 the score.
inline const QString SpokenClear = QStringLiteral("%1を消去、%2列%3行。%4連鎖、%5");
// A clear from the keyboard or a screen reader, whose cursor has just said
// the block: the chain going on (%1 its length, %2 the score), or a chain
// of a new colour (%1 the colour, %2 its length, %3 the score).
inline const QString SpokenChainGoesOn = QStringLiteral("%1連鎖、%2");
inline const QString SpokenChainStarts = QStringLiteral("%1の%2連鎖、%3");
// The caption of a chain that just ended, as it falls across the board.
inline const QString SpokenCaption = QStringLiteral("%1Chain!!");
// A press that clears nothing: %1 column, %2 row.
inline const QString SpokenRefused = QStringLiteral("%1列%2行は消せません。消したブロックの隣だけです");
// The end: %1 the final score; a new high score adds the second part.
inline const QString SpokenEnd = QStringLiteral("ゲーム終了、スコア%1");
inline const QString SpokenNewHiScore = QStringLiteral("、ハイスコア更新");
// The status key: %1 score, %2 high score, %3 chain length, %4 its colour,
// %5 blocks left.
inline const QString SpokenStatus = QStringLiteral("スコア%1、ハイスコア%2、%4の%3連鎖、残り%5ブロック");
inline const QString SpokenNoGame = QStringLiteral("ゲームをしていません。F2で始まります。ハイスコア%1");

// Comic Sans MS where it is installed, else Comic Neue, its free look-alike.
inline const QStringList LabelFonts{QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue")};
// Menus and dialogs: a Japanese font.
inline const QStringList UiFonts{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                 QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")};

// Seven decimal digits with leading zeros.
inline QString PadScore(int score) { return QStringLiteral("%1").arg(score, 7, 10, QLatin1Char('0')); }

} // namespace pelmora::wtexts
