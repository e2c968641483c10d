#!/usr/bin/python3
"""Reads the running game over the real AT-SPI bus as a screen reader does:
finds the board, reads a cell's name, starts a game through the menu item's
action, presses a cell through its action and sees the score box's name
change. Run inside atspi_session.sh, with the game already started."""
import sys
import time

import pyatspi


def wait_for(what, find, seconds=15):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f"FAIL: {what} not found over AT-SPI")


def app():
    for candidate in pyatspi.Registry.getDesktop(0):
        if candidate is not None and candidate.name == "Pelmora":
            return candidate
    return None


def descendant(root, predicate):
    return pyatspi.findDescendant(root, lambda a: a is not None and predicate(a))


game = wait_for("the game", app)
board = wait_for("the board", lambda: descendant(game, lambda a: a.getRole() == pyatspi.ROLE_TABLE))
assert board.name == "盤面", board.name
table = board.queryTable()
assert (table.nRows, table.nColumns) == (10, 10), (table.nRows, table.nColumns)
assert table.getAccessibleAt(2, 4).name == "消去済み、5列3行", table.getAccessibleAt(2, 4).name

score = descendant(game, lambda a: a.name.startswith("score "))
assert score is not None and score.name == "score 0000000", score and score.name

start = descendant(game, lambda a: a.name == "開始")
assert start is not None, "no Start menu item"
start.queryAction().doAction(0)
wait_for("a dealt board", lambda: not table.getAccessibleAt(2, 4).name.startswith("消去済み"))
cell = table.getAccessibleAt(2, 4)
colour = cell.name.split("、")[0]
assert colour in "黒青黄緑紫赤茶", cell.name

action = cell.queryAction()
assert action.nActions >= 1
action.doAction(0)
wait_for("the score after the press", lambda: score.name == "score 0000010")
wait_for("the cleared cell", lambda: table.getAccessibleAt(2, 4).name == "消去済み、5列3行")
print("atspi test: 1 passed, 0 failed")
