// The graph's plain rules (slots, the point cap, statistics, scale, time labels) and
// the chart that draws them.
#include "logs/chart2d.h"
#include "logs/graphmodel.h"
#include "logs/graphscale.h"
#include "logs/graphscaledlg.h"
#include "logs/logreaders.h"
#include "shell/gwmessagebox.h"

#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// A name already plotted is refused. Once four names are added the model is full and a fifth add
// reports Full; reset frees every slot.
TEST(GraphModel, DuplicateAndFifthVariablesAreNotAdded)
{
    GraphModel model;
    EXPECT_EQ(model.add("Input Voltage", 0), GraphModel::AddResult::Added);
    EXPECT_EQ(model.add("Input Voltage", 0), GraphModel::AddResult::AlreadyPlotted);
    for (const char* name : {"Output Load", "Battery Capacity", "Humidity"})
        EXPECT_EQ(model.add(name, 1), GraphModel::AddResult::Added);
    EXPECT_TRUE(model.full());
    EXPECT_EQ(model.add("UPS Temperature", 9), GraphModel::AddResult::Full);
    model.reset();
    EXPECT_EQ(model.usedCount(), 0);
}

// Fourteen days of one line a minute exceed the point cap. Each series stops at kMaxPoints, ending
// at the last minute of the seventh day, and maximumExceeded is raised.
TEST(GraphModel, TwoWeeksOfMinutesPlotOneWeekAndRaiseTheFlag)
{
    GraphModel model;
    model.add("Input Voltage", 0);
    model.add("Output Load", 1);
    const QDate first(2026, 3, 1);
    model.beginLoad(first);
    for (int day = 0; day < 14; ++day)
        for (int minute = 0; minute < 1440; ++minute) {
            // The load column carries the day index, so the maximum of the kept points, 6, shows
            // that only days 0 to 6 were plotted.
            const QString line = QString::asprintf("2026,03,%02d,%02d:%02d:00,230.%d,%d", day + 1,
                                                   minute / 60, minute % 60, minute % 10, day);
            readGraphLine(line, 20260301, 20260314, model);
        }
    EXPECT_TRUE(model.maximumExceeded());
    for (int slot = 0; slot < 2; ++slot) {
        const GraphSeries& s = model.series()[slot];
        EXPECT_EQ(s.pointCount, GraphModel::kMaxPoints);
        EXPECT_EQ(s.points.size(), GraphModel::kMaxPoints);
        EXPECT_EQ(s.lastTime(first), QDateTime(QDate(2026, 3, 7), QTime(23, 59)));
    }
    EXPECT_EQ(model.series()[1].maximum, 6) << "only the first week's loads";
}

// Statistics rows give name, count, minimum, maximum and average, and a slot without samples shows
// dashes. statisticText rounds to one decimal.
TEST(GraphModel, StatisticsOfThreeSamples)
{
    GraphModel model;
    model.add("Output Load", 0);
    model.add("Humidity", 1);
    model.beginLoad(QDate(2026, 3, 1));
    for (const double v : {10.0, 20.0, 30.0})
        model.addSample(0, QDate(2026, 3, 1), int(v) * 60, v);
    EXPECT_EQ(model.statisticsRows(), (QList<QStringList>{{"Output Load", "3", "10", "30", "20"},
                                                          {"Humidity", "-", "-", "-", "-"}}));
    EXPECT_EQ(statisticText(20.25), "20.3");
    EXPECT_EQ(model.firstTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 10)));
}

