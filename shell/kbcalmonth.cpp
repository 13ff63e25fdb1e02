/*
 * Adapts QCalendarWidget into a month calendar driven by MM/dd/yyyy texts and one-based,
 * Sunday-first weekdays, with replaceable weekday and month captions. Days of the shown month can
 * be given a named style, whose picture paintCell draws in place of the default cell. Day styles
 * belong to the shown month: onPageChanged clears them and emits shownMonthChanged. showEvent also
 * emits that signal once, so listeners can fill in the first month.
 */
#include "shell/kbcalmonth.h"

#include "shell/languagetable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDate dateOf(const QString& text)
{
    // Anything not exactly in MM/dd/yyyy after trimming gives an invalid date, which the setters
    // below ignore.
    return QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
}

} // namespace

CKBCalMonth::CKBCalMonth(QWidget* parent) : QCalendarWidget(parent)
{
    setFirstDayOfWeek(Qt::Sunday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The weekday captions are ours: a row of labels in place of the locale's.
    setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // Our weekday 1 is Sunday, which is Qt's 7; weekdays 2 to 7 map to Qt's 1 to 6.
        const int qtDay = weekday == 1 ? 7 : weekday - 1;
        auto* label = new QLabel(QLocale().dayName(qtDay, QLocale::ShortFormat), header);
        label->setAlignment(Qt::AlignCenter);
        row->addWidget(label, 1);
        m_weekdayLabels.append(label);
    }
    // Index 1 places the caption row after the first item of the calendar's own vertical layout;
    // if that layout is not a QVBoxLayout, the row is not inserted.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertWidget(1, header);
    for (int month = 1; month <= 12; ++month)
        m_monthCaptions[month - 1] = QLocale().standaloneMonthName(month);
    // Done before the signals are connected, so nothing is emitted for the first page; showEvent
    // covers that.
    setSelectedDate(QDate::currentDate());
    connect(this, &QCalendarWidget::clicked, this, &CKBCalMonth::dateSelected);
    connect(this, &QCalendarWidget::activated, this, &CKBCalMonth::dateDoubleClicked);
    connect(this, &QCalendarWidget::currentPageChanged, this, &CKBCalMonth::onPageChanged);
}

void CKBCalMonth::setLowestDate(const QString& date)
{
    if (const QDate d = dateOf(date); d.isValid())
        setMinimumDate(d);
}

void CKBCalMonth::setHighestDate(const QString& date)
{
    if (const QDate d = dateOf(date); d.isValid())
        setMaximumDate(d);
}

void CKBCalMonth::showDate(const QString& date)
{
    if (const QDate d = dateOf(date); d.isValid())
        setCurrentPage(d.year(), d.month());
}

QString CKBCalMonth::selectedDateText() const
{
    return selectedDate().toString(QStringLiteral("MM/dd/yyyy"));
}

int CKBCalMonth::daysInShownMonth() const
{
    return QDate(yearShown(), monthShown(), 1).daysInMonth();
}

void CKBCalMonth::removeAllStyles()
{
    m_styles.clear();
    m_dayStyles.clear();
    updateCells();
}

void CKBCalMonth::addStyle(const QString& name)
{
    m_styles.append({name, QImage()});
}

void CKBCalMonth::setStylePicture(int index, const QImage& picture)
{
    if (index >= 0 && index < m_styles.size()) {
        m_styles[index].picture = picture;
        updateCells();
    }
}

void CKBCalMonth::setDayStyle(int day, const QString& style)
{
    // Days outside the shown month are ignored, e.g. day 31 while February is shown.
    if (day < 1 || day > daysInShownMonth())
        return;
    // An unchanged style skips the repaint.
    if (m_dayStyles.value(day) == style)
        return;
    m_dayStyles.insert(day, style);
    updateCells();
}

QString CKBCalMonth::dayStyle(int day) const
{
    return m_dayStyles.value(day);
}

int CKBCalMonth::dayWeekday(int day) const
{
    const QDate d(yearShown(), monthShown(), day);
    // Qt counts Monday 1 to Sunday 7; %7+1 gives Sunday 1, Monday 2 and Saturday 7.
    return d.isValid() ? d.dayOfWeek() % 7 + 1 : 0;
}

void CKBCalMonth::setWeekdayCaption(int weekday, const QString& caption)
{
    // Captions are cut to three characters, so "Wednesday" shows as "Wed".
    if (weekday >= 1 && weekday <= 7)
        m_weekdayLabels[weekday - 1]->setText(caption.left(3));
}

void CKBCalMonth::setMonthCaption(int month, const QString& caption)
{
    if (month >= 1 && month <= 12) {
        m_monthCaptions[month - 1] = caption;
        applyMonthCaptions();
    }
}

void CKBCalMonth::setUpConsoleCalendar()
{
    static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    setLowestDate(QStringLiteral("01/01/1990"));
    setHighestDate(QStringLiteral("12/31/2037"));
    for (int weekday = 1; weekday <= 7; ++weekday)
        setWeekdayCaption(weekday, Translate(kWeekdays[weekday - 1]));
    for (int month = 1; month <= 12; ++month)
        setMonthCaption(month, Translate(kMonths[month - 1]));
}

void CKBCalMonth::stepMonth(int step)
{
    int month = shownMonth() + step;
    int year = shownYear();
    // Stepping back from January gives month 0, which becomes December of the year before;
    // stepping on from December gives January of the next year.
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    showDate(QString::asprintf("%02i/01/%04i", month, year));
}

void CKBCalMonth::applyMonthCaptions()
{
    // The month button and its menu are the calendar's own; their texts follow ours.
    auto* button = findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    // The button is found by the object name Qt gives its internal month button; if it is absent,
    // the captions stay as Qt made them.
    if (!button)
        return;
    button->setText(m_monthCaptions[monthShown() - 1]);
    if (QMenu* menu = button->menu()) {
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size() && i < 12; ++i)
            actions[i]->setText(m_monthCaptions[i]);
    }
}

void CKBCalMonth::onPageChanged()
{
    // Styles are keyed by day number only, so they are dropped before the new month could inherit
    // them.
    m_dayStyles.clear();
    applyMonthCaptions();
    emit shownMonthChanged();
}

void CKBCalMonth::showEvent(QShowEvent* event)
{
    QCalendarWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        emit shownMonthChanged();
    }
}

void CKBCalMonth::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    // Only days of the shown month get a styled picture; days of adjacent months visible in the
    // grid paint normally.
    if (date.month() == monthShown() && date.year() == yearShown()) {
        const QString style = m_dayStyles.value(date.day());
        for (const Style& s : m_styles) {
            // The first style whose name matches and which has a picture wins; a style without a
            // picture falls through to default painting.
            if (s.name != style || s.picture.isNull())
                continue;
            painter->save();
            painter->fillRect(rect, palette().base());
            // Scaled to 2 pixels inside each edge of the cell, keeping its aspect ratio, and then
            // centered.
            const QImage picture = s.picture.scaled(rect.size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation);
            painter->drawImage(rect.center() - QPoint(picture.width() / 2, picture.height() / 2),
                               picture);
            painter->restore();
            QFont bold = painter->font();
            bold.setBold(true);
            painter->save();
            painter->setFont(bold);
            // The selected day gets a translucent navy overlay, since the default selection
            // painting is skipped for styled cells.
            if (date == selectedDate())
                painter->fillRect(rect.adjusted(1, 1, -1, -1), QColor(0, 0, 128, 90));
            painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
            painter->restore();
            return;
        }
    }
    QCalendarWidget::paintCell(painter, rect, date);
}
