/*
 * Widens dialogs so their title bar can show the whole caption. An application-wide event filter
 * watches Show and WindowTitleChange events of top-level dialogs. On each one it raises the
 * dialog's minimum width to the caption's measured width, capped at the screen's available width.
 */
#include "shell/captionwidth.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>

#include <algorithm>

namespace {

// The icon and three buttons of a title bar, and a margin on each side.
constexpr int kDecoration = 4 * 24 + 16;

class CaptionWidthGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow())
                widen(*dialog);
        }
        // Returns false so every event still reaches its target; the guard only observes.
        return false;
    }

private:
    static void widen(QDialog& dialog)
    {
        int wanted = captionWidth(dialog.windowTitle());
        if (const QScreen* screen = dialog.screen())
            wanted = std::min(wanted, screen->availableGeometry().width());
        // Never narrows a dialog: a minimum width that is already wide enough is left alone.
        if (dialog.minimumWidth() >= wanted)
            return;
        // A layout that fixes the size would undo the minimum: it keeps the least instead.
        if (dialog.layout() && dialog.layout()->sizeConstraint() == QLayout::SetFixedSize)
            dialog.layout()->setSizeConstraint(QLayout::SetMinimumSize);
        dialog.setMinimumWidth(wanted);
        // Raising the minimum alone can leave the current width smaller, so the dialog is resized
        // to match.
        if (dialog.width() < wanted)
            dialog.resize(wanted, dialog.height());
    }
};

} // namespace

int captionWidth(const QString& caption)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption) + kDecoration;
}

void installCaptionWidthGuard()
{
    // Only one guard exists for the application, so later calls install nothing. Parented to qApp,
    // it lives as long as the application.
    static CaptionWidthGuard* guard = nullptr;
    if (!guard) {
        guard = new CaptionWidthGuard(qApp);
        qApp->installEventFilter(guard);
    }
}