// X counts calendar days and the time of day, so the night the clocks go forward
// has no gap and no shift, whatever the machine's time zone.
TEST(GraphModel, DaylightSavingDayShiftsNothing)
{
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    GraphModel model;
    model.add("Input Voltage", 0);
    model.beginLoad(QDate(2026, 3, 28));
    readGraphLine(u"2026,03,29,01:59:00,230", 20260328, 20260330, model);
    readGraphLine(u"2026,03,29,03:00:00,231", 20260328, 20260330, model);
    readGraphLine(u"2026,03,30,00:00:00,232", 20260328, 20260330, model);
    const QList<QPointF>& p = model.series()[0].points;
    ASSERT_EQ(p.size(), 3);
    // 01:59 on the second day is 86400 + 7140. 03:00 is 86400 + 10800, 61 minutes later, with no
    // hour removed. Midnight of the third day is 2 * 86400.
    EXPECT_EQ(p[0].x(), 86400 + 7140);
    EXPECT_EQ(p[1].x(), 86400 + 10800);
    EXPECT_EQ(p[2].x(), 2 * 86400);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

// The Choice variable is left out despite its graph number, and the Text one has no graph number.
// The two kept are sorted by name, and logColumn is each one's index in the input list.
TEST(GraphVariables, LoggedNumbersSortedByName)
{
    QList<UpsVariable> vars(4);
    vars[0].name = "Output Load";
    vars[0].graphNumber = 1;
    vars[1].name = "Battery Status";
    vars[1].kind = UpsVariable::Choice;
    vars[1].graphNumber = 2;
    vars[2].name = "Input Voltage";
    vars[2].kind = UpsVariable::Real;
    vars[2].graphNumber = 3;
    vars[3].name = "UPS Name";
    vars[3].kind = UpsVariable::Text;
    const QList<GraphVariable> result = graphVariables(vars);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].name, "Input Voltage");
    EXPECT_EQ(result[0].logColumn, 2);
    EXPECT_EQ(result[1].name, "Output Load");
    EXPECT_EQ(result[1].logColumn, 0);
}

// Only a manual scale is checked. The minimum must be strictly below the maximum, and the
// beginning may equal the ending but not pass it.
TEST(GraphScale, ManualLimitsAreChecked)
{
    GraphScale scale;
    scale.manual = true;
    scale.yMinimum = scale.yMaximum = 50;
    scale.xBeginning = scale.xEnding = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    EXPECT_EQ(scale.check(), "Minimum value must be less than maximum value.");
    scale.yMaximum = 51;
    EXPECT_EQ(scale.check(), "");
    scale.xBeginning = scale.xBeginning.addSecs(60);
    EXPECT_EQ(scale.check(), "The beginning date must be less than or equal to the ending date");
    scale.manual = false;
    EXPECT_EQ(scale.check(), "") << "an automatic scale has nothing to check";
}

TEST(ScaleTime, HoursAndMinutesWrap)
{
    // In 24-hour mode hour and minute wrap separately. 23:59 plus an hour is 00:59, plus a minute
    // is 00:00 without changing the hour, and minus a minute shows 59 again.
    ScaleTime t = ScaleTime::fromTime(QTime(23, 59), true);
    t.stepHour(1);
    t.stepMinute(1);
    EXPECT_EQ(t.time(), QTime(0, 0));
    EXPECT_EQ(t.amPmText(), "");
    t.stepMinute(-1);
    EXPECT_EQ(t.minuteText(), "59");

    // In 12-hour mode AM and PM flip only when a step crosses between 11 and 12 in either
    // direction.
    ScaleTime twelve = ScaleTime::fromTime(QTime(11, 5), false);
    EXPECT_EQ(twelve.amPmText(), "AM");
    twelve.stepHour(1); // 11 AM -> 12 PM
    EXPECT_EQ(twelve.time(), QTime(12, 5));
    EXPECT_EQ(twelve.hourText(), "12");
    twelve.stepHour(1); // 12 PM -> 1 PM, no toggle
    EXPECT_EQ(twelve.time(), QTime(13, 5));
    twelve.stepHour(-1);
    twelve.stepHour(-1); // 12 PM -> 11 AM
    EXPECT_EQ(twelve.time(), QTime(11, 5));
    EXPECT_EQ(twelve.amPmText(), "AM");
}

