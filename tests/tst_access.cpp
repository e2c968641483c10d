// Playing without a mouse and with a screen reader, in the real window on a
// private X server with accessibility switched on (atspi_session.sh): keyboard play from the first arrow key to the
// hundredth block, the cursor's drawing, and the board, cells and boxes as
// Qt's accessibility presents them (what AT-SPI passes on).

#include "BoardAccessible.h"
#include "GameTexts.h"
#include "Settings.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <set>

using namespace pelmora;
using namespace pelmora::testing;

namespace {

std::unique_ptr<RandomSource> OneColour() { return std::make_unique<ScriptedRandom>(std::vector<int>{3}, 6); }

// Accessibility events, as a screen reader would receive them; and what
// the window's notification said each time it showed.
std::vector<std::pair<QAccessible::Event, int>> events; // type, child
QStringList said;
void Record(QAccessibleEvent* event)
{
    events.emplace_back(event->type(), event->child());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) {
        said << static_cast<QAccessibleAnnouncementEvent*>(event)->message();
        return;
    }
#endif
    if (event->type() == QAccessible::ObjectShow && event->object()
        && event->object()->objectName() == QLatin1String("Announcer")) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(event->object());
        QCOMPARE(shown->role(), QAccessible::Notification);
        said << shown->text(QAccessible::Name);
    }
}

QImage Board(WindowRig& rig) { return WindowRig::Grab(rig.GamePic()); }

void Key(WindowRig& rig, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(rig.GamePic()->client(), key, modifiers);
}

} // namespace

class AccessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keyboardPlaysAWholeGameAsClicksDo();
    void cursorShowsFromTheFirstArrowUntilTheMouse();
    void cursorIsDrawnOnEveryColourAndOnWhite();
    void menuShortcutsWorkWithTheBoardFocused();
    void boardIsATableOfNamedCellsWithPressActions();
    void boxesAreNamedWithCaptionAndValue();
    void eachActionIsSaidByTheNotification();
    void cellsTellWhenWhatTheyShowChanges();
    void menuCheckItemsAreCheckBoxesWithTheirState();
    void aBoxIsReadOnceWhicheverWayTheReaderComesToIt_data();
    void aBoxIsReadOnceWhicheverWayTheReaderComesToIt();
};

void AccessTest::initTestCase()
{
    // Events reach screen readers (and this test) only while accessibility
    // is active, as the session's AT-SPI status says.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
}

void AccessTest::init()
{
    QFile::remove(settings::SettingsFilePath());
    events.clear();
    said.clear();
}

void AccessTest::keyboardPlaysAWholeGameAsClicksDo()
{
    // The same one-colour deal played by clicks and by keys: the same rules
    // path, the same score, the same music commands and boxes.
    WindowRig clicks(OneColour());
    clicks.Action("GameStart")->trigger();
    MessageBox::SetNextAnswer(MessageBox::Ok);
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i)
            clicks.Click(column, column % 2 ? i + 1 : 10 - i);
    const auto clickCalls = clicks.log.calls;
    const int clickScore = clicks.window->core().GetScore();

    WindowRig keys(OneColour());
    keys.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(keys.window.get()));
    QVERIFY(keys.GamePic()->client()->hasFocus()); // the board has the keyboard from the start
    Key(keys, Qt::Key_F2);
    QVERIFY(keys.window->core().IsPlaying());
    Key(keys, Qt::Key_Down); // shows the cursor at the top left, where it starts
    QCOMPARE(keys.window->Board().CursorColumn(), 1);
    QCOMPARE(keys.window->Board().CursorRow(), 1);
    MessageBox::SetNextAnswer(MessageBox::Ok);
    const Qt::Key presses[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    int n = 0;
    for (int column = 1; column <= 10; ++column) {
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(keys.GamePic()->client(), presses[n % 3], n % 3 == 2 ? Qt::KeypadModifier : Qt::NoModifier);
            ++n;
            if (i < 9)
                Key(keys, column % 2 ? Qt::Key_Down : Qt::Key_Up);
        }
        Key(keys, Qt::Key_Right);
    }
    QCOMPARE(keys.window->core().GetClearedCount(), 100);
    QCOMPARE(keys.window->core().GetScore(), clickScore);
    QCOMPARE(keys.window->core().GetHiScore(), clickScore);
    QCOMPARE(keys.log.calls, clickCalls);
    QCOMPARE(keys.Label("HiScoreLbl")->text(), wtexts::PadScore(clickScore));
}

