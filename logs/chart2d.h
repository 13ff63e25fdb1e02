#pragma once

#include <QChartView>
#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

class QCategoryAxis;
class QLineSeries;
class QPagedPaintDevice;
class QValueAxis;

// The graph's chart: up to four line series against seconds from the first midnight of
// a range, the X axis labelled with times ("%H:%M") or days ("%m/%d") worked out from
// calendar days, so a change of daylight-saving time moves nothing; Y limits automatic
// or fixed; the point nearest the mouse; a header; printing and "Save Image...".
class CChart2D : public QChartView {
    Q_OBJECT
public:
    static constexpr int kSeries = 4;

    explicit CChart2D(QWidget* parent = nullptr);
    ~CChart2D() override;

    void clearSeries();
    void setSeries(int index, const QString& name, const QList<QPointF>& points);
    QList<QPointF> seriesPoints(int index) const;
    QString seriesName(int index) const;

    // X from min to max seconds after the first midnight of first.
    void setXAxis(const QDate& first, double min, double max);
    double xMinimum() const;
    double xMaximum() const;
    QString xLabelFormat() const; // "%H:%M" or "%m/%d"
    QStringList xLabels() const;
    // Y from the points (with a margin), or fixed.
    void setYAutomatic();
    // The Y axis's title: the units of what is drawn.
    void setYTitle(const QString& title);
    QString yTitle() const;
    void setYLimits(double minimum, double maximum);
    double yMinimum() const;
    double yMaximum() const;

    // The plotted point nearest a position of the view, or nothing when none is plotted.
    std::optional<QPointF> nearestPoint(const QPoint& position) const;

    void setHeader(const QString& header);
    QString header() const;

    // The chart drawn on an image, and printed on a paged device (one page).
    QImage renderImage(const QSize& size);
    bool printTo(QPagedPaintDevice& device);
    bool saveImage(const QString& path, const QSize& size);

signals:
    // The point nearest the mouse, as the mouse moves over the chart.
    void pointHovered(QPointF point);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateAutomaticY();
    void layOut(const QSize& size);
    void renderScene(QPainter& painter, const QRectF& target, const QSize& size);

    QList<QLineSeries*> m_series;
    QCategoryAxis* m_x = nullptr;
    QValueAxis* m_y = nullptr;
    bool m_yAutomatic = true;
    bool m_hourLabels = true;
};
