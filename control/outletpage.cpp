/*
 * Shows the outlet configuration held by ControlLink as a list with a state icon per row, plus a
 * picture of the receptacles. It turns mouse clicks and the On, Off and Recycle buttons into
 * engine requests. Clicks reach rowClicked through eventFilter, which applies the group selection
 * rule and remembers the row. press reads that row and the current selection to build the command.
 * Later state updates from ControlLink only change row icons, found by outlet identifier.
 */
#include "control/outletpage.h"

#include "control/commandform.h"
#include "control/controlart.h"
#include "control/controllink.h"
#include "enginelink/engineio.h"
#include "listctrl/listctrlext.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_outletpage.h"
#include "wire/wiremessage.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Listed in the order of the list's image indexes, which outletStateImage returns.
const int kStateIcons[] = {156, 155, 153, 151};

} // namespace

COutletPage::COutletPage(ControlLink& control, QWidget* parent)
    : QWidget(parent), m_control(control)
{
    Ui::COutletPage ui;
    ui.setupUi(this);
    m_list = controlById<CListCtrlExt>(this, 1014);
    m_frame = controlById<QFrame>(this, 1078);
    const OutletControl::Button kinds[] = {OutletControl::Button::On, OutletControl::Button::Off,
                                           OutletControl::Button::Recycle};
    // Ids 1146, 1147 and 1148 map in order to On, Off and Recycle, matching the index that
    // button() uses.
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = controlById<QPushButton>(this, 1146 + i);
        connect(m_buttons[i], &QPushButton::clicked, this,
                [this, kind = kinds[i]] { press(kind); });
    }
    TranslateWindow(this, true);

    QList<QImage> images;
    for (const int id : kStateIcons)
        images << ControlArt::icon(id);
    m_list->setSmallImages(images);
    m_list->setWholeRowSelection(true);
    m_list->setSortable(false);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->insertColumn(0, QString(), Qt::AlignHCenter, 22);
    m_list->insertColumn(1, Translate("ID"), Qt::AlignHCenter, 25);
    m_list->insertColumn(2, Translate("Name"), Qt::AlignLeft, 116);
    m_list->insertColumn(3, Translate("Controllable"), Qt::AlignHCenter, 68);
    m_list->insertColumn(4, Translate("Battery Protected"), Qt::AlignHCenter, 98);
    // The names take the room the list has beyond the other columns.
    m_list->setFillColumn(2);
    // Mouse releases are watched on the viewport, where clicks land, and key events on the list
    // itself.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);

    fillList();
    drawPicture();
    updateButtons();
    connect(&m_control, &ControlLink::outletStatesChanged, this, &COutletPage::statesChanged);
    if (session().engineLevel >= 2)
        enginelink::sendRequest("1376");
}

QPushButton* COutletPage::button(OutletControl::Button button) const
{
    return m_buttons[int(button)];
}

void COutletPage::fillList()
{
    const OutletConfiguration& c = m_control.outlets();
    const QString yes = Translate("Yes");
    const QString no = Translate("No");
    m_list->deleteAllItems();
    int row = m_list->insertItem(0, QString(), outletStateImage(c.outputState));
    m_list->setItemText(row, 2, Translate("UPS Output"));
    // Any controllable value other than 0, including those that turn on without checks, shows as
    // Yes.
    m_list->setItemText(row, 3, c.outputControllable != 0 ? yes : no);
    for (int k = 0; k < c.outlets.size(); ++k) {
        const OutletInfo& outlet = c.outlets[k];
        // Hidden outlets get no row, so from here on a list row index is not an outlet index;
        // rowOfOutlet maps back by identifier.
        if (!outlet.shown())
            continue;
        row = m_list->insertItem(m_list->rowCount(), QString(), outletStateImage(outlet.state));
        m_list->setItemText(row, 1, outlet.identifier);
        m_list->setItemText(row, 2, outlet.name.isEmpty() ? Translate("< EMPTY >") : outlet.name);
        const QString controllable = c.controllableText(k);
        // controllableText returns untranslated Yes or No, which are shown translated. A group
        // text is shown as it is, so all rows of one group carry equal texts for
        // selectionAfterClick to compare.
        m_list->setItemText(row, 3,
                            controllable == QLatin1String("Yes")  ? yes
                            : controllable == QLatin1String("No") ? no
                                                                  : controllable);
        m_list->setItemText(row, 4, outlet.protection != 0 ? yes : no);
    }
}