void AccessTest::cursorShowsFromTheFirstArrowUntilTheMouse()
{
    WindowRig rig(std::make_unique<SeededRandom>(6));
    rig.Action("GameStart")->trigger();
    const QImage dealt = Board(rig);
    // Keys that are not the cursor's, and Space before any arrow, change
    // no pixel and clear nothing.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_A, Qt::Key_5, Qt::Key_Escape})
        Key(rig, key);
    QCOMPARE(Board(rig), dealt);
    QVERIFY(!rig.window->Board().CursorShown());
    Key(rig, Qt::Key_Space); // shows where a press would land; clears nothing
    QCOMPARE(rig.window->core().GetClearedCount(), 0);
    QVERIFY(rig.window->Board().CursorShown());
    QVERIFY(Board(rig) != dealt);
    // It stops at the edges.
    Key(rig, Qt::Key_Left);
    Key(rig, Qt::Key_Up);
    QCOMPARE(std::pair(rig.window->Board().CursorColumn(), rig.window->Board().CursorRow()), std::pair(1, 1));
    for (int i = 0; i < 12; ++i) {
        Key(rig, Qt::Key_Right);
        Key(rig, Qt::Key_Down);
    }
    QCOMPARE(std::pair(rig.window->Board().CursorColumn(), rig.window->Board().CursorRow()), std::pair(10, 10));
    // A new deal keeps the cursor where it is.
    rig.window->core().StartGame();
    QVERIFY(rig.window->Board().CursorShown());
    QCOMPARE(std::pair(rig.window->Board().CursorColumn(), rig.window->Board().CursorRow()), std::pair(10, 10));
    // The mouse takes over: the cursor goes, and the board is as drawn.
    rig.Click(10, 10);
    QVERIFY(!rig.window->Board().CursorShown());
    QVERIFY(!rig.GamePic()->HasMarker());
    QCOMPARE(Board(rig).copy(0, 0, 240, 240), dealt.copy(0, 0, 240, 240));
}

void AccessTest::cursorIsDrawnOnEveryColourAndOnWhite()
{
    // Seven colours and a cleared cell: under the cursor the cell's edge
    // reads black, then white, from the outside in, two pixels each at
    // ratio 1, and then the cell itself again (other ratios: tst_scaling).
    WindowRig rig(std::make_unique<SeededRandom>(9));
    rig.Action("Mode7")->trigger();
    rig.Action("GameStart")->trigger();
    rig.Click(1, 2); // a white cell
    Key(rig, Qt::Key_Down);
    std::set<int> seen;
    for (int row = 1; row <= 10; ++row) {
        for (int column = 1; column <= 10; ++column) {
            const QImage board = Board(rig);
            const int x = (column - 1) * 30, y = (row - 1) * 30 + 15;
            for (int i : {0, 1})
                QCOMPARE(board.pixel(x + i, y), qRgb(0, 0, 0));
            for (int i : {2, 3})
                QCOMPARE(board.pixel(x + i, y), qRgb(255, 255, 255));
            const int colour = rig.window->Board().ShownCell(column, row);
            QVERIFY(colour < 0 ? board.pixel(x + 4, y) == qRgb(255, 255, 255)
                               : board.pixel(x + 4, y) != qRgb(255, 255, 255));
            seen.insert(rig.window->Board().ShownCell(column, row));
            Key(rig, Qt::Key_Right);
        }
        Key(rig, Qt::Key_Down);
        for (int i = 0; i < 9; ++i)
            Key(rig, Qt::Key_Left);
    }
    QCOMPARE(int(seen.size()), 8); // seven colours and white
}

