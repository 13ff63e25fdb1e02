#pragma once

#include <QCalendarWidget>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

class QLabel;

// The month calendar of the scheduler and the event calendar: named day styles with
// pictures, captions of its own for the weekdays and months, date limits, and signals
// when a date is selected, double-clicked or another month is shown. Dates travel as
// "MM/DD/YYYY" texts. It opens on today, selected, weeks starting on Sunday.
class CKBCalMonth : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CKBCalMonth(QWidget* parent = nullptr);

    // Limits of the dates that can be shown and selected; a text that is no date is
    // ignored.
    void setLowestDate(const QString& date);
    void setHighestDate(const QString& date);
    // Shows the month of a date ("%02i/01/%04i").
    void showDate(const QString& date);
    QString selectedDateText() const;

    // The shown month: its number, year and days.
    int shownMonth() const { return monthShown(); }
    int shownYear() const { return yearShown(); }
    int daysInShownMonth() const;

    // Named day styles; a style's picture is drawn in the cells of the days that have it.
    void removeAllStyles();
    void addStyle(const QString& name);
    int styleCount() const { return int(m_styles.size()); }
    void setStylePicture(int index, const QImage& picture);
    // The style of a day of the shown month (1-based); days without one have "".
    void setDayStyle(int day, const QString& style);
    QString dayStyle(int day) const;
    // 1 (Sunday) to 7.
    int dayWeekday(int day) const;

    // Captions: weekday 1 (Sunday) to 7, month 1 to 12.
    void setWeekdayCaption(int weekday, const QString& caption);
    void setMonthCaption(int month, const QString& caption);
    // The English weekday and month names through the language table, and the dates
    // from 01/01/1990 to 12/31/2037, as the console's calendars show them.
    void setUpConsoleCalendar();
    // Shows the month before (-1) or after (1) the shown one.
    void stepMonth(int step);

signals:
    void dateSelected();
    void dateDoubleClicked();
    void shownMonthChanged();

protected:
    // The first showing counts as a change of the shown month, as the calendar's users
    // expect one when it appears.
    void showEvent(QShowEvent* event) override;
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    void onPageChanged();
    void applyMonthCaptions();

    struct Style {
        QString name;
        QImage picture;
    };
    QList<Style> m_styles;
    QHash<int, QString> m_dayStyles; // day of the shown month -> style
    QList<QLabel*> m_weekdayLabels;  // Sunday first
    QString m_monthCaptions[12];
    bool m_shownOnce = false;
};
