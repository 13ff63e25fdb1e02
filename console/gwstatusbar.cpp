/*
 * Draws a strip of status icons, whose list statusBarView makes from the last facts given to
 * refresh, and turns pointer events over it into tooltips and requests. Points map to icons
 * through a grid of kIconSpacing-pixel cells inside the frame. The bar also drives a separate
 * label beside it for a pending shutdown. It keeps the label's left edge just past the bar's right
 * end and fits the label's text to its width on every resize. The full text becomes the label's
 * tooltip and accessible name.
 */
#include "console/gwstatusbar.h"

#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <limits>

// The images live in a static library; naming them here keeps them linked in.
static void initArtwork()
{
    Q_INIT_RESOURCE(gwconsole);
}

namespace {

QImage loadImage(int resourceId)
{
    // Each image is rasterised straight to 32 x 32 from its SVG, so painting never scales; a
    // failed read gives a null image.
    QImageReader reader(QStringLiteral(":/status/%1.svg").arg(resourceId));
    reader.setScaledSize(QSize(CGwStatusBar::kIconSize, CGwStatusBar::kIconSize));
    return reader.read();
}

} // namespace

CGwStatusBar::CGwStatusBar(QWidget* parent) : QFrame(parent)
{
    initArtwork();
    setProperty("ctrlId", kCtrlId);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(grey);
    setAutoFillBackground(true);
    // Before any refresh the bar is one icon slot wide.
    resize(kWidthPerIcon, kIconSpacing);
}

const QList<QImage>& CGwStatusBar::images()
{
    // Loaded once for the process on first use; an image's place in the list is the icon number
    // the view uses.
    static const QList<QImage> images = [] {
        initArtwork();
        QList<QImage> list;
        for (int id : StatusIcon::kResourceIds)
            list.append(loadImage(id));
        return list;
    }();
    return images;
}

QFont CGwStatusBar::shutdownTextFont()
{
    QFont font;
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    return font;
}

void CGwStatusBar::setShutdownTextControl(QLabel* control)
{
    // The old label's filter is removed so that its resizes stop refitting text here.
    if (m_shutdownText)
        m_shutdownText->removeEventFilter(this);
    m_shutdownText = control;
    // While the view has no icons the label keeps its geometry; refresh places it once the icon
    // count changes.
    if (!m_view.icons.isEmpty())
        placeShutdownText();
    if (m_shutdownText) {
        // The text is fitted again whenever the control's width changes.
        m_shutdownText->installEventFilter(this);
        m_shutdownText->setVisible(m_view.shutdownShown);
        showShutdownText();
    }
}

void CGwStatusBar::showShutdownText()
{
    if (!m_shutdownText)
        return;
    const QFontMetrics metrics(m_shutdownText->font());
    const auto measure = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    const int room = m_shutdownText->contentsRect().width();
    // A shown shutdown is fitted to the label's current inner width; otherwise the view's text is
    // set unchanged.
    m_shutdownText->setText(m_view.shutdownShown ? fittedShutdownText(m_facts, room, measure)
                                                 : m_view.shutdownText);
    // The whole text stays readable, however little room the control has.
    const QString whole = fittedShutdownText(m_facts, std::numeric_limits<int>::max(), measure);
    m_shutdownText->setToolTip(whole);
    m_shutdownText->setAccessibleName(whole);
}

bool CGwStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_shutdownText && event->type() == QEvent::Resize)
        showShutdownText();
    return QFrame::eventFilter(watched, event);
}

void CGwStatusBar::refresh(const StatusBarFacts& facts)
{
    // Only a change in the icon count resizes the bar and moves the label: going from 3 to 4 icons
    // widens the bar from 156 to 208 pixels.
    const qsizetype previousCount = m_view.icons.size();
    m_facts = facts;
    m_view = statusBarView(facts);
    if (m_view.icons.size() != previousCount) {
        resize(kWidthPerIcon * int(m_view.icons.size()), kIconSpacing);
        placeShutdownText();
    }
    if (m_shutdownText) {
        showShutdownText();
        m_shutdownText->setVisible(m_view.shutdownShown);
    }
    update();
}

void CGwStatusBar::placeShutdownText()
{
    if (!m_shutdownText || !m_shutdownText->parentWidget())
        return;
    // The bar's right end is mapped through global coordinates, so this works in whatever widget
    // the label sits.
    const QPoint barEnd =
        m_shutdownText->parentWidget()->mapFromGlobal(mapToGlobal(QPoint(width(), 0)));
    QRect area = m_shutdownText->geometry();
    area.setLeft(barEnd.x() + kShutdownTextGap);
    // setLeft keeps the right edge, so a bar that reaches past the label's right edge would give a
    // negative width; the label is kept one pixel wide instead.
    if (area.width() < 1)
        area.setWidth(1);
    m_shutdownText->setGeometry(area);
}

QRect CGwStatusBar::iconRect(int position) const
{
    // With 40-pixel cells and 32-pixel icons the margin is 4, so icon place 2 starts 84 pixels
    // right of the contents' left edge; the top is raised one pixel.
    const int margin = (kIconSpacing - kIconSize) / 2;
    const QRect inside = contentsRect();
    return QRect(inside.left() + position * kIconSpacing + margin, inside.top() + margin - 1,
                 kIconSize, kIconSize);
}

int CGwStatusBar::positionAt(const QPoint& position) const
{
    const QRect inside = contentsRect();
    if (!inside.contains(position))
        return -1;
    // Integer division picks the cell: x 85 inside the contents is cell 2, and a cell past the
    // last icon gives -1.
    const int cell = (position.x() - inside.left()) / kIconSpacing;
    return cell < m_view.icons.size() ? cell : -1;
}

int CGwStatusBar::iconAt(const QPoint& position) const
{
    const int cell = positionAt(position);
    return cell < 0 ? -1 : m_view.icons[cell];
}

QString CGwStatusBar::tooltipAt(const QPoint& position) const
{
    const int icon = iconAt(position);
    return icon < 0 ? QString() : statusTooltip(icon, m_facts);
}

void CGwStatusBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QList<QImage>& pictures = images();
    for (int i = 0; i < m_view.icons.size(); ++i) {
        const int icon = m_view.icons[i];
        // An icon number outside the image list, or one whose image is null, draws nothing and
        // leaves the grey background.
        if (icon >= 0 && icon < pictures.size() && !pictures[icon].isNull())
            painter.drawImage(iconRect(i), pictures[icon]);
    }
}

void CGwStatusBar::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go on to QFrame; left and right clicks are accepted here even over empty
    // space.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    switch (iconAt(event->position().toPoint())) {
    // The log-in icons ask only while log-in is enabled in the facts; the alarm icon always asks.
    case StatusIcon::kLoggedOut:
        if (m_facts.loginEnabled)
            emit logInRequested();
        break;
    case StatusIcon::kLoggedIn:
        if (m_facts.loginEnabled)
            emit logOutRequested();
        break;
    case StatusIcon::kNewAlarms:
        emit alarmsRequested();
        break;
    default:
        break;
    }
    event->accept();
}

bool CGwStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipAt(help->pos());
        // An empty text hides any tooltip; otherwise the tooltip lasts only while the pointer
        // stays in that icon's rectangle. The event is consumed either way, so QFrame adds no
        // tooltip of its own.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, iconRect(positionAt(help->pos())));
        return true;
    }
    return QFrame::event(event);
}
