#pragma once

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The console's own message box: translated text and caption, buttons and icon chosen
// by flags in the classic style, a 45-second self-close, and two forms: system-modal
// (the call waits for the answer) and modeless (the call returns -1 at once and the
// box deletes itself when closed; several may be open together).
namespace GwMessageBox {

enum Flag : unsigned {
    Ok = 0x0,
    OkCancel = 0x1,
    AbortRetryIgnore = 0x2,
    YesNoCancel = 0x3,
    YesNo = 0x4,
    RetryCancel = 0x5,
    IconError = 0x10,
    IconQuestion = 0x20,
    IconExclamation = 0x30,
    IconInformation = 0x40,
    DefaultButton2 = 0x100,
    SystemModal = 0x1000,
    Verbatim = 0x10000, // the text is shown as given, without the language lookup
};
constexpr unsigned kButtonMask = 0xF;
constexpr unsigned kIconMask = 0xF0;

enum Result {
    Closed = 0,
    IdOk = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7,
    Modeless = -1
};

constexpr int kDefaultTimeoutMs = 45000;

// Shows a box. An empty caption stands for the application's name.
int show(const QString& text, QWidget* parent = nullptr, const QString& caption = {},
         unsigned flags = Ok | SystemModal);
// Shows a modeless box (the system-modal flag is ignored) and gives it, so the caller
// can close it early; none while answers are scripted. The box deletes itself when
// closed.
QDialog* showModeless(const QString& text, QWidget* parent = nullptr, const QString& caption = {},
                      unsigned flags = Ok);

// The text a box shows of a text: at most kMaxShownCharacters (the rest cut off with
// an ellipsis), and lines longer than kLineWidth without a blank broken, so that no
// peer's text can make a box wider or taller than a screen.
constexpr int kMaxShownCharacters = 2000;
constexpr int kLineWidth = 100;
QString boundedText(const QString& text);

// The button results a flag set offers, in the order the buttons appear.
QList<int> buttonsFor(unsigned flags);
QString buttonText(int result); // English

// What tests see of the boxes: each box that was asked for, and the answers they give.
struct Shown {
    QString text;    // translated
    QString caption; // translated
    unsigned flags;
};
namespace Script {
// While answering, boxes are not shown: a system-modal box takes the next answer
// (Closed when none is left) and a modeless one returns -1.
void answerWith(const QList<int>& answers);
// Each system-modal box asks the function for its answer; it may run the event loop
// meanwhile, as an operator who takes time to answer lets the console go on.
void answerBy(std::function<int(const Shown&)> answer);
void stop();
bool active();
const QList<Shown>& shown();
void clearShown();
} // namespace Script

// How long a box waits before it closes itself (tests shorten it).
void setTimeoutMs(int milliseconds);
int timeoutMs();

} // namespace GwMessageBox
