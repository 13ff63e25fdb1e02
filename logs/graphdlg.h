#pragma once

#include "logs/graphmodel.h"
#include "logs/graphscale.h"
#include "logs/logrange.h"

#include <QDialog>

class CChart2D;
class CLogService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;

// "Graph Variables": up to four logged variables over a range of days, from the data log.
class CGraphDlg : public QDialog {
    Q_OBJECT
public:
    // system: the name the printout's header gives.
    CGraphDlg(CLogService& service, const QList<UpsVariable>& variables, const QString& system,
              QWidget* parent = nullptr);

    QComboBox* variableBox() const { return m_variables; }
    CChart2D* chart() const { return m_chart; }
    QLineEdit* beginningEdit() const { return m_beginning; }
    QLineEdit* endingEdit() const { return m_ending; }
    QPushButton* button(int id) const;
    const GraphModel& model() const { return m_model; }
    QString readOut() const;
    bool loadCancelled() const { return m_cancelled; }

    // Add the variable selected in the box; Reset; Apply (checks the range, then loads).
    void add();
    void reset();
    bool apply();
    // The scale as "Scale Settings" leaves it.
    void setScale(const GraphScale& scale);
    const GraphScale& scale() const { return m_scale; }
    // The printout's header and the print to a device; print() asks for a printer.
    QString printHeader() const;
    bool printTo(QPagedPaintDevice& device);
    bool print();
    void showStatistics();
    void showScale();

private:
    void reload();
    void applyAxes();
    void enableButtons(bool loading);
    void showPoint(QPointF point);

    CLogService& m_service;
    QList<GraphVariable> m_graphable;
    QString m_system;
    GraphModel m_model;
    GraphScale m_scale;
    LogRange m_range;
    bool m_cancelled = false;
    QComboBox* m_variables = nullptr;
    CChart2D* m_chart = nullptr;
    QLabel* m_readOut = nullptr;
    QLineEdit* m_beginning = nullptr;
    QLineEdit* m_ending = nullptr;
};