void AccessTest::menuShortcutsWorkWithTheBoardFocused()
{
    WindowRig rig;
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    QVERIFY(rig.GamePic()->client()->hasFocus());
    Key(rig, Qt::Key_F2);
    QVERIFY(rig.window->core().IsPlaying());
    for (const char* menu : {"GameMenu", "HelpMenu"}) {
        QTest::keyClick(QApplication::focusWidget(), menu[0] == 'G' ? Qt::Key_G : Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QCOMPARE(QApplication::activePopupWidget()->objectName(), QString::fromLatin1(menu));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
}

void AccessTest::boardIsATableOfNamedCellsWithPressActions()
{
    QAccessible::installUpdateHandler(Record);
    WindowRig rig(std::make_unique<SeededRandom>(4));
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    rig.Action("GameStart")->trigger();
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(rig.GamePic()->client());
    QVERIFY(board);
    QCOMPARE(board->role(), QAccessible::Table);
    QCOMPARE(board->text(QAccessible::Name), wtexts::BoardName);
    QAccessibleTableInterface* table = board->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(table->columnCount(), 10);
    QCOMPARE(board->childCount(), 100);

    // Every cell: named by its colour, column and row; a cell of the table.
    auto& core = rig.window->core();
    for (int row = 1; row <= 10; ++row)
        for (int column = 1; column <= 10; ++column) {
            QAccessibleInterface* cell = table->cellAt(row - 1, column - 1);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(board->indexOfChild(cell), (row - 1) * 10 + column - 1);
            // No table cell interface: a screen reader would read a whole
            // row at each move to another row.
            QVERIFY(!cell->tableCellInterface());
            QCOMPARE(cell->text(QAccessible::Name),
                     wtexts::CellName.arg(wtexts::ColourNames[std::size_t(core.GetCell(column, row))]).arg(column).arg(row));
        }
    QCOMPARE(table->cellAt(2, 4)->text(QAccessible::Name).section(QChar(u'、'), 1), QStringLiteral("5列3行"));

    // Pressing a cell through its action clears it as a click does.
    QAccessibleInterface* cell = table->cellAt(2, 4);
    QVERIFY(cell->actionInterface());
    QCOMPARE(cell->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // It returns at once and presses right after: a screen reader's call
    // never waits on what the press opens.
    cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(core.GetClearedCount(), 0);
    QTRY_COMPARE(core.GetClearedCount(), 1);
    QCOMPARE(core.GetCell(5, 3), rules::EmptyCell);
    QCOMPARE(cell->text(QAccessible::Name), wtexts::CellName.arg(wtexts::ClearedCell).arg(5).arg(3));
    QCOMPARE(rig.Label("ScoreLbl")->text(), QStringLiteral("0000010"));

    // The keyboard cursor is the focused cell, and each move is told.
    events.clear();
    Key(rig, Qt::Key_Right); // shows it at (1, 1)
    Key(rig, Qt::Key_Right);
    Key(rig, Qt::Key_Down);
    std::vector<int> focused;
    for (auto [type, child] : events)
        if (type == QAccessible::Focus)
            focused.push_back(child);
    QCOMPARE(focused, (std::vector<int>{0, 1, 11}));
    QCOMPARE(board->focusChild(), table->cellAt(1, 1));
    QVERIFY(table->cellAt(1, 1)->state().focused);
    QVERIFY(!table->cellAt(0, 0)->state().focused);

    // The block the cursor clears keeps its name while the cursor stays:
    // a screen reader that reads the cell of the move only after the clear
    // hears what was there. Once the cursor comes back, it is cleared.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
        Key(rig, key); // to (5, 4), below the cleared (5, 3)
    const QString colour = wtexts::ColourNames[std::size_t(core.GetCell(5, 4))];
    QCOMPARE(table->cellAt(3, 4)->text(QAccessible::Name), wtexts::CellName.arg(colour).arg(5).arg(4));
    Key(rig, Qt::Key_Space);
    QCOMPARE(core.GetCell(5, 4), rules::EmptyCell);
    QCOMPARE(table->cellAt(3, 4)->text(QAccessible::Name), QStringLiteral("%1を消去、5列4行").arg(colour));
    Key(rig, Qt::Key_Left);
    QCOMPARE(table->cellAt(3, 4)->text(QAccessible::Name), wtexts::CellName.arg(wtexts::ClearedCell).arg(5).arg(4));
    Key(rig, Qt::Key_Right);
    QCOMPARE(table->cellAt(3, 4)->text(QAccessible::Name), wtexts::CellName.arg(wtexts::ClearedCell).arg(5).arg(4));
    QAccessible::installUpdateHandler(nullptr);
}

void AccessTest::boxesAreNamedWithCaptionAndValue()
{
    QAccessible::installUpdateHandler(Record);
    WindowRig rig(OneColour());
    const auto name = [&](const char* object) {
        return QAccessible::queryAccessibleInterface(rig.window->findChild<QWidget*>(object))->text(QAccessible::Name);
    };
    QCOMPARE(name("ScoreLbl"), QStringLiteral("score 0000000"));
    QCOMPARE(name("HiScoreLbl"), QStringLiteral("high-score 0000000"));
    QCOMPARE(name("ChainLbl"), QStringLiteral("chain 0"));
    QCOMPARE(name("ChainPic"), wtexts::ChainPreviewName.arg(wtexts::NoChainColour));
    // Each caption labels its box.
    QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(rig.window->findChild<QWidget*>("Label2"));
    const auto labelled = caption->relations(QAccessible::Labelled);
    QVERIFY(!labelled.isEmpty());
    QCOMPARE(labelled.constFirst().first->object(), rig.window->findChild<QObject*>("ScoreLbl"));

    events.clear();
    rig.Action("GameStart")->trigger();
    rig.Click(1, 1);
    rig.Click(1, 2);
    QCOMPARE(name("ScoreLbl"), QStringLiteral("score 0000030"));
    QCOMPARE(name("ChainLbl"), QStringLiteral("chain 2"));
    QCOMPARE(name("ChainPic"), wtexts::ChainPreviewName.arg(wtexts::ColourNames[3]));
    // The changes are announced.
    QVERIFY(std::count_if(events.begin(), events.end(), [](auto e) { return e.first == QAccessible::NameChanged; }) >= 4);
    QAccessible::installUpdateHandler(nullptr);
}

void AccessTest::eachActionIsSaidByTheNotification()
{
    // Stripes: column c is colour c - 1 (mod 6), so what each press does is
    // known: down column 1 is one chain, then column 2 starts another.
    std::vector<int> colours;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            colours.push_back(c % 6);
    QAccessible::installUpdateHandler(Record);
    WindowRig rig(std::make_unique<ScriptedRandom>(colours, 6));
    const auto& c = wtexts::ColourNames;
    rig.Action("GameStart")->trigger();
    QCOMPARE(said, QStringList{"新しいゲーム、6色、番号0"});
    rig.Click(1, 1);
    rig.Click(1, 2);
    rig.Click(5, 5); // touches nothing cleared
    rig.Click(1, 1); // already white: nothing to say
    rig.Click(2, 2); // ends the chain of two
    Key(rig, Qt::Key_S);
    QCOMPARE(rig.window->core().GetClearedCount(), 3); // the status changes nothing
    // From the keyboard the cursor has said the block: the clear says the
    // chain alone, its colour only when it is a new one.
    Key(rig, Qt::Key_Down); // shows the cursor at 1,1 (cleared)
    Key(rig, Qt::Key_Right);
    Key(rig, Qt::Key_Down);
    Key(rig, Qt::Key_Down); // 2,3
    Key(rig, Qt::Key_Space);
    Key(rig, Qt::Key_Right); // 3,3
    Key(rig, Qt::Key_Space);
    const QStringList expected{
        "新しいゲーム、6色、番号0",
        QString("%1を消去、1列1行。1連鎖、10").arg(c[0]),
        QString("%1を消去、1列2行。2連鎖、30").arg(c[0]),
        "5列5行は消せません。消したブロックの隣だけです",
        QString("2Chain!!。%1を消去、2列2行。1連鎖、40").arg(c[1]),
        QString("スコア40、ハイスコア0、%1の1連鎖、残り97ブロック。番号0、6色").arg(c[1]), // S, with the deal
        QStringLiteral("2連鎖、60"),
        QString("2Chain!!。%1の1連鎖、70").arg(c[2]),
    };
    QCOMPARE(said, expected);
    QCOMPARE(rig.window->core().GetClearedCount(), 5);

    // The end, with a new high score, is said before the box opens.
    WindowRig whole(OneColour());
    whole.Action("GameStart")->trigger();
    // A player takes longer than the search for the par (a sanitizer
    // build, much longer): it is there at the end.
    QTRY_VERIFY_WITH_TIMEOUT(whole.window->Par().has_value(), 60000);
    said.clear();
    MessageBox::SetNextAnswer(MessageBox::Ok);
    int shownBefore = -1;
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i) {
            if (column == 10 && i == 9)
                shownBefore = int(MessageBox::ShownBoxes().size());
            whole.Click(column, column % 2 ? i + 1 : 10 - i);
        }
    const int score = whole.window->core().GetScore();
    QCOMPARE(int(MessageBox::ShownBoxes().size()), shownBefore + 1);
    const MessageBox::Shown& box = MessageBox::ShownBoxes().back();
    QCOMPARE(box.prompt, QString::fromStdString(texts::HiScoreCongratulation));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Said by the box, before its own words, and by nothing else.
    const QString end = box.saidFirst;
#else
    // Said before the box opens, which says only its own words.
    QVERIFY(box.saidFirst.isEmpty());
    const QString end = said.last();
#endif
    // One colour: one chain, the deal's best found score itself.
    QVERIFY2(end.endsWith(QString("。ゲーム終了、スコア%1、ハイスコア更新。目標スコア%1、その100パーセント").arg(score)),
             qPrintable(end));
    said << box.saidFirst;
    QCOMPARE(std::count_if(said.begin(), said.end(), [](const QString& s) { return s.contains("ゲーム終了"); }), 1);
    // What the press said is still there for the status and the tests.
    QCOMPARE(whole.window->Spoken(), end);
    QAccessible::installUpdateHandler(nullptr);
}

void AccessTest::cellsTellWhenWhatTheyShowChanges()
{
    QAccessible::installUpdateHandler(Record);
    WindowRig rig(OneColour());
    const auto nameChanges = [] {
        std::set<int> children;
        for (auto [type, child] : events)
            if (type == QAccessible::NameChanged && child >= 0)
                children.insert(child);
        return children;
    };
    events.clear();
    rig.Action("GameStart")->trigger();
    QCOMPARE(int(nameChanges().size()), 100); // every cell, once dealt
    events.clear();
    rig.Click(4, 3);
    QCOMPARE(nameChanges(), (std::set<int>{2 * 10 + 3}));
    // Marks on: the tiles are drawn again, but no cell shows anything new.
    events.clear();
    rig.Action("SymbolsMenu")->trigger();
    QVERIFY(nameChanges().empty());
    QAccessible::installUpdateHandler(nullptr);
}

void AccessTest::menuCheckItemsAreCheckBoxesWithTheirState()
{
    // Read as check boxes in their menus, checked or not, so that a screen
    // reader says which: a plain menu item says nothing when it is off.
    WindowRig rig;
    for (const char* name : {"Mode6", "Mode7", "BGMMenu", "SymbolsMenu"}) {
        QAction* action = rig.Action(name);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(action);
        QVERIFY2(item, name);
        QCOMPARE(item->role(), QAccessible::CheckBox);
        QVERIFY(item->state().checkable);
        QCOMPARE(item->state().checked, action->isChecked());
        QCOMPARE(item->text(QAccessible::Name), QString(action->text()).remove(QLatin1Char('&')));
        // Found as its menu's child, where a screen reader looks.
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(action->parent());
        bool found = false;
        for (int i = 0; i < menu->childCount(); ++i)
            found = found || menu->child(i) == item;
        QVERIFY2(found, name);
    }
    // Its toggle chooses the item, as a click does, once the call returns.
    QAccessibleInterface* marks = QAccessible::queryAccessibleInterface(rig.Action("SymbolsMenu"));
    QCOMPARE(marks->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    marks->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!rig.window->Board().Symbols());
    QTRY_VERIFY(rig.window->Board().Symbols());
    QVERIFY(marks->state().checked);
    // Plain items stay menu items.
    QAction* start = rig.Action("GameStart");
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(start->parent());
    QAccessibleInterface* item = nullptr;
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->object() == start)
            item = menu->child(i);
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::MenuItem);
}

