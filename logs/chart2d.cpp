/*
 * Draws up to kSeries line series over a category X axis of time labels and a value Y axis. The
 * series are made hidden in the constructor; setSeries fills one and shows it only when it is
 * named. Until setYLimits is called, the Y range follows the visible points after every change to
 * a series. Images and printouts lay the chart out at a requested size, render it, then restore
 * the old size. Mouse moves report the nearest visible point.
 */
#include "logs/chart2d.h"

#include "logs/graphmodel.h"
#include "shell/languagetable.h"

#include <QCategoryAxis>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineSeries>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSet>
#include <QValueAxis>

#include <cmath>

namespace {
// Labels of the category axis must differ; a repeated time gets invisible marks.
constexpr QChar kInvisible(0x200B);
} // namespace

// The view is made with its chart: a view made without one makes a chart of its own that
// a later setChart would leave behind.
CChart2D::CChart2D(QWidget* parent) : QChartView(new QChart(), parent)
{
    QChart* chart = this->chart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_x = new QCategoryAxis(chart);
    m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_y = new QValueAxis(chart);
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y, Qt::AlignLeft);
    // Every series is attached to both axes once and stays hidden until it gets a name.
    for (int i = 0; i < kSeries; ++i) {
        auto* series = new QLineSeries(chart);
        chart->addSeries(series);
        series->attachAxis(m_x);
        series->attachAxis(m_y);
        series->setVisible(false);
        m_series.append(series);
    }
    setRenderHint(QPainter::Antialiasing, false);
    setMouseTracking(true);
    setXAxis(QDate::currentDate(), 0, 86399);
    setYAutomatic();
}

CChart2D::~CChart2D() = default;

void CChart2D::clearSeries()
{
    for (QLineSeries* s : std::as_const(m_series)) {
        s->clear();
        s->setName(QString());
        s->setVisible(false);
    }
    updateAutomaticY();
}

void CChart2D::setSeries(int index, const QString& name, const QList<QPointF>& points)
{
    if (index < 0 || index >= kSeries)
        return;
    QLineSeries* s = m_series[index];
    s->setName(name);
    s->replace(points);
    // A series with an empty name is hidden and left out of the automatic Y range.
    s->setVisible(!name.isEmpty());
    updateAutomaticY();
}

QList<QPointF> CChart2D::seriesPoints(int index) const
{
    return index >= 0 && index < kSeries ? m_series[index]->points() : QList<QPointF>();
}

QString CChart2D::seriesName(int index) const
{
    return index >= 0 && index < kSeries ? m_series[index]->name() : QString();
}

void CChart2D::setXAxis(const QDate& first, double min, double max)
{
    // The old labels are removed first, so labels from an earlier range do not stay on the axis.
    for (const QString& label : m_x->categoriesLabels())
        m_x->remove(label);
    m_x->setStartValue(min);
    m_x->setRange(min, max);
    m_hourLabels = hourLabels(min, max);
    QSet<QString> used;
    for (AxisLabel label : timeLabels(first, min, max)) {
        // A label already used gets one more invisible mark per repeat: a third "12:00" gets two
        // marks.
        while (used.contains(label.text))
            label.text += kInvisible;
        used.insert(label.text);
        m_x->append(label.text, label.x);
    }
}

double CChart2D::xMinimum() const
{
    return m_x->min();
}

double CChart2D::xMaximum() const
{
    return m_x->max();
}

QString CChart2D::xLabelFormat() const
{
    return m_hourLabels ? QStringLiteral("%H:%M") : QStringLiteral("%m/%d");
}

QStringList CChart2D::xLabels() const
{
    QStringList labels;
    // The labels come back without the invisible marks, so repeated times read alike.
    for (QString label : m_x->categoriesLabels())
        labels.append(label.remove(kInvisible));
    return labels;
}

void CChart2D::setYAutomatic()
{
    m_yAutomatic = true;
    updateAutomaticY();
}

void CChart2D::setYLimits(double minimum, double maximum)
{
    m_yAutomatic = false;
    // Fixed limits turn off the automatic range until setYAutomatic is called.
    m_y->setRange(minimum, maximum);
}

double CChart2D::yMinimum() const
{
    return m_y->min();
}

double CChart2D::yMaximum() const
{
    return m_y->max();
}

