/*
 * Measures, for each shown control of a window, how many pixels its text needs against the room
 * the control or its style gives it, and collects those that come short; a second check compares
 * the window's width with what its caption needs. clippedTexts walks every descendant widget once,
 * skips hidden ones and those listed by name, then picks a measure by control type: labels, push,
 * check and radio buttons, group box titles, tab titles and tree view headings, each with its own
 * padding. textWidth does the shared measuring, and controlName gives the key used both in the
 * report and in the elidedOnPurpose list.
 */
#include "tests/screens/textfit.h"

#include "shell/captionwidth.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace gwtest {

namespace {

// The ctrlId property wins over the object name, so an elidedOnPurpose entry must be the number
// whenever the control has one.
QString controlName(const QWidget* w)
{
    const QVariant id = w->property("ctrlId");
    return id.isValid() ? QString::number(id.toInt()) : w->objectName();
}

// The text as drawn: mnemonics removed, the widest line of several.
int textWidth(const QFontMetrics& metrics, QString text, bool mnemonics)
{
    // "&&" is parked as a placeholder character so single ampersands can be removed and doubled
    // ones come back as one literal "&": "Save && E&xit" is measured as "Save & Exit".
    if (mnemonics)
        text.replace(QLatin1String("&&"), QChar(0x1))
            .remove(QLatin1Char('&'))
            .replace(QChar(0x1), QLatin1Char('&'));
    int widest = 0;
    // Each newline-separated line is measured on its own; only the widest counts against the
    // control's width.
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool shownOnScreen(const QWidget* w, const QWidget* window)
{
    // A control of zero width counts as not shown, so a collapsed control is never reported.
    return w->isVisibleTo(window) && w->width() > 0;
}

} // namespace

QList<ClippedText> clippedTexts(QWidget* window, const QStringList& elidedOnPurpose)
{
    QList<ClippedText> clipped;
    const auto check = [&](const QWidget* w, const QString& text, int needs, int has) {
        // Strictly greater: a text exactly as wide as its room fits.
        if (needs > has)
            clipped.append({controlName(w), text, needs, has});
    };
    const auto allowed = [&](const QWidget* w) {
        return !shownOnScreen(w, window) || elidedOnPurpose.contains(controlName(w));
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (allowed(w))
            continue;
        const QStyle* style = w->style();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Rich text and picture labels are skipped because plain font metrics cannot tell how
            // wide they draw.
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
                Qt::mightBeRichText(label->text()) || !label->pixmap().isNull())
                continue;
            // The margin lies on both sides, the indent on one; a negative indent is counted as
            // none.
            const int margin = label->margin() * 2 + std::max(label->indent(), 0);
            // Ampersands are stripped only for a label with a buddy, as only then are they read as
            // mnemonics.
            const bool mnemonic = label->buddy() != nullptr;
            // A label that wraps breaks its lines between words only: each word must fit.
            int needs = 0;
            if (label->wordWrap()) {
                for (const QString& word : label->text().split(
                         QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    needs = std::max(needs, textWidth(label->fontMetrics(), word, mnemonic));
            } else {
                needs = textWidth(label->fontMetrics(), label->text(), mnemonic);
            }
            check(label, label->text(), needs + margin, label->contentsRect().width());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // The text against the contents rectangle the style gives the button.
            if (button->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
            const bool checkBox = qobject_cast<QCheckBox*>(w) != nullptr;
            // Tool buttons and other button kinds are left out here, after the option has been
            // filled.
            if (!radio && !checkBox && !qobject_cast<QPushButton*>(w))
                continue;
            const QStyle::SubElement contents = radio      ? QStyle::SE_RadioButtonContents
                                                : checkBox ? QStyle::SE_CheckBoxContents
                                                           : QStyle::SE_PushButtonContents;
            // An icon adds its width plus a 4 px gap before the text.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            check(button, button->text(),
                  textWidth(button->fontMetrics(), button->text(), true) + icon,
                  style->subElementRect(contents, &option, button).width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty())
                continue;
            // A checkable group's title sits after its check indicator, plus 6 px.
            const int indicator =
                group->isCheckable() ? style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) + 6
                                     : 0;
            check(group, group->title(),
                  textWidth(group->fontMetrics(), group->title(), true) + indicator + 16,
                  group->width());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // 2 * x / 2 multiplies first, so the padding is the whole tab spacing metric.
            const int padding =
                2 * style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs) / 2;
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, tabs->tabText(i),
                      textWidth(tabs->fontMetrics(), tabs->tabText(i), true) + padding,
                      tabs->tabRect(i).width());
            // A row of tabs wider than the bar scrolls behind arrows: some titles are hidden.
            for (const QToolButton* arrow : tabs->findChildren<QToolButton*>())
                if (arrow->isVisibleTo(tabs))
                    check(tabs, QStringLiteral("(tab row)"), 1, 0);
        } else if (auto* view = qobject_cast<QTreeView*>(w)) {
            const QHeaderView* header = view->header();
            // With the header hidden no heading is visible, so none is checked.
            if (header->isHidden())
                continue;
            const int margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < header->count(); ++c) {
                const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
                // Hidden, zero-size and untitled columns have no heading on screen to cut.
                if (header->isSectionHidden(c) || header->sectionSize(c) == 0 || heading.isEmpty())
                    continue;
                check(view, heading, header->fontMetrics().horizontalAdvance(heading) + margin,
                      header->sectionSize(c));
            }
        }
    }
    return clipped;
}

bool captionFits(const QWidget* window, int* needs)
{
    // The wanted width is handed back through needs whether or not the caption fits.
    const int wanted = captionWidth(window->windowTitle());
    if (needs)
        *needs = wanted;
    return window->width() >= wanted;
}

} // namespace gwtest