TEST(GraphScaleDlg, RefusesAnEmptyRangeAndStepsTimes)
{
    // Message boxes are answered by script and recorded, so the refusal's text can be read back.
    GwMessageBox::Script::answerWith({});
    GwMessageBox::Script::clearShown();
    CGraphScaleDlg dialog(GraphScale(), QDate(2026, 3, 1), QDate(2026, 3, 2));
    EXPECT_FALSE(dialog.minimumEdit()->isEnabled()) << "automatic until Manual is chosen";
    dialog.manualButton()->setChecked(true);
    EXPECT_TRUE(dialog.minimumEdit()->isEnabled());
    dialog.minimumEdit()->setText("50");
    dialog.maximumEdit()->setText("50");
    EXPECT_FALSE(dialog.confirm());
    ASSERT_EQ(GwMessageBox::Script::shown().size(), 1);
    EXPECT_EQ(GwMessageBox::Script::shown()[0].text,
              "Minimum value must be less than maximum value.");
    dialog.maximumEdit()->setText("60");
    dialog.stepTime(true, true, 1); // 23:59 -> 00:59 on the last day
    EXPECT_EQ(dialog.time(true).time(), QTime(0, 59));
    EXPECT_TRUE(dialog.confirm());
    const GraphScale scale = dialog.scale();
    EXPECT_TRUE(scale.manual);
    EXPECT_EQ(scale.yMaximum, 60);
    // The ending takes 59 seconds, so the whole last minute lies inside the range.
    EXPECT_EQ(scale.xEnding, QDateTime(QDate(2026, 3, 2), QTime(0, 59, 59)));
    GwMessageBox::Script::stop();
}

TEST(TimeLabels, HoursUpToTwoDaysThenDays)
{
    const QDate first(2026, 3, 1);
    // Hour labels are used up to two days less one second. At three days the axis shows one
    // month/day label per day.
    EXPECT_TRUE(hourLabels(0, 2 * 86400 - 1));
    EXPECT_FALSE(hourLabels(0, 3 * 86400 - 1));
    const QList<AxisLabel> two = timeLabels(first, 0, 2 * 86400 - 1);
    ASSERT_FALSE(two.isEmpty());
    EXPECT_EQ(two.first().text, "00:00");
    EXPECT_LE(two.size(), 13);
    const QList<AxisLabel> three = timeLabels(first, 0, 3 * 86400 - 1);
    QStringList texts;
    for (const AxisLabel& l : three)
        texts << l.text;
    EXPECT_EQ(texts, (QStringList{"03/01", "03/02", "03/03"}));
}

TEST(ReadOut, NamesTheNearestPoint)
{
    // 86400 + 3600 + 61 is the second day at 01:01:01, and the value is rounded to a whole number,
    // 229.87 to 230. The passed function returns its text unchanged.
    EXPECT_EQ(readOutText(QDate(2026, 3, 1), 86400 + 3600 + 61, 229.87,
                          [](const QString& s) { return s; }),
              "March 02, 2026  01:01:01  Value 230");
}

TEST(Chart2D, AxesSeriesAndNearestPoint)
{
    CChart2D chart;
    chart.resize(800, 500);
    chart.setXAxis(QDate(2026, 3, 1), 0, 2 * 86400 - 1);
    EXPECT_EQ(chart.xLabelFormat(), "%H:%M");
    EXPECT_TRUE(chart.xLabels().contains("12:00"));
    EXPECT_EQ(chart.xLabels().count("00:00"), 2) << "midnight of both days";
    chart.setXAxis(QDate(2026, 3, 1), 0, 3 * 86400 - 1);
    EXPECT_EQ(chart.xLabelFormat(), "%m/%d");

    chart.setSeries(0, "Input Voltage", {{0, 220}, {86400, 240}, {172800, 230}});
    EXPECT_LT(chart.yMinimum(), 220);
    EXPECT_GT(chart.yMaximum(), 240);
    chart.setYLimits(0, 500);
    EXPECT_EQ(chart.yMaximum(), 500);
    chart.show();
    const QImage image = chart.renderImage(QSize(600, 400));
    EXPECT_EQ(image.size(), QSize(600, 400));

    // The view position of the middle point finds it.
    chart.resize(800, 500);
    const QPointF scene = chart.chart()->mapToPosition(QPointF(86400, 240));
    const QPoint view = chart.mapFromScene(chart.chart()->mapToScene(scene));
    const auto nearest = chart.nearestPoint(view + QPoint(3, 3));
    ASSERT_TRUE(nearest);
    EXPECT_EQ(*nearest, QPointF(86400, 240));
    chart.clearSeries();
    EXPECT_FALSE(chart.nearestPoint(view));
}

} // namespace
