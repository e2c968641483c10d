#include "MessageBox.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace pelmora::MessageBox {

namespace {
std::deque<int> answers;
std::deque<Shown> shown;
std::deque<QString> texts;
// Points at a box on the stack of Show or AskText, and is set only around its exec.
QPointer<QDialog> showing;
bool unattended = false;
} // namespace

int Show(QWidget* parent, const QString& prompt, const QString& title, int style, const QString& saidFirst)
{
    const bool yesNo = (style & YesNo) == YesNo;
    shown.push_back({prompt, title, style, answers.empty() && unattended, saidFirst});
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (unattended)
        return yesNo ? No : Ok;

    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setTextFormat(Qt::PlainText);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // What the box says, as its description too: Orca 48 reads a Qt 6.8
    // box as "alert" and its title alone otherwise. Before Qt 6.8, Orca
    // reads the box's text itself, and would read it twice.
    // Words to be said first lead, as one sentence before the text.
    box.setAccessibleDescription(saidFirst.isEmpty() ? box.text() : saidFirst + QStringLiteral("。") + box.text());
#else
    (void)saidFirst;
#endif
    box.setIcon((style & Information) == Information ? QMessageBox::Information
                 : (style & Question) == Question ? QMessageBox::Question
                                                  : QMessageBox::NoIcon);
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The button that has the focus as the box opens.
    QAbstractButton* focused = box.button(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    focused->setText(yesNo ? QStringLiteral("はい(&Y)") : QStringLiteral("OK"));
    if (yesNo)
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Orca 43 reads the box's text as the box becomes the active window,
    // unless it has taken the box for the active window already, as it does
    // when it handles a click late, after the box has opened: then it reads
    // only the button with the focus. So the text goes with that button, as
    // its description, and the label showing it is tied to the button, which
    // keeps Orca from reading it on its own as well: read once, either way.
    // (A label with a buddy takes "&" for a mnemonic and hides it: a text
    // with one, a file's name say, stays as it is.)
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label && !box.text().contains(QLatin1Char('&'))) {
        focused->setAccessibleDescription(box.text());
        label->setBuddy(focused);
    }
#endif

    showing = &box;
    const int result = box.exec();
    showing = nullptr;
    if (!yesNo)
        return Ok;
    return result == QMessageBox::Yes ? Yes : No;
}

std::optional<QString> AskText(QWidget* parent, const QString& prompt, const QString& title)
{
    shown.push_back({prompt, title, Question, texts.empty() && unattended, {}});
    if (!texts.empty()) {
        const QString text = texts.front();
        texts.pop_front();
        return text;
    }
    if (unattended)
        return std::nullopt;
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("キャンセル"));
    box.setAccessibleDescription(prompt);
    showing = &box;
    const int result = box.exec();
    showing = nullptr;
    if (result != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void SetNextAnswer(int answer) { answers.push_back(answer); }
void SetNextText(const QString& text) { texts.push_back(text); }
void ClearAnswers()
{
    answers.clear();
    texts.clear();
}
void SetUnattended(bool value) { unattended = value; }
const std::deque<Shown>& ShownBoxes() { return shown; }
void ClearShown() { shown.clear(); }
bool IsShowing() { return !showing.isNull(); }

void DismissShowing()
{
    // Ending the box makes its exec return, and the waiting Show or AskText passes the result on:
    // No, Ok, or nothing for a text box.
    if (auto* box = qobject_cast<QMessageBox*>(showing.data()))
        box->done(box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok);
    else if (showing)
        showing->reject();
}

} // namespace pelmora::MessageBox
