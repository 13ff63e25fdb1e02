/*
 * Builds and shows the console's message boxes from classic flag words, with file-level state that
 * lets tests replace the boxes with scripted answers. Both show() and showModeless() go through
 * prepare(), which translates the texts and, while scripting is on, records the box in g_shown.
 * Only then is a CGwMessageBox built by createBox(). It is either run with exec() or shown and
 * left to delete itself. The Script functions and setTimeoutMs() change globals that every later
 * box reads.
 */
#include "shell/gwmessagebox.h"

#include "shell/languagetable.h"
#include "shell/nestedwait.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace GwMessageBox {

namespace {

// Read when each box is constructed, so a change affects only boxes made afterwards.
int g_timeoutMs = kDefaultTimeoutMs;
bool g_scripted = false;
QList<int> g_answers;
std::function<int(const Shown&)> g_answerBy;
QList<Shown> g_shown;

QStyle::StandardPixmap iconFor(unsigned flags)
{
    switch (flags & kIconMask) {
    case IconError:
        return QStyle::SP_MessageBoxCritical;
    case IconQuestion:
        return QStyle::SP_MessageBoxQuestion;
    case IconExclamation:
        return QStyle::SP_MessageBoxWarning;
    case IconInformation:
        return QStyle::SP_MessageBoxInformation;
    default:
        // SP_CustomBase stands for no icon; the constructor then adds no picture label.
        return QStyle::SP_CustomBase;
    }
}

// The box itself: text, icon and buttons, closing itself when its time is up.
class CGwMessageBox : public QDialog {
public:
    CGwMessageBox(const QString& text, const QString& caption, unsigned flags, QWidget* parent)
        : QDialog(parent)
    {
        setWindowTitle(caption);
        setPalette(QPalette(QColor(0xC0, 0xC0, 0xC0)));
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        auto* body = new QHBoxLayout;
        const QStyle::StandardPixmap icon = iconFor(flags);
        if (icon != QStyle::SP_CustomBase) {
            auto* picture = new QLabel(this);
            picture->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
            picture->setAlignment(Qt::AlignTop);
            body->addWidget(picture);
        }
        auto* label = new QLabel(boundedText(text), this);
        // Plain-text format keeps markup in the message from being interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->addWidget(label, 1);
        layout->addLayout(body);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        const QList<int> results = buttonsFor(flags);
        for (int i = 0; i < results.size(); ++i) {
            auto* button = new QPushButton(Translate(buttonText(results[i])), this);
            const int result = results[i];
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
            // The first button is the default unless DefaultButton2 asks for the second; a
            // one-button box with DefaultButton2 gets no default button.
            if ((i == 1 && (flags & DefaultButton2)) || (i == 0 && !(flags & DefaultButton2)))
                button->setDefault(true);
            buttons->addWidget(button);
        }
        buttons->addStretch();
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // The box is the timer's context object, so the timer is dropped if the box goes away
        // first; on expiry the answer is Closed, as if dismissed.
        QTimer::singleShot(g_timeoutMs, this, [this] { done(Closed); });
    }

    void reject() override { done(Closed); } // the close box and Escape answer 0
};

} // namespace

QList<int> buttonsFor(unsigned flags)
{
    switch (flags & kButtonMask) {
    case OkCancel:
        return {IdOk, IdCancel};
    case AbortRetryIgnore:
        return {IdAbort, IdRetry, IdIgnore};
    case YesNoCancel:
        return {IdYes, IdNo, IdCancel};
    case YesNo:
        return {IdYes, IdNo};
    case RetryCancel:
        return {IdRetry, IdCancel};
    default:
        return {IdOk};
    }
}

QString buttonText(int result)
{
    switch (result) {
    case IdOk:
        return QStringLiteral(GW_TEXT("OK"));
    case IdCancel:
        return QStringLiteral(GW_TEXT("Cancel"));
    case IdAbort:
        return QStringLiteral(GW_TEXT("Abort"));
    case IdRetry:
        return QStringLiteral(GW_TEXT("Retry"));
    case IdIgnore:
        return QStringLiteral(GW_TEXT("Ignore"));
    case IdYes:
        return QStringLiteral(GW_TEXT("Yes"));
    case IdNo:
        return QStringLiteral(GW_TEXT("No"));
    default:
        return {};
    }
}

