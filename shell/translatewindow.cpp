#include "shell/translatewindow.h"

#include "shell/languagetable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

namespace {

bool translateText(QWidget* w)
{
    if (w->property(kControlHostProperty).toBool())
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            combo->removeItem(i);
            combo->insertItem(i, Translate(text));
        }
        return true;
    }
    auto translated = [](const QString& text) { return text.isEmpty() ? text : Translate(text); };
    if (w->isWindow()) {
        w->setWindowTitle(translated(w->windowTitle()));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(translated(label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(translated(button->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(translated(group->title()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(translated(edit->text()));
    }
    return true;
}

// Qt nests controls inside group boxes and frames where the native dialog kept them
// side by side, so those containers are looked through.
bool isPlainContainer(const QWidget* w)
{
    if (qobject_cast<const QDialog*>(w) || w->property(kControlHostProperty).toBool())
        return false;
    const char* cls = w->metaObject()->className();
    return qobject_cast<const QGroupBox*>(w) || qstrcmp(cls, "QWidget") == 0 ||
           qstrcmp(cls, "QFrame") == 0;
}

void translateControls(QWidget* parent)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        translateText(w);
        if (isPlainContainer(w))
            translateControls(w);
    }
}

// A control that takes input and shows no text of its own is named, for assistive
// technology, by the caption that precedes it among its siblings, as the native dialogs
// named it: the caption becomes its label (Qt's label relation), so the caption's text
// is its name and the caption's mnemonic reaches it.
bool needsCaption(const QWidget* w)
{
    if (w->focusPolicy() == Qt::NoFocus || !w->accessibleName().isEmpty())
        return false;
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text().isEmpty();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

void relateCaptions(QWidget* parent)
{
    QLabel* caption = nullptr;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            caption = !label->text().isEmpty() && !label->buddy() ? label : nullptr;
            continue;
        }
        if (caption && needsCaption(w)) {
            caption->setBuddy(w);
            caption = nullptr;
        }
        if (isPlainContainer(w))
            relateCaptions(w);
    }
}

} // namespace

bool TranslateWindow(QWidget* window, bool includeChildren)
{
    if (!window)
        return false;
    const bool done = translateText(window);
    if (includeChildren && !window->property(kControlHostProperty).toBool()) {
        translateControls(window);
        relateCaptions(window);
    }
    return done;
}