void CChart2D::updateAutomaticY()
{
    if (!m_yAutomatic)
        return;
    bool any = false;
    double low = 0, high = 0;
    for (const QLineSeries* s : std::as_const(m_series)) {
        if (!s->isVisible())
            continue;
        for (const QPointF& p : s->points()) {
            low = any ? std::min(low, p.y()) : p.y();
            high = any ? std::max(high, p.y()) : p.y();
            any = true;
        }
    }
    if (!any) {
        // With no visible points the range is 0 to 100.
        m_y->setRange(0, 100);
        return;
    }
    // Values 10 to 30 get a margin of 1, a range of 9 to 31; all values 50 get max(1, 2.5), a
    // range of 47.5 to 52.5. The range is then widened to nice numbers.
    const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
    m_y->setRange(low - margin, high + margin);
    m_y->applyNiceNumbers();
}

std::optional<QPointF> CChart2D::nearestPoint(const QPoint& position) const
{
    const QPointF scenePos = mapToScene(position);
    const QPointF chartPos = chart()->mapFromScene(scenePos);
    std::optional<QPointF> best;
    double bestDistance = 0;
    for (QLineSeries* s : m_series) {
        if (!s->isVisible() || s->count() == 0)
            continue;
        const QPointF value = chart()->mapToValue(chartPos, s);
        // The points are in time order: look around the X under the mouse.
        const QList<QPointF> points = s->points();
        // lower_bound finds the first point at or right of the mouse's X; that point and the one
        // before it are measured in chart coordinates.
        const auto it = std::lower_bound(points.begin(), points.end(), value.x(),
                                         [](const QPointF& p, double x) { return p.x() < x; });
        for (auto c = it == points.begin() ? it : it - 1; c != points.end() && c <= it; ++c) {
            const QPointF shown = chart()->mapToPosition(*c, s);
            const double d = QLineF(shown, chartPos).length();
            // Only a strictly smaller distance wins, so on a tie the earlier series keeps the
            // point.
            if (!best || d < bestDistance) {
                best = *c;
                bestDistance = d;
            }
        }
    }
    return best;
}

void CChart2D::setHeader(const QString& header)
{
    chart()->setTitle(header);
}

QString CChart2D::header() const
{
    return chart()->title();
}

void CChart2D::layOut(const QSize& size)
{
    // A hidden view is resized only once shown: the chart is laid out here and now.
    chart()->resize(QSizeF(size));
    scene()->setSceneRect(QRectF(QPointF(), QSizeF(size)));
    // Posted layout requests are handled here, so the chart is laid out at the new size before it
    // renders.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void CChart2D::renderScene(QPainter& painter, const QRectF& target, const QSize& size)
{
    const QSizeF old = chart()->size();
    layOut(size);
    scene()->render(&painter, target, QRectF(QPointF(), QSizeF(size)));
    // The chart's old size is restored after rendering, so the view on screen is left as it was.
    layOut(old.toSize());
}

QImage CChart2D::renderImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A white fill so that areas the scene leaves transparent show white in the image.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderScene(painter, QRectF(QPointF(), QSizeF(size)), size);
    return image;
}

bool CChart2D::printTo(QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Laid out at a screen's scale, then fitted to the page.
    const QSize size(std::max(width(), 900), std::max(height(), 520));
    const QSizeF page = QSizeF(painter.viewport().size());
    renderScene(painter, QRectF(QPointF(), QSizeF(size).scaled(page, Qt::KeepAspectRatio)), size);
    return painter.end();
}

bool CChart2D::saveImage(const QString& path, const QSize& size)
{
    return renderImage(size).save(path, "PNG");
}

void CChart2D::mouseMoveEvent(QMouseEvent* event)
{
    QChartView::mouseMoveEvent(event);
    // A signal is sent only when a visible series has a point.
    if (const std::optional<QPointF> point = nearestPoint(event->pos()))
        emit pointHovered(*point);
}

void CChart2D::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* save = menu.addAction(Translate("Save Image..."));
    // Closing the menu, or choosing any other entry, saves nothing.
    if (menu.exec(event->globalPos()) != save)
        return;
    const QString path = QFileDialog::getSaveFileName(this, Translate("Save Image..."), QString(),
                                                      QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty())
        saveImage(path, size());
}

void CChart2D::setYTitle(const QString& title)
{
    m_y->setTitleText(title);
}

QString CChart2D::yTitle() const
{
    return m_y->titleText();
}