void AccessTest::aBoxIsReadOnceWhicheverWayTheReaderComesToIt_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("saidFirst");
    QTest::addColumn<QString>("focusedText");
    QTest::addColumn<bool>("withTheButton"); // before Qt 6.8
    QTest::newRow("congratulation") << int(MessageBox::Information) << QStringLiteral("ハイスコア！おめでとうございます")
                                    << QStringLiteral("ゲーム終了、スコア1200") << QStringLiteral("OK") << true;
    QTest::newRow("question") << int(MessageBox::YesNo | MessageBox::Question)
                              << QStringLiteral("ゲームを終了しますか？") << QString() << QStringLiteral("はい(&Y)") << true;
    // A tied label would take the "&" for a mnemonic and hide it.
    QTest::newRow("ampersand") << int(MessageBox::OkOnly) << QStringLiteral("/home/a&b/pelmora.ini に書けません") << QString()
                               << QStringLiteral("OK") << false;
}

// A real box, as a screen reader finds it. Orca reads a box as it becomes
// the active window, or, when it took it for the active window already (a
// click it handled late), only the focused button: the text is where
// either way reads it, and nowhere it would be read twice.
void AccessTest::aBoxIsReadOnceWhicheverWayTheReaderComesToIt()
{
    QFETCH(int, style);
    QFETCH(QString, prompt);
    QFETCH(QString, saidFirst);
    QFETCH(QString, focusedText);
    QFETCH(bool, withTheButton);
    QString boxDescription, buttonText, buttonDescription;
    QList<QObject*> textLabels, tiedTo;
    QObject* focusedButton = nullptr;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->focusWidget())
            return;
        look.stop();
        boxDescription = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
        focusedButton = box->focusWidget();
        buttonText = focusedButton->property("text").toString();
        buttonDescription = QAccessible::queryAccessibleInterface(focusedButton)->text(QAccessible::Description);
        // Every label that shows the text, and what each is tied to.
        for (QWidget* widget : box->findChildren<QWidget*>()) {
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(widget);
            if (shown->role() != QAccessible::StaticText || shown->text(QAccessible::Name) != prompt)
                continue;
            textLabels << widget;
            for (const auto& relation : shown->relations(QAccessible::Labelled))
                tiedTo << relation.first->object();
        }
        MessageBox::DismissShowing();
    });
    look.start(20);
    // A real box, shown; closed in any case, should it never be found.
    MessageBox::ClearAnswers();
    MessageBox::SetUnattended(false);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, this, [] { MessageBox::DismissShowing(); });
    giveUp.start(10000);
    MessageBox::Show(nullptr, prompt, QStringLiteral("Pelmora"), style, saidFirst);
    QCOMPARE(buttonText, focusedText);
    QCOMPARE(textLabels.size(), 1);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Orca 48 reads a Qt 6.8 box by its description: the words to be said
    // first, then the text.
    QCOMPARE(boxDescription, saidFirst.isEmpty() ? prompt : saidFirst + QStringLiteral("。") + prompt);
    Q_UNUSED(withTheButton);
#else
    // Orca 43: with the focused button, and the label tied to it, so that
    // it is not read on its own as well.
    QVERIFY2(boxDescription.isEmpty(), qPrintable(boxDescription));
    QCOMPARE(buttonDescription, withTheButton ? prompt : QString());
    QCOMPARE(tiedTo, withTheButton ? QList<QObject*>{focusedButton} : QList<QObject*>{});
#endif
}

QTEST_MAIN(AccessTest)
#include "tst_access.moc"
