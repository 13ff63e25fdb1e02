/*
 * Runs the graph dialog. The box lists the numeric logged variables; Add puts the selected one in
 * a free slot of the GraphModel and reloads, and Apply checks the typed range before reloading.
 * reload() clears the chart and lets a graph retrieval fill the model's series for the range while
 * the dialog is disabled. It then hands each slot's points, with a translated name and units, to
 * the chart, and sets the axes from either the automatic range or the manual scale. The result
 * buttons stay disabled until a load has run, and Reset disables them again.
 */
#include "logs/graphdlg.h"

#include "logs/chart2d.h"
#include "logs/graphscaledlg.h"
#include "logs/graphstatsdlg.h"
#include "logs/logreaders.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_graphdlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {
constexpr int kSecondsPerDay = 86400;
// Buttons that need something plotted.
constexpr int kResultButtons[] = {1012, 1078, 1015, 1085};
} // namespace

CGraphDlg::CGraphDlg(CLogService& service, const QList<UpsVariable>& variables,
                     const QString& system, QWidget* parent)
    : QDialog(parent), m_service(service), m_graphable(graphVariables(variables)), m_system(system)
{
    Ui::CGraphDlg ui;
    ui.setupUi(this);
    m_variables = controlById<QComboBox>(this, 1004);
    m_chart = controlById<CChart2D>(this, 1000);
    m_readOut = controlById<QLabel>(this, 1271);
    m_beginning = controlById<QLineEdit>(this, 1145);
    m_ending = controlById<QLineEdit>(this, 1146);
    TranslateWindow(this, true);

    for (const GraphVariable& v : std::as_const(m_graphable))
        m_variables->addItem(v.displayName);
    if (m_variables->count() > 0)
        m_variables->setCurrentIndex(0);
    // Both dates start as today; if today's text does not parse back into a range, m_range falls
    // back to today's date directly.
    const QString today = todayText(session().display.dateFormat);
    m_beginning->setText(today);
    m_ending->setText(today);
    const auto range = checkLogRange(today, today, session().display.dateFormat);
    m_range = range.range.value_or(LogRange{QDate::currentDate(), QDate::currentDate()});

    QPushButton* applyButton = button(1093);
    applyButton->setEnabled(false);
    // Typing in either date only enables Apply; nothing reloads until Apply is clicked.
    for (QLineEdit* edit : {m_beginning, m_ending})
        connect(edit, &QLineEdit::textEdited, applyButton,
                [applyButton] { applyButton->setEnabled(true); });
    connect(applyButton, &QPushButton::clicked, this, &CGraphDlg::apply);
    connect(button(1011), &QPushButton::clicked, this, &CGraphDlg::add);
    connect(button(1012), &QPushButton::clicked, this, &CGraphDlg::reset);
    connect(button(1078), &QPushButton::clicked, this, &CGraphDlg::showStatistics);
    connect(button(1085), &QPushButton::clicked, this, &CGraphDlg::showScale);
    connect(button(1015), &QPushButton::clicked, this, &CGraphDlg::print);
    connect(button(1), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_chart, &CChart2D::pointHovered, this, &CGraphDlg::showPoint);
    for (const int id : kResultButtons)
        button(id)->setEnabled(false);
    // The axes are set before anything is plotted, so the empty chart already spans the starting
    // range.
    applyAxes();
}

QPushButton* CGraphDlg::button(int id) const
{
    return controlById<QPushButton>(const_cast<CGraphDlg*>(this), id);
}

QString CGraphDlg::readOut() const
{
    return m_readOut->text();
}

void CGraphDlg::add()
{
    const int index = m_variables->currentIndex();
    // An empty box gives index -1 and returns here.
    if (index < 0 || index >= m_graphable.size())
        return;
    const GraphVariable& v = m_graphable[index];
    // A variable that is already plotted, or a full model, leaves the chart as it is; only a newly
    // claimed slot reloads, and the reload covers all slots.
    if (m_model.add(v.name, v.logColumn) != GraphModel::AddResult::Added)
        return;
    reload();
}

void CGraphDlg::reset()
{
    m_model.reset();
    m_chart->clearSeries();
    m_chart->setYTitle({});
    m_readOut->clear();
    enableButtons(false);
}

bool CGraphDlg::apply()
{
    const LogRangeCheck check =
        checkLogRange(m_beginning->text(), m_ending->text(), session().display.dateFormat);
    if (!check.range) {
        GwMessageBox::show(Translate(check.error), this);
        (check.field == LogRangeCheck::Ending ? m_ending : m_beginning)->setFocus();
        return false;
    }
    m_range = *check.range;
    // Applied: the button waits for the next change of the range.
    button(1093)->setEnabled(false);
    reload();
    return true;
}