void COutletPage::drawPicture()
{
    // Labels of an earlier picture are deleted first; m_cells holds an image label and a text
    // label per cell.
    qDeleteAll(m_cells);
    m_cells.clear();
    const OutletConfiguration& c = m_control.outlets();
    // Without a grid no cells are made, and the frame is left empty.
    if (c.rows == 0 || c.columns == 0)
        return;
    m_frame->hide();
    const OutletControl::Picture picture = OutletControl::layoutPicture(c, m_frame->size());
    const QPixmap bitmap = QPixmap::fromImage(ControlArt::bitmap(picture.bitmapId, picture.size));
    for (const OutletControl::PictureCell& cell : picture.cells) {
        auto* image = new QLabel(m_frame);
        image->setPixmap(bitmap);
        image->setGeometry(cell.bitmap);
        auto* label = new QLabel(cell.label, m_frame);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(cell.labelRect);
        // Cells of hidden outlets are made but not shown, so the other outlets keep their grid
        // places.
        image->setVisible(!cell.hidden);
        label->setVisible(!cell.hidden);
        m_cells << image << label;
    }
    m_frame->show();
}

QStringList COutletPage::controllableTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_list->rowCount(); ++row)
        texts << m_list->itemText(row, 3);
    return texts;
}

void COutletPage::rowClicked(int row)
{
    // Stored even for -1, which makes updateButtons disable all three buttons.
    m_lastClicked = row;
    if (row >= 0) {
        // The clicked row's selection is read as the list left it; the group rule then rewrites
        // the selection of every row.
        const bool clickedSelected = m_list->topLevelItem(row)->isSelected();
        const QList<bool> selection =
            OutletControl::selectionAfterClick(controllableTexts(), row, clickedSelected);
        for (int r = 0; r < selection.size(); ++r)
            m_list->topLevelItem(r)->setSelected(selection[r]);
    }
    updateButtons();
}

void COutletPage::updateButtons()
{
    const bool enabled = OutletControl::buttonsEnabled(controllableTexts(), m_lastClicked);
    for (QPushButton* b : m_buttons)
        b->setEnabled(enabled);
}

void COutletPage::press(OutletControl::Button button)
{
    if (!session().loggedIn) {
        GwMessageBox::show(
            QStringLiteral("You must first log in before performing this action."), this, {},
            GwMessageBox::Ok | GwMessageBox::IconExclamation | GwMessageBox::SystemModal);
        return;
    }
    OutletControl::Target target;
    // The output row counts only when it was the last row clicked, not when it is merely selected.
    target.outputRow = m_lastClicked == 0;
    target.systemName = session().shownSystemName();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        if (!m_list->topLevelItem(row)->isSelected())
            continue;
        // Column 1 of the first selected row gives the identifier; the output row has none there.
        // If several outlets share that identifier, the name of the last one is used.
        if (target.selectedCount++ == 0) {
            target.firstIdentifier = m_list->itemText(row, 1);
            for (const OutletInfo& outlet : m_control.outlets().outlets)
                if (outlet.identifier == target.firstIdentifier)
                    target.firstName = outlet.name;
        }
    }
    const QString command =
        OutletControl::commandFor(button, target, m_control.outlets(), [this](const QString& text) {
            return GwMessageBox::show(text, this, {},
                                      GwMessageBox::YesNo | GwMessageBox::IconQuestion |
                                          GwMessageBox::DefaultButton2 | GwMessageBox::Verbatim |
                                          GwMessageBox::SystemModal);
        });
    // An empty command means the operator declined or the state allows nothing, and no request
    // goes out.
    if (!command.isEmpty())
        enginelink::sendRequest(wire::view(executeRequest(command)));
}

int COutletPage::rowOfOutlet(const QString& identifier) const
{
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const QString text = m_list->itemText(row, 1);
        // Empty texts never match, so the output row is never returned.
        if (!text.isEmpty() && text == identifier)
            return row;
    }
    return -1;
}

void COutletPage::statesChanged(const QList<int>& outlets)
{
    const OutletConfiguration& c = m_control.outlets();
    // The output icon is refreshed on every update because applyStates rewrites the output state
    // each time; outlet icons change only for the reported indexes.
    m_list->setItemImage(0, outletStateImage(c.outputState));
    for (const int k : outlets) {
        // Indexes outside the outlet list are skipped, and hidden outlets have no row to update.
        if (k < 0 || k >= c.outlets.size())
            continue;
        const int row = rowOfOutlet(c.outlets[k].identifier);
        if (row >= 0)
            m_list->setItemImage(row, outletStateImage(c.outlets[k].state));
    }
    m_list->viewport()->update();
}

bool COutletPage::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps both key events from reaching the list.
    if (watched == m_list &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return true; // the outlets are chosen with the mouse only
    // The release comes after the press the list has already handled, so rowClicked sees the
    // list's own selection change. Falling through to QWidget::eventFilter still lets the release
    // reach the list.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_list->indexAt(pos);
        rowClicked(index.isValid() ? index.row() : -1);
    }
    return QWidget::eventFilter(watched, event);
}
