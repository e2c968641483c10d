#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QWidget;

// Modal message boxes, as the game asks for them: a prompt (lines joined
// with CR LF), a title, and a style that is the sum of an icon and a set of
// buttons. The answer is Yes, No or Ok.
//
// Tests answer a box without showing it: queue answers with SetNextAnswer,
// and each box then returns the next one at once.
namespace pelmora::MessageBox {

enum Style { OkOnly = 0, YesNo = 4, Question = 32, Information = 64 };
enum Answer { Ok = 1, Yes = 6, No = 7 };

// saidFirst: words a screen reader is to hear before the box's text, as
// part of the box (from Qt 6.8 on, where they are its description too).
int Show(QWidget* parent, const QString& prompt, const QString& title, int style, const QString& saidFirst = {});

// A question answered with a line of text: the text, or nothing when the
// box was cancelled. Tests queue the text with SetNextText.
std::optional<QString> AskText(QWidget* parent, const QString& prompt, const QString& title);

// Test seam.
void SetNextAnswer(int answer);
void SetNextText(const QString& text);
// Unattended: a box with no queued answer is never shown; it returns Ok,
// or No to a question, at once, and is recorded as unanswered.
void SetUnattended(bool unattended);
void ClearAnswers();
struct Shown {
    QString prompt;
    QString title;
    int style = 0;
    bool unanswered = false;
    QString saidFirst;
};
// Every box asked for since the last ClearShown, answered or shown.
const std::deque<Shown>& ShownBoxes();
void ClearShown();

// True while a real box is on screen (its own event loop runs).
bool IsShowing();
// Closes a real box that is on screen with "No" (or OK), so that a close
// request from outside does not wait for the player.
void DismissShowing();

} // namespace pelmora::MessageBox