void CGraphDlg::reload()
{
    m_chart->clearSeries();
    // Every slot's points are emptied, and their X values are counted from the range's first day
    // before the retrieval adds samples.
    m_model.beginLoad(m_range.first);
    // The dialog is disabled while the retrieval runs, so its buttons cannot be clicked during the
    // load.
    setEnabled(false);
    CGraphRetrieval retrieval(m_service, this, m_model);
    retrieval.setDays(m_range.firstDay(), m_range.lastDay());
    retrieval.retrieve();
    setEnabled(true);
    // Remembered so that printHeader can note that the load was aborted.
    m_cancelled = retrieval.status() == CLogRetrieval::Cancelled;
    // Each series names its units, and the Y axis carries the units of all it draws.
    QStringList units;
    for (int slot = 0; slot < GraphModel::kSlots; ++slot) {
        const GraphSeries& s = m_model.series()[slot];
        QString name = s.used() ? Translate(s.name) : QString();
        // The units come from the graphable variable with the series' name; a unit shared by
        // several series appears once in the Y title, so units u1, u1, u2 give "u1, u2".
        for (const GraphVariable& v : std::as_const(m_graphable)) {
            if (s.used() && v.name == s.name && !v.units.isEmpty()) {
                name += QStringLiteral(" (%1)").arg(v.units);
                if (!units.contains(v.units))
                    units << v.units;
            }
        }
        m_chart->setSeries(slot, name, s.points);
    }
    m_chart->setYTitle(units.join(QStringLiteral(", ")));
    applyAxes();
    // Messages appear only after a successful load; a cancelled or failed load just shows whatever
    // was plotted.
    if (retrieval.status() == CLogRetrieval::Success) {
        if (!m_model.anyPoints())
            GwMessageBox::show(Translate("There is no data to display in the specified range"),
                               this);
        else if (m_model.maximumExceeded())
            GwMessageBox::show(Translate("Maximum data points exceeded.") + QLatin1Char('\n') +
                                   Translate("Select smaller date range."),
                               this, QString(), GwMessageBox::Ok | GwMessageBox::IconInformation);
    }
    // Buttons are enabled even when nothing was found; Add stays enabled only while a slot is
    // free.
    enableButtons(true);
}

void CGraphDlg::enableButtons(bool plotted)
{
    for (const int id : kResultButtons)
        button(id)->setEnabled(plotted);
    button(1011)->setEnabled(!m_model.full());
}

void CGraphDlg::applyAxes()
{
    // Manual scale: the X limits are the scale's date-times turned into seconds from the range's
    // first day, so the day after the first at 06:00 gives 86400 + 21600 = 108000.
    if (m_scale.manual) {
        const double min =
            GraphModel::xSeconds(m_range.first, m_scale.xBeginning.date(),
                                 m_scale.xBeginning.time().msecsSinceStartOfDay() / 1000);
        const double max =
            GraphModel::xSeconds(m_range.first, m_scale.xEnding.date(),
                                 m_scale.xEnding.time().msecsSinceStartOfDay() / 1000);
        m_chart->setXAxis(m_range.first, min, max);
        m_chart->setYLimits(m_scale.yMinimum, m_scale.yMaximum);
        return;
    }
    // Automatic: X covers every second of the inclusive range, so a three-day range gives 0 to 3 ×
    // 86400 − 1 = 259199.
    const double days = double(m_range.first.daysTo(m_range.last)) + 1;
    m_chart->setXAxis(m_range.first, 0, days * kSecondsPerDay - 1);
    m_chart->setYAutomatic();
}

void CGraphDlg::setScale(const GraphScale& scale)
{
    m_scale = scale;
    applyAxes();
}

void CGraphDlg::showScale()
{
    CGraphScaleDlg dialog(m_scale, m_range.first, m_range.last, this);
    if (dialog.exec() == QDialog::Accepted)
        setScale(dialog.scale());
}

void CGraphDlg::showStatistics()
{
    // Times read as "Month DD, YYYY  HH:MM:SS", with the month name translated.
    const auto shown = [](const QDateTime& t) {
        return graphTimeText(t.date(), t.time().msecsSinceStartOfDay() / 1000,
                             [](const QString& s) { return Translate(s); });
    };
    // With nothing plotted, the caption is empty.
    const QString caption =
        m_model.anyPoints()
            ? shown(m_model.firstTime()) + QStringLiteral("  -  ") + shown(m_model.lastTime())
            : QString();
    CGraphStatsDlg(caption, m_model.statisticsRows(), this).exec();
}

QString CGraphDlg::printHeader() const
{
    QString header = Translate("Server") + QStringLiteral(" : ") + m_system;
    if (m_cancelled)
        header +=
            QStringLiteral("  **") + Translate("DATA LOAD ABORTED BY USER") + QStringLiteral("**");
    return header;
}

bool CGraphDlg::printTo(QPagedPaintDevice& device)
{
    // The chart's header is replaced by the printout's header only while printing, and is restored
    // afterwards.
    const QString old = m_chart->header();
    m_chart->setHeader(printHeader());
    const bool ok = m_chart->printTo(device);
    m_chart->setHeader(old);
    return ok;
}

bool CGraphDlg::print()
{
    // Landscape and high resolution; cancelling the print dialog returns false without printing.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printTo(printer);
}

void CGraphDlg::showPoint(QPointF point)
{
    // The hovered X is turned back into a day and a time of day, counted from the range's first
    // day.
    m_readOut->setText(readOutText(m_range.first, point.x(), point.y(),
                                   [](const QString& s) { return Translate(s); }));
}
