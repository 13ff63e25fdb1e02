#pragma once

#include <QList>
#include <QString>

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
void stop();
bool active();
const QList<Shown>& shown();
void clearShown();
} // namespace Script

// How long a box waits before it closes itself (tests shorten it).
void setTimeoutMs(int milliseconds);
int timeoutMs();

} // namespace GwMessageBox
