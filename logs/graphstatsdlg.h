#pragma once

#include <QDialog>
#include <QStringList>

class CListCtrlExt;
class QLabel;

// "Graph Statistics": per plotted variable its points, minimum, maximum and mean.
class CGraphStatsDlg : public QDialog {
    Q_OBJECT
public:
    CGraphStatsDlg(const QString& captionLine, const QList<QStringList>& rows,
                   QWidget* parent = nullptr);
    CListCtrlExt* list() const { return m_list; }
    QString captionLine() const;
    bool print();

private:
    CListCtrlExt* m_list = nullptr;
    QLabel* m_captionLine = nullptr;
};