QString boundedText(const QString& text)
{
    // Over 2000 characters, the first 2000 are kept and one ellipsis character is appended.
    QString cut =
        text.size() > kMaxShownCharacters ? text.left(kMaxShownCharacters) + QChar(0x2026) : text;
    QString shown;
    // Reserves room for about one inserted break per kLineWidth characters.
    shown.reserve(cut.size() + cut.size() / kLineWidth);
    int run = 0; // characters since the last line end or blank
    for (const QChar c : std::as_const(cut)) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kLineWidth) {
            shown += QLatin1Char('\n');
            run = 1;
        }
        shown += c;
    }
    return shown;
}

namespace {

struct Prepared {
    Shown shown;
    bool scripted;
};

Prepared prepare(const QString& text, const QString& caption, unsigned flags)
{
    // Verbatim skips translation of the text only; the caption is still translated, and an empty
    // one becomes the application name untranslated.
    Prepared p{{(flags & Verbatim) ? text : Translate(text),
                caption.isEmpty() ? QApplication::applicationName() : Translate(caption), flags},
               g_scripted};
    // Boxes are recorded only while scripted, so tests can inspect what would have been shown.
    if (p.scripted)
        g_shown.append(p.shown);
    return p;
}

CGwMessageBox* createBox(const Shown& shown, QWidget* parent)
{
    auto* box = new CGwMessageBox(shown.text, shown.caption, shown.flags, parent);
    box->adjustSize();
    if (const QScreen* screen = box->screen())
        box->move(screen->availableGeometry().center() - box->rect().center());
    return box;
}

} // namespace

QDialog* showModeless(const QString& text, QWidget* parent, const QString& caption, unsigned flags)
{
    // SystemModal is cleared before recording, so a scripted test sees the flags without it.
    const Prepared p = prepare(text, caption, flags & ~unsigned(SystemModal));
    if (p.scripted)
        return nullptr;
    CGwMessageBox* box = createBox(p.shown, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // While a modal dialog runs, every other window is blocked: a box shown then could
    // be neither read to the end nor closed until that dialog ends, and it may cover the
    // dialog's buttons. It becomes modal itself, so the operator closes it first.
    if (QApplication::activeModalWidget())
        box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

int show(const QString& text, QWidget* parent, const QString& caption, unsigned flags)
{
    if (!(flags & SystemModal)) {
        showModeless(text, parent, caption, flags);
        // The modeless box is not waited for, and its answer never reaches the caller.
        return Modeless;
    }
    const Prepared p = prepare(text, caption, flags);
    // The parent's window keeps its parts while the box waits for the answer.
    const ModalScope busy(parent);
    if (p.scripted) {
        // An answer function, when set, is asked instead of the queue; an empty queue answers
        // Closed.
        if (g_answerBy)
            return g_answerBy(p.shown);
        return g_answers.isEmpty() ? Closed : g_answers.takeFirst();
    }
    CGwMessageBox* box = createBox(p.shown, parent);
    box->setWindowModality(Qt::ApplicationModal);
    // The parent may go away while the box waits; it then takes the box with it.
    const QPointer<QDialog> guard(box);
    const int result = box->exec();
    // If the box was deleted during exec, as with its parent, the guard is null and the box is not
    // deleted a second time.
    if (!guard)
        return Closed;
    delete box;
    return result;
}

namespace Script {
void answerWith(const QList<int>& answers)
{
    g_scripted = true;
    g_answers = answers;
    // Setting a queue clears any answer function, and answerBy clears the queue, so one source
    // answers at a time.
    g_answerBy = {};
}
void answerBy(std::function<int(const Shown&)> answer)
{
    g_scripted = true;
    g_answers.clear();
    g_answerBy = std::move(answer);
}
void stop()
{
    // Recorded boxes are kept; clearShown() discards them separately.
    g_scripted = false;
    g_answers.clear();
    g_answerBy = {};
}
bool active()
{
    return g_scripted;
}
const QList<Shown>& shown()
{
    return g_shown;
}
void clearShown()
{
    g_shown.clear();
}
} // namespace Script

void setTimeoutMs(int milliseconds)
{
    g_timeoutMs = milliseconds;
}

int timeoutMs()
{
    return g_timeoutMs;
}

} // namespace GwMessageBox
