#pragma once

#include "console/statusbaricons.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>

// The main window's icon status bar: a grey strip of 32 x 32 icons on a 40 x 40 grid
// that tells the link, log-in, power, battery, alarm and shutdown state at a glance.
// Its tooltips name each icon; a click on the log-in icons or the alarm icon asks the
// main window to act.
class CGwStatusBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCtrlId = 1013;
    static constexpr int kIconSpacing = 40;
    static constexpr int kIconSize = 32;
    static constexpr int kWidthPerIcon = 52;
    static constexpr int kShutdownTextGap = 8;

    explicit CGwStatusBar(QWidget* parent = nullptr);

    // The text control beside the bar that shows a pending shutdown.
    void setShutdownTextControl(QLabel* control);
    QLabel* shutdownTextControl() const { return m_shutdownText; }
    // Bold, 18 pixels high, as the shutdown countdown is shown.
    static QFont shutdownTextFont();

    // Recomputes the icons from the facts; the bar and the text control beside it
    // follow.
    void refresh(const StatusBarFacts& facts);

    const QList<int>& icons() const { return m_view.icons; }
    const StatusBarFacts& facts() const { return m_facts; }
    // Image index of the icon under a point of the bar, or -1.
    int iconAt(const QPoint& position) const;
    // Place (0 = leftmost) of the icon under a point, or -1.
    int positionAt(const QPoint& position) const;
    QRect iconRect(int position) const;
    QString tooltipAt(const QPoint& position) const;

    // The 20 images by index; null images where one is missing.
    static const QList<QImage>& images();

signals:
    void logInRequested();
    void logOutRequested();
    void alarmsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeShutdownText();
    // The shutdown text fitted into its control: the system name gives way to the time.
    void showShutdownText();

    StatusBarFacts m_facts;
    StatusBarView m_view;
    QPointer<QLabel> m_shutdownText;
};
